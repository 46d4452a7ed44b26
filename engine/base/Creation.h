// The creators' one shape: a new object, initialised, handed to the
// autorelease pool; null (and the object deleted) when its initialiser
// refuses.
#pragma once

#include <new>
#include <utility>

#include "engine/base/Ref.h"

namespace veng {

// `init` is called with the new object, e.g.
// createInitialized<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); }).
template <class T, class Init>
T* createInitialized(Init&& init) {
    return autoreleasedIfInitialised(new (std::nothrow) T(), std::forward<Init>(init));
}

}  // namespace veng
