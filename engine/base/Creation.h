// The creators' one shape: a new object, initialised, handed to the
// autorelease pool; null (and the object deleted) when its initialiser
// refuses.
#pragma once

#include <new>

namespace veng {

// `init` is called with the new object, e.g.
// createInitialized<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); }).
template <class T, class Init>
T* createInitialized(Init&& init) {
    auto* object = new (std::nothrow) T();
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace veng
