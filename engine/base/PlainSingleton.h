// The one instance of an engine service that is not reference counted
// (the task pool; the file utilities and user defaults follow the same
// rule). Scripts may hold its userdata when it is destroyed, so destroying
// it first tells the installed script engine, as a Ref's destructor does:
// the userdata is cut loose (its calls then fail the self test) and the
// next instance gets a userdata of its own.
#pragma once

#include <typeinfo>

#include "engine/base/ScriptSupport.h"

namespace veng {

template <class T>
class PlainSingleton {
public:
    // The instance, made on first use.
    static T* get() {
        if (!s_instance)
            s_instance = new T();
        return s_instance;
    }

    // Destroys the instance, if any; the next get() makes a new one.
    static void destroy() {
        T* instance = s_instance;
        if (!instance)
            return;
        s_instance = nullptr;
        ScriptEngineManager::getInstance()->getScriptEngine()->forgetPlainObject(instance, typeid(*instance).name());
        delete instance;
    }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace veng
