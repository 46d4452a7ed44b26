/*
 * Makes each boxed scalar through one helper that hands it to the autorelease pool, so a caller
 * that keeps it must retain it.
 */
#include "engine/deprecated/Numbers.h"

namespace veng {

namespace {
template <typename T, typename V>
T* boxed(V v) {
    auto* b = new T(v);
    b->autorelease();
    return b;
}
}  // namespace

__Bool* __Bool::create(bool v) { return boxed<__Bool>(v); }
__Integer* __Integer::create(int v) { return boxed<__Integer>(v); }
__Float* __Float::create(float v) { return boxed<__Float>(v); }
__Double* __Double::create(double v) { return boxed<__Double>(v); }

}  // namespace veng
