// The glyph textures a label draws from. The stand-in renders no glyphs, so
// no label has one; the class exists for the labels' accessor.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class FontAtlas : public Ref {
public:
    FontAtlas() = default;
};

}  // namespace veng
