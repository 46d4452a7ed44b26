// The one instance of an engine service that is not reference counted
// (the task pool, the file utilities, the user defaults). Scripts may hold
// its userdata when it is destroyed, so destroying it first tells the
// installed script engine, as a Ref's destructor does: the userdata is cut
// loose (its calls then fail the self test) and the next instance gets a
// userdata of its own.
#pragma once

#include <mutex>
#include <vector>

#include "engine/base/PlainObjects.h"

namespace veng {

template <class T>
class PlainSingleton {
public:
    // The instance, made on first use. Safe from any thread.
    static T* get() {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_instance) {
            s_instance = new T();
            notePlainSingleton(s_instance, true);
        }
        return s_instance;
    }

    // The instance if one is made, else null; makes none.
    static T* existing() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_instance;
    }

    // Destroys the instance, if any; the next get() makes a new one.
    static void destroy() {
        if (T* instance = detach()) delete instance;
    }

    // As destroy() for scripts and for the next get(), but the object is kept
    // to the process's end: another thread may still be using the pointer it
    // got before (the download worker reads the file utilities).
    static void retire() {
        if (T* instance = detach()) {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (!s_retired) s_retired = new std::vector<T*>();  // never freed: reachable to the end
            s_retired->push_back(instance);
        }
    }

private:
    static T* detach() {
        T* instance = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            instance = s_instance;
            s_instance = nullptr;
        }
        notePlainSingleton(instance, false);
        reportPlainObjectGone(instance);
        return instance;
    }

    static inline T* s_instance = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<T*>* s_retired = nullptr;
};

}  // namespace veng
