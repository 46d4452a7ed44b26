// The experimental tile layer: a plain node that keeps the tileset's image
// as the texture its tiles' sprites are cut from. Scripts give tile ids as
// signed 32-bit numbers, and may place a sprite of their own as a tile.
#pragma once

#include "engine/2d/Node.h"
#include "engine/renderer/Texture2D.h"
#include "engine/tilemap/BasicTMXLayer.h"

namespace veng {
namespace experimental {

class TMXLayer : public BasicTMXLayer<Node, int> {
public:
    // Null when the layer record or the map description is missing; the
    // tileset may be null (a layer of empty tiles).
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer();

    using BasicTMXLayer::setupTileSprite;

protected:
    bool useTileTexture(Texture2D* texture) override;
    Texture2D* tileTexture() const override { return _texture; }

private:
    RefPtr<Texture2D> _texture;
};

}  // namespace experimental
}  // namespace veng
