#include "engine/base/WeakPointer.h"

#include <unordered_map>

namespace veng {
namespace detail {

namespace {
// Every watched object with the slots that watch it. Empty in most programs,
// so a destroyed object costs one test.
std::unordered_multimap<const Ref*, WeakSlot*>& slots() {
    static auto* all = new std::unordered_multimap<const Ref*, WeakSlot*>();  // outlives static objects
    return *all;
}
}  // namespace

void WeakSlot::watch(Ref* target) {
    if (target == _target) return;
    auto& all = slots();
    if (_target) {
        auto range = all.equal_range(_target);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == this) {
                all.erase(it);
                break;
            }
        }
    }
    _target = target;
    if (_target) all.emplace(_target, this);
}

void clearWeakSlots(Ref* dying) {
    auto& all = slots();
    if (all.empty()) return;
    auto range = all.equal_range(dying);
    for (auto it = range.first; it != range.second; ++it) it->second->_target = nullptr;
    all.erase(range.first, range.second);
}

}  // namespace detail
}  // namespace veng
