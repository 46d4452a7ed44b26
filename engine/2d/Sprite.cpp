/*
 * Builds a sprite from a texture, an image file, a sprite frame or polygon data, and keeps its
 * rectangle, size and offset in step. Successful factories and init variants go through the
 * three-argument initWithTexture, which resets the sprite and then calls setTexture and
 * setTextureRect. setTextureRect works from the flip flags and the stored frame offset, so those
 * must be set before it runs. While a batch node is set, it answers for the atlas index and is
 * told when children leave.
 */
#include "engine/2d/Sprite.h"

#include <new>

#include "engine/2d/PolygonInfo.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {

Texture2D* cachedTexture(const std::string& filename) {
    // An empty name gives null without asking the cache, which makes initWithFile fail and
    // setTexture clear the sprite.
    if (filename.empty()) return nullptr;
    return Director::getInstance()->getTextureCache()->addImage(filename);
}

Rect wholeTexture(const Texture2D* texture) {
    // A null texture gives a zero rectangle, so setTexture can pass on a failed lookup unchecked.
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite::Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    noteCall("Sprite::create", filename);
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    noteCall("Sprite::create", filename, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info) {
    noteCall("Sprite::create", &info);
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(), [&](Sprite* s) {
        // Without a file name this still gives a sprite, one with no texture and a zero rectangle;
        // initWithPolygon fails in that case.
        return info.filename.empty() ? s->init() : s->initWithFile(info.filename, info.rect);
    });
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    if (!initWithFile(info.filename, info.rect)) return false;
    setPolygonInfo(info);
    return true;
}

void Sprite::setPolygonInfo(const PolygonInfo& info) {
    // The record is allocated on first use and overwritten in place after that, so sprites without
    // a polygon carry only an empty pointer.
    if (!_polygonInfo) _polygonInfo = std::make_shared<PolygonInfo>();
    *_polygonInfo = info;
}

const PolygonInfo& Sprite::getPolygonInfo() const {
    // One shared empty record, so that the returned reference stays valid for a sprite that has no
    // polygon.
    static const PolygonInfo none;
    return _polygonInfo ? *_polygonInfo : none;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return autoreleasedIfInitialised(new (std::nothrow) Sprite(),
                                     [&](Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // Flips and offset are cleared first because setTextureRect reads them; values left from an
    // earlier use would shift the new _offsetPosition.
    _flippedX = false;
    _flippedY = false;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setBatchNode(nullptr);
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = cachedTexture(filename);
    // A failed lookup returns before _fileName or the texture changes.
    if (!texture) return false;
    _fileName = filename;
    return initWithTexture(texture, wholeTexture(texture), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = cachedTexture(filename);
    if (!texture) return false;
    _fileName = filename;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    // This pass clears the flips and leaves any batch. setSpriteFrame then sets the rectangle
    // again, now with the frame's offset and original size in place of the zero offset and trimmed
    // size used here.
    initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

std::string Sprite::getDescription() const { return "<Sprite | Tag = " + std::to_string(_tag) + ">"; }

void Sprite::setTexture(Texture2D* texture) { _texture = texture; }

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = cachedTexture(filename);
    setTexture(texture);
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(wholeTexture(texture));
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    _spriteFrame = spriteFrame;
    // Null forgets the frame only; the texture, rectangle and offset stay as they were.
    if (!spriteFrame) return;
    _unflippedOffsetPositionFromCenter = spriteFrame->getOffset();
    setTexture(spriteFrame->getTexture());
    setTextureRect(spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    // An unknown name leaves the current frame in place, unlike passing a null frame.
    if (frame) setSpriteFrame(frame);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compared by content, not with _spriteFrame: a different frame object with the same
    // rectangle, texture and offset also counts as displayed. Rotation and original size are not
    // compared.
    return frame && frame->getRect() == _rect && frame->getTexture() == _texture &&
           frame->getOffset() == _unflippedOffsetPositionFromCenter;
}

void Sprite::setDisplayFrameWithAnimationName(const std::string&, ssize_t) {}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    // The frame offset is measured from the centre, so a flip negates it on that axis; half the
    // trimmed margin then turns it into a corner offset. With content 50x30, _rect 40x20, offset
    // (3, -2) and flippedX, x is -3 + 5 = 2 and y is -2 + 5 = 3.
    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;
}

void Sprite::childLeft(Node* child) {
    Node::childLeft(child);
    if (_batchNode) _batchNode->spriteChildLeft(this, child);
}

// In a batch the batch node gives the index; the sprite's own field answers only outside one.
ssize_t Sprite::getAtlasIndex() const { return _batchNode ? _batchNode->atlasIndexOf(this) : _atlasIndex; }

void Sprite::setAtlasIndex(ssize_t atlasIndex) {
    // Stored first, so the new value is already in place when the batch node is told.
    _atlasIndex = atlasIndex;
    if (_batchNode) _batchNode->indexSet(this);
}

void Sprite::setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    SpriteBatchNode* old = _batchNode;
    // Setting the same batch again is no move: leave and releaseLeft are skipped, but keep is
    // still called.
    const bool moving = old && old != batchNode;
    // Out of the old batch's places before it takes one in a new one.
    if (moving) old->leave(this);
    _batchNode = batchNode;
    if (batchNode) {
        _textureAtlas = batchNode->getTextureAtlas();
        batchNode->keep(this);
    } else {
        // Only leaving for no batch resets the index; a move straight to another batch does not
        // clear _atlasIndex here.
        _textureAtlas = nullptr;
        _atlasIndex = INDEX_NOT_INITIALIZED;
    }
    // Last: the old batch node may hold the last reference to this sprite.
    if (moving) old->releaseLeft(this);
}

}  // namespace veng
