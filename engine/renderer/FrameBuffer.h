// The frame buffer a camera may draw into, and the viewport of a camera.
// Scripts can make neither (no module registers their Lua forms): the
// stand-in declares them so cameras can keep what the engine hands them.
#pragma once

#include "engine/base/Ref.h"

namespace veng {
namespace experimental {

class FrameBuffer : public Ref {
public:
    FrameBuffer() = default;
};

// A part of the window, as fractions of its size.
struct Viewport {
    float _left = 0;
    float _bottom = 0;
    float _width = 1;
    float _height = 1;
};

}  // namespace experimental
}  // namespace veng
