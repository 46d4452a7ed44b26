// The one instance of a reference-counted engine service (the sprite frame
// and animation caches). The instance holds its own first reference;
// destroying it releases that reference, so a userdata a script still holds
// is cut loose as for any Ref, and the next get() makes a fresh instance.
#pragma once

namespace veng {

template <class T>
class RefSingleton {
public:
    // The instance, made and initialised on first use.
    static T* get() {
        if (!s_instance) {
            s_instance = new T();
            s_instance->init();
        }
        return s_instance;
    }

    // Releases the instance, if any; the next get() makes a new one.
    static void destroy() {
        T* instance = s_instance;
        if (!instance) return;
        s_instance = nullptr;
        instance->release();
    }

private:
    static inline T* s_instance = nullptr;
};

}  // namespace veng
