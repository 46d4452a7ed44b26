/*
 * Keeps one flat list of observers in registration order and delivers a posted name to the entries
 * that match. A nonzero handler marks an entry as a script observer and zero as a callback one,
 * and adding, removing by name and posting all depend on that mark. Targets and senders are stored
 * as plain pointers and not retained, so an entry stays listed after its target is gone unless it
 * is removed.
 */
#include "engine/deprecated/NotificationCenter.h"

#include <algorithm>

#include "engine/base/ScriptSupport.h"

namespace veng {

namespace {
__NotificationCenter* s_centre = nullptr;
}

__NotificationCenter* __NotificationCenter::getInstance() {
    if (!s_centre) s_centre = new __NotificationCenter();
    return s_centre;
}

void __NotificationCenter::destroyInstance() { safeRelease(s_centre); }

void __NotificationCenter::addObserver(Ref* target, const Callback& callback, const std::string& name,
                                       Ref* sender) {
    if (!target || !callback) return;
    // The sender and callback are not compared: a second add with the same target and name is
    // dropped even when those differ.
    for (const Observer& o : _observers)
        if (o.target == target && o.name == name && o.handler == 0) return;
    _observers.push_back({target, callback, name, sender, 0});
}

void __NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [&](const Observer& o) {
                                        return o.target == target && o.name == name && o.handler == 0;
                                    }),
                     _observers.end());
}

int __NotificationCenter::removeAllObservers(Ref* target) {
    size_t before = _observers.size();
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [&](const Observer& o) { return o.target == target; }),
                     _observers.end());
    return static_cast<int>(before - _observers.size());
}

void __NotificationCenter::registerScriptObserver(Ref* target, int handler, const std::string& name) {
    // Zero would make the entry read as a callback observer that has no callback.
    if (handler == 0) return;
    for (const Observer& o : _observers)
        if (o.handler != 0 && o.name == name) return;  // one script observer per name
    _observers.push_back({target, nullptr, name, nullptr, handler});
}

void __NotificationCenter::unregisterScriptObserver(Ref* target, const std::string& name) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [&](const Observer& o) {
                                        return o.target == target && o.name == name && o.handler != 0;
                                    }),
                     _observers.end());
}

int __NotificationCenter::getObserverHandlerByName(const std::string& name) const {
    for (const Observer& o : _observers)
        if (o.handler != 0 && o.name == name) return o.handler;
    return 0;
}

void __NotificationCenter::postNotification(const std::string& name, Ref* sender) {
    // Because of the copy, an observer removed during this post is still called in it, and one
    // added waits for the next post.
    std::vector<Observer> observers = _observers;  // observers may unregister while called
    for (const Observer& o : observers) {
        // An entry without a sender hears every post of its name; one with a sender skips posts
        // from others and posts that give none.
        if (o.name != name || (o.sender && o.sender != sender)) continue;
        if (o.handler != 0)
            ScriptEngineManager::getInstance()->getScriptEngine()->deliverNotification(this, name.c_str());
        else if (o.callback)
            o.callback(sender);
    }
}

}  // namespace veng
