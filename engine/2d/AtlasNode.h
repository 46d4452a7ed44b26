// A node that draws quads cut from a tile texture through a texture atlas.
// The stand-in draws nothing: it keeps the atlas (and so the texture), the
// tile size, the number of quads to draw and the blend function.
#pragma once

#include <sys/types.h>

#include <string>

#include "engine/2d/Node.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Texture2D;

class AtlasNode : public Node {
public:
    // Null when the tile file is not a readable image.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    AtlasNode() = default;

    // The tile file is loaded through the director's texture cache; false
    // when it cannot be.
    virtual bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // Makes an atlas of the texture with room for `itemsToRender` quads;
    // false for a null texture or a negative count.
    virtual bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);
    // Rebuilds the quads from the node's content; nothing to do here.
    virtual void updateAtlasValues() {}

    // The atlas's texture; setting one on a node without an atlas gives it an
    // empty atlas of that texture, so the texture is not lost.
    virtual Texture2D* getTexture() const;
    virtual void setTexture(Texture2D* texture);
    // Retained; null when there is none.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }

    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }

protected:
    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
};

}  // namespace veng
