// One tile layer of a TMX map, drawn as a sprite batch: the tileset's image
// is the batch texture its tiles' sprites are cut from. Scripts give tile
// ids as unsigned 32-bit numbers, and may replace or drop the whole grid.
#pragma once

#include <cstdint>

#include "engine/2d/SpriteBatchNode.h"
#include "engine/tilemap/BasicTMXLayer.h"

namespace veng {

class TMXLayer : public BasicTMXLayer<SpriteBatchNode, std::uint32_t> {
public:
    // Null when the layer record or the map description is missing; the
    // tileset may be null (a layer of empty tiles).
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();

    using BasicTMXLayer::getTileCount;
    using BasicTMXLayer::releaseMap;
    using BasicTMXLayer::setTiles;

protected:
    bool useTileTexture(Texture2D* texture) override;
    Texture2D* tileTexture() const override { return getTexture(); }
};

}  // namespace veng
