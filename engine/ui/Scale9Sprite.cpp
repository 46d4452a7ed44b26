/*
 * Builds a nine-slice node around an inner sprite taken from a file, a sprite frame or a frame
 * name, and keeps the sprite's geometry and cap insets. Each create form hands a new object to the
 * init form with matching arguments. The file forms load a sprite and the frame forms go through
 * applyFrame, and both end in applySprite, which sets the sprite, rectangle, offset, original size
 * and insets together. The inset setters then edit the stored cap insets against that original
 * size, so they belong after the sprite is applied, as applying one replaces the insets.
 */
#include "engine/ui/Scale9Sprite.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace ui {

Scale9Sprite::Scale9Sprite() = default;
Scale9Sprite::~Scale9Sprite() = default;

// Records one call, since init() notes nothing; the forms with arguments record both themselves
// and the init form they reach.
Scale9Sprite* Scale9Sprite::create() {
    noteCall("Scale9Sprite::create");
    return createInitialized<Scale9Sprite>([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    noteCall("Scale9Sprite::create", file, rect, capInsets);
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

// Gives the same result as the form with the file first; only the argument order, also in the
// recorded call, differs.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    noteCall("Scale9Sprite::create", capInsets, file);
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    noteCall("Scale9Sprite::create", file, capInsets);
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    noteCall("Scale9Sprite::create", file);
    return createInitialized<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    noteCall("Scale9Sprite::createWithSpriteFrame", spriteFrame, capInsets);
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    noteCall("Scale9Sprite::createWithSpriteFrame", spriteFrame);
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName,
                                                      const Rect& capInsets) {
    noteCall("Scale9Sprite::createWithSpriteFrameName", spriteFrameName, capInsets);
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    noteCall("Scale9Sprite::createWithSpriteFrameName", spriteFrameName);
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
}

// The base must initialize first: if it fails, no sprite state is set. On success the node is
// empty, with a content size of zero.
bool Scale9Sprite::init() {
    return Node::init() && applySprite(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    noteCall("Scale9Sprite::init", sprite, rect, capInsets);
    return applySprite(sprite, rect, false, Vec2::ZERO, Size::ZERO, capInsets);
}

// The offset and original size are passed as zero, so the original size becomes that of the
// rectangle finally used.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    noteCall("Scale9Sprite::init", sprite, rect, rotated, capInsets);
    return applySprite(sprite, rect, rotated, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    noteCall("Scale9Sprite::init", sprite, rect, rotated, offset, originalSize, capInsets);
    return applySprite(sprite, rect, rotated, offset, originalSize, capInsets);
}

namespace {

// The file's sprite, or null when it cannot be read.
Sprite* spriteOfFile(const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); }

}  // namespace

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    noteCall("Scale9Sprite::initWithFile", file, rect, capInsets);
    Sprite* sprite = spriteOfFile(file);
    // A null sprite ends the call before applySprite, so a failed load leaves the earlier sprite
    // and geometry as they were.
    return sprite && applySprite(sprite, rect, false, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    noteCall("Scale9Sprite::initWithFile", file, capInsets);
    Sprite* sprite = spriteOfFile(file);
    // The zero rectangle makes applySprite use the sprite's own texture rectangle.
    return sprite && applySprite(sprite, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    noteCall("Scale9Sprite::initWithFile", capInsets, file);
    Sprite* sprite = spriteOfFile(file);
    return sprite && applySprite(sprite, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    noteCall("Scale9Sprite::initWithFile", file);
    Sprite* sprite = spriteOfFile(file);
    // Zero cap insets are stored as they are, not turned into a default centre: for an image 100
    // wide, the left inset then reads 0 and the right one 100.
    return sprite && applySprite(sprite, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    noteCall("Scale9Sprite::initWithSpriteFrame", spriteFrame, capInsets);
    return applyFrame(spriteFrame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    noteCall("Scale9Sprite::initWithSpriteFrame", spriteFrame);
    return applyFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    noteCall("Scale9Sprite::initWithSpriteFrameName", spriteFrameName, capInsets);
    // The name is looked up at this call and not kept, so a later change in the cache does not
    // reach this sprite.
    return applyFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    noteCall("Scale9Sprite::initWithSpriteFrameName", spriteFrameName);
    return applyFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName), Rect::ZERO);
}

// Works on a sprite already in use just as init does: state, flips and blend function stay, while
// the preferred size returns to the original size.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    noteCall("Scale9Sprite::updateWithSprite", sprite, rect, rotated, capInsets);
    return applySprite(sprite, rect, rotated, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    noteCall("Scale9Sprite::updateWithSprite", sprite, rect, rotated, offset, originalSize, capInsets);
    return applySprite(sprite, rect, rotated, offset, originalSize, capInsets);
}

// The result shares the inner sprite but starts with default state, flips and blend function, and
// at the original size rather than this one's preferred size.
Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    if (!_sprite) return nullptr;
    Sprite* sprite = _sprite;
    const Rect rect = _spriteRect;
    const bool rotated = _spriteRotated;
    const Vec2 offset = _offset;
    const Size original = _originalSize;
    return createInitialized<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->applySprite(sprite, rect, rotated, offset, original, capInsets); });
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    noteCall("Scale9Sprite::setSpriteFrame", spriteFrame, capInsets);
    // applyFrame changes nothing when it fails, so the old sprite has to be cleared here. The
    // rectangle, original size and content size drop to zero, but the given cap insets are kept.
    if (!applyFrame(spriteFrame, capInsets))
        applySprite(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, capInsets);
}

std::string Scale9Sprite::getDescription() const {
    return "<Scale9Sprite | Tag = " + std::to_string(getTag()) + ">";
}

void Scale9Sprite::setInsetLeft(float inset) {
    // Read the right edge before the origin moves, as it is derived from it. With x 10 and width
    // 80 the edge is 90; an inset of 30 gives width 60, and the edge stays at 90.
    const float right = _capInsets.getMaxX();
    _capInsets.origin.x = inset;
    _capInsets.size.width = right - inset;
}

void Scale9Sprite::setInsetTop(float inset) {
    const float bottom = _capInsets.getMaxY();
    _capInsets.origin.y = inset;
    _capInsets.size.height = bottom - inset;
}

void Scale9Sprite::setInsetRight(float inset) {
    // Measured from the original image, not the stretched size: with original width 100 and x 10,
    // an inset of 20 gives width 70, so the right edge lies at 80.
    _capInsets.size.width = _originalSize.width - inset - _capInsets.origin.x;
}

void Scale9Sprite::setInsetBottom(float inset) {
    _capInsets.size.height = _originalSize.height - inset - _capInsets.origin.y;
}

bool Scale9Sprite::applyFrame(SpriteFrame* frame, const Rect& capInsets) {
    Sprite* sprite = frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
    // The frame is read only once a sprite exists, which also proves the frame is not null.
    return sprite && applySprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(),
                                 frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::applySprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize, const Rect& capInsets) {
    _sprite = sprite;
    _spriteRect = rect;
    // An empty size replaces the whole rectangle, origin included. Without a sprite there is
    // nothing to ask, so the given rectangle stays.
    if (sprite && rect.size.equals(Size::ZERO)) _spriteRect = sprite->getTextureRect();
    _spriteRotated = rotated;
    _offset = offset;
    // Needs the final _spriteRect from above. A frame trimmed to 50 by 40 from a 64 by 64 image
    // keeps 64 by 64; with no original size given it would be 50 by 40.
    _originalSize = originalSize.equals(Size::ZERO) ? _spriteRect.size : originalSize;
    _capInsets = capInsets;
    // The content size doubles as the preferred size, so one set earlier is lost here.
    setContentSize(_originalSize);
    // Succeeds even for a null sprite; callers that need a sprite check for it first.
    return true;
}

}  // namespace ui
}  // namespace veng
