// How a node that follows a touch (a menu, the extension's controls and
// scroll views) listens for touches: one at a time, swallowing those it
// claims, through its own callbacks (a subclass's overridden ones too).
// The listener is registered with the node, so the dispatcher drops it when
// the node goes and holds the node while a callback runs.
#pragma once

#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {

template <class N>
RefPtr<EventListenerTouchOneByOne> listenToTouches(N* node, bool (N::*began)(Touch*, Event*),
                                                   void (N::*moved)(Touch*, Event*),
                                                   void (N::*ended)(Touch*, Event*),
                                                   void (N::*cancelled)(Touch*, Event*)) {
    RefPtr<EventListenerTouchOneByOne> listener(EventListenerTouchOneByOne::create());
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [node, began](Touch* t, Event* e) { return (node->*began)(t, e); };
    listener->onTouchMoved = [node, moved](Touch* t, Event* e) { (node->*moved)(t, e); };
    listener->onTouchEnded = [node, ended](Touch* t, Event* e) { (node->*ended)(t, e); };
    listener->onTouchCancelled = [node, cancelled](Touch* t, Event* e) { (node->*cancelled)(t, e); };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

}  // namespace veng
