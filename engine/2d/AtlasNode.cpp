/*
 * Sets up a tile-drawing node: create loads the tile image through the texture cache, and
 * initWithTexture turns the texture into an atlas and records the tile figures. Texture reads and
 * writes then go through that atlas.
 */
#include "engine/2d/AtlasNode.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (!node) return nullptr;
    if (!node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        // The node has not been autoreleased yet, so it is deleted directly here.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    // An empty name skips the cache and passes a null texture on, which initWithTexture refuses.
    Texture2D* texture = tile.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    // Checked before any field is written, so a refused call leaves the node as it was.
    if (!texture || itemsToRender < 0) return false;
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    // A tile of no size fits no row or column rather than dividing by zero.
    _itemsPerRow = tileHeight > 0 ? texture->getPixelsHigh() / tileHeight : 0;
    _itemsPerColumn = tileWidth > 0 ? texture->getPixelsWide() / tileWidth : 0;
    _textureAtlas = TextureAtlas::createWithTexture(texture, itemsToRender);
    // The draw count starts equal to the room asked of the atlas; setQuadsToDraw later changes the
    // count alone.
    _quadsToDraw = itemsToRender;
    return true;
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? static_cast<TextureAtlas*>(_textureAtlas)->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (_textureAtlas)
        static_cast<TextureAtlas*>(_textureAtlas)->setTexture(texture);
    else
        _textureAtlas = TextureAtlas::createWithTexture(texture, 0);
}

}  // namespace veng
