/*
 * Describes a piece of a texture: its rectangle, rotation, offset and original size, held both in
 * points and in pixels. Setting one unit derives the other through the director's content scale
 * factor at that moment. The texture is either given directly or named by a file, which getTexture
 * loads on first use. Both full initialisers pass their geometry through setGeometry, and each
 * clears the other's texture source so that a reused frame can't mix the two.
 */
#include "engine/2d/SpriteFrame.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

Rect toPixels(const Rect& r, float s) {
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

// Written as !(s > 0) so that zero, negative and NaN scales all return the rectangle unscaled
// instead of dividing by them. At a scale of 2, a width of 64 pixels becomes 32 points.
Rect toPoints(const Rect& r, float s) {
    if (!(s > 0)) return r;
    return Rect(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* f) {
        return f->initWithTextureFilename(filename, rect);
    });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* f) {
        return f->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
    });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteFrame(),
                                     [&](SpriteFrame* f) { return f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* f) {
        return f->initWithTexture(texture, rect, rotated, offset, originalSize);
    });
}

// The short form means an untrimmed frame: unrotated, no offset, and an original size equal to the
// rectangle's.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    _texture = texture;
    _textureFilename.clear();
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
    return initWithTextureFilename(filename, rect, false, Vec2::ZERO, rect.size);
}

// Succeeds without touching the file, so a missing or unreadable image shows up only later, when
// getTexture has no texture to return.
bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    _texture = nullptr;
    _textureFilename = filename;
    setGeometry(rect, rotated, offset, originalSize);
    return true;
}

void SpriteFrame::setGeometry(const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    setRect(rect);
    _rotated = rotated;
    setOffset(offset);
    setOriginalSize(originalSize);
    const float s = contentScale();
    // Computed from the size in points with the current scale; a later change of scale doesn't
    // alter the stored value by itself.
    _originalSizeInPixels = Size(originalSize.width * s, originalSize.height * s);
}

// Copies the point and pixel values as they are instead of deriving them again, so the copy
// matches even if the scale has changed since. A file not loaded yet stays that way, and the copy
// fetches it through its own getTexture. Null if allocation fails.
SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy) return nullptr;
    copy->_rect = _rect;
    copy->_rectInPixels = _rectInPixels;
    copy->_rotated = _rotated;
    copy->_offset = _offset;
    copy->_offsetInPixels = _offsetInPixels;
    copy->_originalSize = _originalSize;
    copy->_originalSizeInPixels = _originalSizeInPixels;
    copy->_texture = static_cast<Texture2D*>(_texture);
    copy->_textureFilename = _textureFilename;
    copy->autorelease();
    return copy;
}

void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = toPixels(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = toPoints(rectInPixels, contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    const float s = contentScale();
    _offsetInPixels = Vec2(offset.x * s, offset.y * s);
}

// Falls back to the pixel values as points when the scale isn't positive, as toPoints does for
// rectangles.
void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    const float s = contentScale();
    _offset = s > 0 ? Vec2(offsetInPixels.x / s, offsetInPixels.y / s) : offsetInPixels;
}

// While no texture has been obtained, each call asks the cache again, so a file that failed once
// is retried. With neither texture nor name, the answer is null.
Texture2D* SpriteFrame::getTexture() {
    if (!_texture && !_textureFilename.empty())
        _texture = Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    return _texture;
}

}  // namespace veng
