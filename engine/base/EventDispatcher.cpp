#include "engine/base/EventDispatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Chains.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {

namespace {

// Constant-initialised, so the node layer may install its queries during
// static initialisation. They are set before any node exists.
EventDispatcher::NodeQueries s_nodeQueries;

bool isDescendantOrSelf(Node* node, Node* ancestor) {
    for (Node* n = node; n; n = s_nodeQueries.parentOf(n))
        if (n == ancestor) return true;
    return false;
}

// A listener's node, held while the listener is called: the callback may
// remove or free it, and the event names it as the current target until
// the callback returns.
RefPtr<Ref> holdNode(Node* node) { return RefPtr<Ref>(node ? s_nodeQueries.referenceOf(node) : nullptr); }

// The listeners an event goes to: their kind and ID. A script can make a
// bare Event of any type, or a custom event named like a built-in ID: an
// event that is not of the class its type names reaches no listener, and
// only listeners of the event's kind are called, since each reads the event
// as that kind's class. Such an event gets no kind; any ID, the empty one
// included, is a real route (a custom listener may be named "").
struct Route {
    EventListener::Type kind = EventListener::Type::UNKNOWN;
    std::string listenerID;
};

Route routeFor(Event* event) {
    using Kind = EventListener::Type;
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            if (dynamic_cast<EventKeyboard*>(event))
                return {Kind::KEYBOARD, EventListenerKeyboard::LISTENER_ID};
            break;
        case Event::Type::MOUSE:
            if (dynamic_cast<EventMouse*>(event)) return {Kind::MOUSE, EventListenerMouse::LISTENER_ID};
            break;
        case Event::Type::ACCELERATION:
            if (dynamic_cast<EventAcceleration*>(event))
                return {Kind::ACCELERATION, EventListenerAcceleration::LISTENER_ID};
            break;
        case Event::Type::FOCUS:
            if (dynamic_cast<EventFocus*>(event)) return {Kind::FOCUS, EventListenerFocus::LISTENER_ID};
            break;
        case Event::Type::CUSTOM:
            if (auto* custom = dynamic_cast<EventCustom*>(event))
                return {Kind::CUSTOM, custom->getEventName()};
            break;
        default:
            break;
    }
    return {};
}

// The key or mouse button an event presses (begins) or lets go of (ends);
// neither for the other events.
struct Press {
    bool begins = false;
    bool ends = false;
    BegunInput::Stroke stroke{};
};

Press pressOf(Event* event, EventListener::Type kind) {
    Press press;
    if (kind == EventListener::Type::KEYBOARD) {
        auto* key = static_cast<EventKeyboard*>(event);
        press.stroke = BegunInput::key(static_cast<int>(key->getKeyCode()));
        press.begins = key->isPressed();
        press.ends = !press.begins;
    } else if (kind == EventListener::Type::MOUSE) {
        auto* mouse = static_cast<EventMouse*>(event);
        press.stroke = BegunInput::button(mouse->getMouseButton());
        press.begins = mouse->getMouseEventType() == EventMouse::MouseEventType::MOUSE_DOWN;
        press.ends = mouse->getMouseEventType() == EventMouse::MouseEventType::MOUSE_UP;
    }
    return press;
}

bool contains(const std::vector<RefPtr<EventListener>>& listeners, const EventListener* listener) {
    for (const RefPtr<EventListener>& l : listeners)
        if (l.get() == listener) return true;
    return false;
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::setNodeQueries(const NodeQueries& queries) { s_nodeQueries = queries; }

std::vector<EventListener*> EventDispatcher::registered() const {
    std::vector<EventListener*> listeners;
    listeners.reserve(listenerCount());
    for (EventListener* l = _listeners.first; l; l = l->_inDispatcher.next) listeners.push_back(l);
    return listeners;
}

void EventDispatcher::forget(const void* node) {
    removeEventListenersForTarget(const_cast<Node*>(static_cast<const Node*>(node)));
}

void EventDispatcher::chain(EventListener* listener) {
    listener->retain();
    listener->setRegistered(true);
    listener->_dispatcher = this;
    chainAfter(_listeners, _listeners.last, listener, &EventListener::_inDispatcher);
    ++_count;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->isRegistered()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    chain(listener);
    auto [found, isNew] = _byNode.try_emplace(node);
    if (isNew) {
        found->second.object = s_nodeQueries.referenceOf(node);
        detail::keepFor(found->second.object, this, node);
    }
    chainAfter(found->second, found->second.last, listener, &EventListener::_ofNode);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->isRegistered()) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    chain(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered() || listener->_dispatcher != this) return;
    // Let go of only after it is marked: the last reference may go here.
    const RefPtr<EventListener> held = RefPtr<EventListener>::adopt(listener);
    unchain(_listeners, listener, &EventListener::_inDispatcher);
    --_count;
    if (Node* node = listener->getAssociatedNode()) {
        auto found = _byNode.find(node);
        unchain(found->second, listener, &EventListener::_ofNode);
        if (!found->second.first) {
            detail::letGoOf(found->second.object, this);
            _byNode.erase(found);
        }
    }
    if (!_begun.empty()) _begun.forget(listener);
    listener->_dispatcher = nullptr;
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : registered())
        if (l->getType() == type) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

