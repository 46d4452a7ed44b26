/*
 * Ties the shared tile layer to a sprite batch: creation runs the common initialiser, and a batch
 * that cannot start with the given texture fails it.
 */
#include "engine/tilemap/TMXLayer.h"

#include "engine/base/Creation.h"

namespace veng {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return createInitialized<TMXLayer>(
        [&](TMXLayer* layer) { return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

TMXLayer::TMXLayer() : BasicTMXLayer("TMXLayer::setTileGID") {}

bool TMXLayer::useTileTexture(Texture2D* texture) { return initWithTexture(texture, DEFAULT_CAPACITY); }

}  // namespace veng
