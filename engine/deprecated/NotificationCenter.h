// The old-style notification centre: named notifications, each observer a
// callback and/or a script function id.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace veng {

class __NotificationCenter : public Ref {
public:
    static __NotificationCenter* getInstance();
    static void destroyInstance();

    using Callback = std::function<void(Ref*)>;

    void addObserver(Ref* target, const Callback& callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    int removeAllObservers(Ref* target);

    // A script observer: posting the name delivers it through the script
    // engine's deliverNotification.
    void registerScriptObserver(Ref* target, int handler, const std::string& name);
    void unregisterScriptObserver(Ref* target, const std::string& name);
    // The function id of the script observer for the name, 0 when none.
    int getObserverHandlerByName(const std::string& name) const;

    void postNotification(const std::string& name, Ref* sender = nullptr);

private:
    struct Observer {
        Ref* target;
        Callback callback;
        std::string name;
        Ref* sender;
        int handler;
    };
    std::vector<Observer> _observers;
};

}  // namespace veng