std::vector<EventListener*> EventDispatcher::listenersFor(Node* target, bool recursive) const {
    std::vector<EventListener*> found;
    if (!target) return found;
    if (!recursive) {
        auto own = _byNode.find(target);
        if (own != _byNode.end())
            for (EventListener* l = own->second.first; l; l = l->_ofNode.next) found.push_back(l);
        return found;
    }
    for (EventListener* l = _listeners.first; l; l = l->_inDispatcher.next)
        if (Node* node = l->getAssociatedNode(); node && isDescendantOrSelf(node, target)) found.push_back(l);
    return found;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : listenersFor(target, recursive)) removeEventListener(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : registered())
        if (l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == customEventName)
            doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : registered()) removeEventListener(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : listenersFor(target, recursive)) l->setPaused(true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : listenersFor(target, recursive)) l->setPaused(false);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->getAssociatedNode() || fixedPriority == 0) return;
    listener->setFixedPriority(fixedPriority);
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    for (const EventListener* l = _listeners.first; l; l = l->_inDispatcher.next)
        if (l->getListenerID() == listenerID) return true;
    return false;
}

bool EventDispatcher::isCallable(EventListener* listener) {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    Node* node = listener->getAssociatedNode();
    return !node || s_nodeQueries.isRunning(node);
}

void EventDispatcher::sortTopmostFirst(std::vector<EventListener*>& graph) {
    // Each node's place is read once, into one buffer: a listener's place
    // is its stretch of it, the node's own step first.
    struct Placed {
        EventListener* listener;
        size_t registered;  // the listener's rank in registration order
        bool drawn;
        float globalZ;
        size_t from, to;
    };
    std::vector<DrawStep> steps;
    steps.reserve(graph.size() * 4);
    std::vector<Placed> placed;
    placed.reserve(graph.size());
    for (EventListener* l : graph) {
        Node* const node = l->getAssociatedNode();
        const size_t from = steps.size();
        const bool drawn = s_nodeQueries.drawPlaceOf(node, steps);
        const float globalZ = s_nodeQueries.globalZOf(node);
        // A NaN would leave the order undefined: it counts as 0.
        placed.push_back({l, placed.size(), drawn, std::isnan(globalZ) ? 0.f : globalZ, from, steps.size()});
    }
    // Below zero when `a` is drawn before `b`: the nodes on no drawn tree
    // first, then by global Z, then by their places, root first.
    auto compareDrawn = [&steps](const Placed& a, const Placed& b) {
        if (a.drawn != b.drawn) return a.drawn ? 1 : -1;
        if (!a.drawn) return 0;
        if (a.globalZ != b.globalZ) return a.globalZ < b.globalZ ? -1 : 1;
        size_t i = a.to, j = b.to;
        for (; i > a.from && j > b.from; --i, --j) {
            if (steps[i - 1] < steps[j - 1]) return -1;
            if (steps[j - 1] < steps[i - 1]) return 1;
        }
        return (i > a.from) - (j > b.from);
    };
    // The drawing order, the listeners of one place last registered first.
    // Listeners are mostly registered as their nodes arrive, in the drawing
    // order already, which the sort then only checks.
    auto drawnBefore = [&compareDrawn](const Placed& a, const Placed& b) {
        const int order = compareDrawn(a, b);
        return order != 0 ? order < 0 : a.registered > b.registered;
    };
    if (!std::is_sorted(placed.begin(), placed.end(), drawnBefore))
        std::sort(placed.begin(), placed.end(), drawnBefore);
    // Its reverse: the topmost first, the listeners of one node in
    // registration order.
    for (size_t i = 0; i < placed.size(); ++i) graph[i] = placed[placed.size() - 1 - i].listener;
}

void EventDispatcher::collect(EventListener::Type kind, const std::string& listenerID,
                              std::vector<RefPtr<EventListener>>& out) {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l = _listeners.first; l; l = l->_inDispatcher.next) {
        if (l->getType() != kind || l->getListenerID() != listenerID || !l->checkAvailable()) continue;
        if (l->getAssociatedNode())
            graph.push_back(l);
        else if (l->getFixedPriority() < 0)
            before.push_back(l);
        else
            after.push_back(l);
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    sortTopmostFirst(graph);
    for (auto* list : {&before, &graph, &after})
        out.insert(out.end(), list->begin(), list->end());  // held for the pass, even if removed meanwhile
}

