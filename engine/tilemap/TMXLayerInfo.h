// The record of one tile layer as the map file gives it: name, size,
// visibility, opacity, offset, properties and its grid of tile ids (row by
// row from the top, flip bits included).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"
#include "engine/base/Value.h"

namespace veng {

class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;

    void setProperties(ValueMap properties) { _properties = std::move(properties); }
    ValueMap& getProperties() { return _properties; }

    std::string _name;
    Size _layerSize;
    // Exactly width × height ids once parsed.
    std::vector<std::uint32_t> _tiles;
    bool _visible = true;
    unsigned char _opacity = 255;
    Vec2 _offset;

private:
    ValueMap _properties;
};

}  // namespace veng
