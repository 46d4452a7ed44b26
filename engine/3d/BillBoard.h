// A sprite that keeps facing the camera, by its view direction or its
// view plane.
#pragma once

#include <string>

#include "engine/2d/Sprite.h"

namespace veng {

class BillBoard : public Sprite {
public:
    enum class Mode : int {
        VIEW_POINT_ORIENTED = 0,
        VIEW_PLANE_ORIENTED,
    };

    BillBoard() = default;

    // An empty billboard.
    static BillBoard* create(Mode mode = Mode::VIEW_POINT_ORIENTED);
    // From an image file, or a part of one; null when the file does not load.
    static BillBoard* create(const std::string& filename, Mode mode = Mode::VIEW_POINT_ORIENTED);
    static BillBoard* create(const std::string& filename, const Rect& rect,
                             Mode mode = Mode::VIEW_POINT_ORIENTED);
    // Null without a texture.
    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::VIEW_POINT_ORIENTED);

    Mode getMode() const { return _mode; }
    void setMode(Mode mode) { _mode = mode; }

private:
    Mode _mode = Mode::VIEW_POINT_ORIENTED;
};

}  // namespace veng