void EventDispatcher::dispatchToListener(EventListener* listener, Event* event) {
    const RefPtr<Ref> node = holdNode(listener->getAssociatedNode());
    event->setCurrentTarget(listener->getAssociatedNode());
    listener->onEvent(event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    const Reach reach = this->reach();
    // Off, only the end of what began matters: a touch's (its claimers are
    // told as the next touch begins) or a key's or button's.
    if (reach != Reach::EVERYONE && event->getType() != Event::Type::TOUCH && _begun.empty()) return;
    // A callback may release the last reference to this dispatcher (one a
    // script made) or to the event.
    const RefPtr<EventDispatcher> hold(this);
    const RefPtr<Event> heldEvent(event);
    // A callback may dispatch this same event again: when that returns, the
    // event names this dispatch's current target again.
    Node* const outerTarget = event->getCurrentTarget();
    if (event->getType() == Event::Type::TOUCH) {
        if (auto* touches = dynamic_cast<EventTouch*>(event)) dispatchTouchEvent(touches, reach);
    } else {
        dispatchByRoute(event, reach);
    }
    event->setCurrentTarget(outerTarget);
}

void EventDispatcher::dispatchByRoute(Event* event, Reach reach) {
    const Route route = routeFor(event);
    if (route.kind == EventListener::Type::UNKNOWN) return;
    const Press press = pressOf(event, route.kind);
    std::vector<RefPtr<EventListener>> heardBegin;
    const bool begun = press.ends && _begun.end(press.stroke, heardBegin);
    if (reach == Reach::NOBODY || (reach == Reach::HEARD_BEGIN && !begun)) return;
    if (press.begins) _begun.begin(press.stroke);
    std::vector<RefPtr<EventListener>> listeners;
    collect(route.kind, route.listenerID, listeners);
    for (EventListener* l : listeners) {
        if (event->isStopped()) break;
        if (!isCallable(l) || (reach == Reach::HEARD_BEGIN && !contains(heardBegin, l))) continue;
        dispatchToListener(l, event);
        // Unless the callback removed it.
        if (press.begins && l->isRegistered() && l->_dispatcher == this) _begun.addHearer(press.stroke, l);
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event, Reach reach) {
    std::vector<Touch*> remaining = event->getTouches();
    remaining.erase(std::remove(remaining.begin(), remaining.end(), nullptr), remaining.end());
    if (remaining.empty()) return;
    // Held for the dispatch: each is handed to listener after listener.
    const std::vector<RefPtr<Touch>> held(remaining.begin(), remaining.end());
    const EventTouch::EventCode code = event->getEventCode();
    const bool ending = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    // A touch that begins again ended before: a claim on it from then is
    // one whose end its listener never heard. One that begins unheard has
    // not begun for anyone.
    std::vector<Touch*> restarted;
    if (code == EventTouch::EventCode::BEGAN) {
        if (reach != Reach::EVERYONE) return;
        for (Touch* touch : remaining) {
            if (touch->_ended) restarted.push_back(touch);
            touch->_ended = false;
        }
    } else if (ending) {
        for (Touch* touch : remaining) touch->_ended = true;
    }
    std::vector<TouchHearers> hearers;
    if (ending && !_begun.empty()) {
        for (Touch* touch : remaining) {
            hearers.push_back({touch, {}});
            _begun.end(BegunInput::touch(touch), hearers.back().heard);
        }
    }
    if (reach == Reach::EVERYONE) {
        deliverTouches(event, remaining, restarted, nullptr);
    } else if (reach == Reach::HEARD_BEGIN && ending) {
        // What began before the suspension is over for those that heard
        // it begin: their part in it is cancelled.
        EventTouch cancelled;
        cancelled.setEventCode(EventTouch::EventCode::CANCELLED);
        cancelled.setTouches(remaining);
        deliverTouches(&cancelled, remaining, restarted, &hearers);
    }
}

void EventDispatcher::cancelOverClaims(EventListenerTouchOneByOne* listener,
                                       const std::vector<Touch*>& restarted) {
    auto& claims = listener->_claimedTouches;
    std::vector<RefPtr<Touch>> over;
    for (auto it = claims.begin(); it != claims.end();) {
        if ((*it)->_ended || std::find(restarted.begin(), restarted.end(), it->get()) != restarted.end()) {
            over.push_back(std::move(*it));
            it = claims.erase(it);
        } else {
            ++it;
        }
    }
    for (Touch* touch : over) {
        // The callback may have removed, paused or disabled the listener.
        if (!isCallable(listener)) break;
        EventTouch cancelled;
        cancelled.setEventCode(EventTouch::EventCode::CANCELLED);
        cancelled.setTouches({touch});
        cancelled.setCurrentTarget(listener->getAssociatedNode());
        if (listener->onTouchCancelled) listener->onTouchCancelled(touch, &cancelled);
    }
}

void EventDispatcher::deliverTouches(EventTouch* event, std::vector<Touch*>& remaining,
                                     const std::vector<Touch*>& restarted,
                                     const std::vector<TouchHearers>* hearers) {
    const EventTouch::EventCode code = event->getEventCode();
    std::vector<RefPtr<EventListener>> oneByOne;
    collect(EventListener::Type::TOUCH_ONE_BY_ONE, EventListenerTouchOneByOne::LISTENER_ID, oneByOne);
    // The touches that are over end for the claimers that missed their end
    // before anyone is offered those that begin, so a claimer takes a new
    // touch as new (and a claim made now is never taken for a missed one).
    if (code == EventTouch::EventCode::BEGAN) {
        for (EventListener* base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (l->_claimedTouches.empty() || !isCallable(l)) continue;
            const RefPtr<Ref> node = holdNode(l->getAssociatedNode());
            cancelOverClaims(l, restarted);
        }
    }
    for (auto touchIt = remaining.begin(); touchIt != remaining.end();) {
        Touch* touch = *touchIt;
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            if (event->isStopped()) break;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isCallable(l)) continue;
            const RefPtr<Ref> node = holdNode(l->getAssociatedNode());
            event->setCurrentTarget(l->getAssociatedNode());
            auto claimed = std::find(l->_claimedTouches.begin(), l->_claimedTouches.end(), touch);
            bool handled = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan && l->onTouchBegan(touch, event)) {
                    // A dispatch the callback made may have ended the touch,
                    // or claimed it already.
                    if (l->isRegistered() && !touch->_ended &&
                        std::find(l->_claimedTouches.begin(), l->_claimedTouches.end(), touch) ==
                            l->_claimedTouches.end())
                        l->_claimedTouches.emplace_back(touch);
                    handled = true;
                }
            } else if (claimed != l->_claimedTouches.end()) {
                handled = true;
                if (code == EventTouch::EventCode::MOVED) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, event);
                } else {
                    // Remove the claim first: the callback may re-enter.
                    l->_claimedTouches.erase(claimed);
                    if (code == EventTouch::EventCode::ENDED) {
                        if (l->onTouchEnded) l->onTouchEnded(touch, event);
                    } else if (l->onTouchCancelled) {
                        l->onTouchCancelled(touch, event);
                    }
                }
            }
            if (handled && l->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        touchIt = swallowed ? remaining.erase(touchIt) : touchIt + 1;
    }
    if (remaining.empty() || event->isStopped()) return;

    std::vector<RefPtr<EventListener>> allAtOnce;
    collect(EventListener::Type::TOUCH_ALL_AT_ONCE, EventListenerTouchAllAtOnce::LISTENER_ID, allAtOnce);
    if (allAtOnce.empty()) return;
    // Each touch that begins notes who hears it, for its end (unless a
    // callback ended it already).
    const bool beginning = code == EventTouch::EventCode::BEGAN;
    if (beginning)
        for (Touch* touch : remaining)
            if (!touch->_ended) _begun.begin(BegunInput::touch(touch));
    std::vector<Touch*> heardTouches;
    for (EventListener* base : allAtOnce) {
        if (event->isStopped()) break;
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!isCallable(l)) continue;
        const std::vector<Touch*>* touches = &remaining;
        if (hearers) {
            heardTouches.clear();
            for (const TouchHearers& h : *hearers)
                if (contains(h.heard, l) &&
                    std::find(remaining.begin(), remaining.end(), h.touch) != remaining.end())
                    heardTouches.push_back(h.touch);
            if (heardTouches.empty()) continue;
            touches = &heardTouches;
        }
        const RefPtr<Ref> node = holdNode(l->getAssociatedNode());
        event->setCurrentTarget(l->getAssociatedNode());
        switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (l->onTouchesBegan) l->onTouchesBegan(*touches, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (l->onTouchesMoved) l->onTouchesMoved(*touches, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchesEnded) l->onTouchesEnded(*touches, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchesCancelled) l->onTouchesCancelled(*touches, event);
                break;
        }
        if (beginning && l->isRegistered() && l->_dispatcher == this)
            for (Touch* touch : remaining) _begun.addHearer(BegunInput::touch(touch), l);
    }
}

}  // namespace veng
