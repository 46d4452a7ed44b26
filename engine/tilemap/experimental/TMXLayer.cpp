/*
 * Supplies what the shared BasicTMXLayer needs from this kind of layer: its creation and a place
 * to keep the tile texture.
 */
#include "engine/tilemap/experimental/TMXLayer.h"

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace experimental {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    noteCall("experimental::TMXLayer::create", tilesetInfo, layerInfo, mapInfo);
    return createInitialized<TMXLayer>(
        [&](TMXLayer* layer) { return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

TMXLayer::TMXLayer() : BasicTMXLayer("experimental::TMXLayer::setTileGID") {}

bool TMXLayer::useTileTexture(Texture2D* texture) {
    // A null texture is stored and accepted as well, so this step cannot fail.
    _texture = texture;
    return true;
}

}  // namespace experimental
}  // namespace veng
