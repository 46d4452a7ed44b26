// A textured rectangle. The stand-in draws nothing: a sprite keeps its
// texture (from the director's texture cache for a file, whose size comes
// from the image header), its sprite frame, texture rectangle, offset,
// flags, and its place in a batch node (the batch, atlas and atlas index).
// Files that are missing or no readable image are refused.
#pragma once

#include <memory>

#include <string>
#include <sys/types.h>

#include "engine/2d/Node.h"

namespace veng {

class PolygonInfo;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node {
public:
    static Sprite* create();
    // Null when the file is missing or not a readable image.
    static Sprite* create(const std::string& filename);
    // The part `rect` of the file's image; null as above.
    static Sprite* create(const std::string& filename, const Rect& rect);
    // A sprite of the polygon's file and rectangle; an empty file name gives
    // an empty sprite.
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    // The polygon's file and rectangle; false (nothing changed) when the
    // file is no readable image.
    virtual bool initWithPolygon(const PolygonInfo& info);
    // The polygon the sprite is drawn as (a copy is kept).
    void setPolygonInfo(const PolygonInfo& info);
    const PolygonInfo& getPolygonInfo() const;
    // The whole texture; a null texture makes an empty sprite.
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    // False for a null frame or a name the sprite frame cache does not know.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    std::string getDescription() const override;

    const std::string& getFileName() const { return _fileName; }
    virtual void setTexture(Texture2D* texture);
    // A file through the director's texture cache, with the whole texture
    // as the rectangle; a file it cannot read leaves no texture.
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    // By name from the sprite frame cache; an unknown name changes nothing.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // Animations come with the animation cache, which is not here: the call
    // changes nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    virtual bool isDirty() const { return _dirty; }
    virtual void debugDraw(bool on) { _debugDraw = on; }

    // A sprite in a batch node draws through the batch node's atlas; outside
    // one it has no atlas. A sprite that joins a batch takes the last place
    // there, and that place is its atlas index until one is set; one that
    // leaves has none (-1).
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    SpriteBatchNode* getBatchNode() const { return _batchNode; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    // In a batch, moved down one place for each sprite before it in the
    // batch that leaves.
    ssize_t getAtlasIndex() const;
    void setAtlasIndex(ssize_t atlasIndex);

    static const ssize_t INDEX_NOT_INITIALIZED = -1;

    Sprite();
    ~Sprite() override;

protected:
    // A batched sprite's children draw through its batch: one that leaves
    // leaves the batch too.
    void childLeft(Node* child) override;

private:
    std::string _fileName;
    std::shared_ptr<PolygonInfo> _polygonInfo;  // copies of a sprite share it until one sets its own
    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _dirty = false;
    bool _debugDraw = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    SpriteBatchNode* _batchNode = nullptr;  // not retained: it holds the sprite and clears this as it goes
    RefPtr<TextureAtlas> _textureAtlas;     // the batch node's when batched
    // In a batch, the index as last set; the batch node moves it down
    // (SpriteBatchNode::atlasIndexOf).
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    // Kept by its batch node: its place there, and how many sprites before
    // it had left when its atlas index was set.
    friend class SpriteBatchNode;
    size_t _batchPlace = 0;
    size_t _leftBeforeIndexSet = 0;
};

}  // namespace veng
