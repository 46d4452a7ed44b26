/*
 * Keeps the addresses of the live plain singletons in one locked set, which PlainSingleton fills
 * as it makes an instance and empties before reporting it gone.
 */
#include "engine/base/PlainObjects.h"

#include <mutex>
#include <set>

namespace veng {

namespace {
std::mutex s_singletonsMutex;
std::set<const void*>& singletons() {
    static auto* alive = new std::set<const void*>();  // never freed: used until the process ends
    return *alive;
}
}  // namespace

void notePlainSingleton(const void* object, bool alive) {
    // PlainSingleton's detach() passes null when no instance was made.
    if (!object) return;
    std::lock_guard<std::mutex> lock(s_singletonsMutex);
    if (alive)
        singletons().insert(object);
    else
        singletons().erase(object);
}

bool isPlainSingleton(const void* object) {
    std::lock_guard<std::mutex> lock(s_singletonsMutex);
    // Null is never inserted, so it gives false.
    return singletons().count(object) != 0;
}

}  // namespace veng
