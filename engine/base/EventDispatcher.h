// Delivers events to listeners.
//
// Order for one listener ID: fixed-priority listeners below 0 (lowest
// first), then scene-graph listeners from the topmost node down, then
// fixed-priority listeners above 0. The topmost node is the one on top as
// the tree stands when the dispatch begins: the higher global Z first, then
// the reverse of drawing order (the higher local z, the later arrival, a
// child over its parent and a child below zero under it), visible or not;
// the listeners of one node in registration order, and those of nodes on no
// drawn tree (off the stage) after all the others, in registration order. A
// listener that stops propagation ends the delivery. Listeners may be added
// or removed from inside a callback: additions take part from the next
// event, removals at once. Whatever else a callback does to the dispatch it
// runs in (dispatching again, pausing, reprioritising, freeing nodes,
// releasing the dispatcher), each listener is called at most once per
// dispatch, in the order taken when the dispatch began, and the dispatcher,
// the event, the listener and its node stay alive while the callback runs.
//
// Any number of dispatchers may exist (scripts can make their own); each
// works on its own listeners, kept by node as well, so what is done to one
// listener or one node's costs the same however many there are. A node's
// listeners stay registered while the node is off the scene (they are not
// called until it runs again) and go when it is removed by target or dies:
// the node tells each dispatcher that has its listeners.
//
// Input is dispatched while the dispatcher is enabled (the script's switch)
// and no transition suspends it (or the script switched it on since the
// suspension began). A suspended dispatcher starts nothing new and delivers
// only ends: a key's release or a mouse button's going up reaches the
// listeners that heard it pressed, and a touch's end or cancel reaches those
// that heard it begin, as a cancel. A disabled one delivers nothing, as the
// script asked. A one-by-one listener that never heard the end of a touch it
// claimed (input was off, or the listener paused, when it came) hears that
// touch cancelled as the next one begins, before anyone is offered it, so
// no claimer stays on a touch that is over.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/BegunInput.h"
#include "engine/base/DrawStep.h"
#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Node;

class EventDispatcher : public Ref, private detail::Keeper {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained; registering one twice, or a null one, is
    // ignored. A null node is ignored too.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners and is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setPriority(EventListener* listener, int fixedPriority);

    // The script's switch, which suspensions leave as it is. Set while
    // input is suspended, it holds at once, until a suspension begins anew.
    void setEnabled(bool isEnabled) {
        _isEnabled = isEnabled;
        _switchedWhileSuspended = _suspensions > 0;
    }
    // The switch as the script last set it (true when never set), whatever
    // suspends input meanwhile: a script that saves it and sets it back
    // while a transition runs gets back what it set.
    bool isEnabled() const { return _isEnabled; }
    // Each suspension holds input off until it is resumed; input comes back,
    // as the script's switch says, once none holds it. Unpaired calls to
    // resumeInput are ignored.
    void suspendInput() {
        ++_suspensions;
        _switchedWhileSuspended = false;
    }
    void resumeInput() {
        if (_suspensions > 0 && --_suspensions == 0) _switchedWhileSuspended = false;
    }

    // Null events are ignored.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);
    bool hasEventListener(const std::string& listenerID) const;
    size_t listenerCount() const { return _count; }

    // What the dispatcher reads of the nodes that scene-graph listeners are
    // attached to. Nodes live in a layer above this one, which installs
    // these when its code is loaded: every node brings them.
    struct NodeQueries {
        Node* (*parentOf)(const Node* node) = nullptr;
        bool (*isRunning)(const Node* node) = nullptr;
        // The node's place in the drawing order as the tree stands (see
        // DrawStep), appended to `steps` the node's own step first and the
        // root's last; false, with nothing appended, for a node on no
        // drawn tree.
        bool (*drawPlaceOf)(const Node* node, std::vector<DrawStep>& steps) = nullptr;
        float (*globalZOf)(const Node* node) = nullptr;
        Ref* (*referenceOf)(Node* node) = nullptr;  // held while its listener runs
    };
    static void setNodeQueries(const NodeQueries& queries);

private:
    // The ordered listeners of one kind and ID, each held for the pass.
    void collect(EventListener::Type kind, const std::string& listenerID,
                 std::vector<RefPtr<EventListener>>& out);
    // Scene-graph listeners, topmost node first (see the order above).
    static void sortTopmostFirst(std::vector<EventListener*>& graph);
    static bool isCallable(EventListener* listener);
    // Who an event reaches: everyone (enabled), only those that heard what
    // it ends begin (suspended), nobody (disabled).
    enum class Reach { EVERYONE, HEARD_BEGIN, NOBODY };
    Reach reach() const {
        if (!_isEnabled) return Reach::NOBODY;
        return _suspensions > 0 && !_switchedWhileSuspended ? Reach::HEARD_BEGIN : Reach::EVERYONE;
    }
    // Keys, mouse events and the rest: a press noted with its hearers, a
    // release taken out.
    void dispatchByRoute(Event* event, Reach reach);
    void dispatchTouchEvent(EventTouch* event, Reach reach);
    // An ending touch and the all-at-once listeners that heard it begin.
    struct TouchHearers {
        Touch* touch;
        std::vector<RefPtr<EventListener>> heard;
    };
    // The touches to their one-by-one and all-at-once listeners; with
    // `hearers`, the all-at-once listeners that heard them begin alone.
    void deliverTouches(EventTouch* event, std::vector<Touch*>& touches, const std::vector<Touch*>& restarted,
                        const std::vector<TouchHearers>* hearers);
    // Cancels the listener's claims on touches that ended (or begin again)
    // without it hearing the end.
    void cancelOverClaims(EventListenerTouchOneByOne* listener, const std::vector<Touch*>& restarted);
    void dispatchToListener(EventListener* listener, Event* event);
    // The listeners registered now, in registration order.
    std::vector<EventListener*> registered() const;
    // The listeners of the node, or (recursive) of it and every node below
    // it, in registration order.
    std::vector<EventListener*> listenersFor(Node* target, bool recursive) const;
    // The node died: its listeners go.
    void forget(const void* node) override;

    struct Listeners {
        EventListener* first = nullptr;
        EventListener* last = nullptr;
    };
    // The listeners a node has here, and the object it is, told of the record.
    struct NodeListeners : Listeners {
        Ref* object = nullptr;
    };
    // Puts the listener last, retained.
    void chain(EventListener* listener);

    // In registration order, each retained.
    Listeners _listeners;
    size_t _count = 0;
    std::unordered_map<const Node*, NodeListeners> _byNode;
    bool _isEnabled = true;
    int _suspensions = 0;
    bool _switchedWhileSuspended = false;
    BegunInput _begun;
};

}  // namespace veng
