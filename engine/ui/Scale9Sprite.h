// A nine-slice sprite: a node around an inner sprite whose cap insets mark
// the corners that keep their size while the middle stretches to the
// preferred size, which is its content size. The stand-in draws nothing: it
// keeps the inner sprite (from a file, a sprite frame or a frame name), the
// sprite's rectangle, cap insets, original size, state, flips and blend
// function. The four insets are the cap insets' distances from the original
// image's edges. Its init and create forms note their calls in the call
// recorder, so a test sees which form a binding reached.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Sprite;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public Node {
public:
    enum class State : int { NORMAL = 0, GRAY = 1 };

    // Public so that scripts' "new" can make one.
    Scale9Sprite();
    ~Scale9Sprite() override;

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    bool init() override;
    // A null sprite is accepted: the nine-slice sprite then shows nothing.
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    // False for a file that is missing or no readable image.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    // False for a null frame or a name the sprite frame cache does not know.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    // A new nine-slice sprite over the same inner sprite with other cap
    // insets; null when this one has no sprite.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;
    // A null frame takes the sprite away.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    std::string getDescription() const override;

    Sprite* getSprite() const { return _sprite; }
    const Rect& getSpriteRect() const { return _spriteRect; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    Rect getCapInsets() const { return _capInsets; }
    // Each inset moves its edge of the cap insets; the other edges stay.
    void setInsetLeft(float inset);
    float getInsetLeft() const { return _capInsets.origin.x; }
    void setInsetTop(float inset);
    float getInsetTop() const { return _capInsets.origin.y; }
    void setInsetRight(float inset);
    float getInsetRight() const { return _originalSize.width - _capInsets.getMaxX(); }
    void setInsetBottom(float inset);
    float getInsetBottom() const { return _originalSize.height - _capInsets.getMaxY(); }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }
    Size getOriginalSize() const { return _originalSize; }
    void setState(State state) { _state = state; }
    State getState() const { return _state; }
    void setScale9Enabled(bool enabled) { _scale9Enabled = enabled; }
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void disableCascadeColor() { setCascadeColorEnabled(false); }
    void disableCascadeOpacity() { setCascadeOpacityEnabled(false); }

private:
    // Takes the sprite and its geometry; the original size is the rectangle's
    // size, or the sprite's own when the rectangle is empty.
    bool applySprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                     const Size& originalSize, const Rect& capInsets);
    // Takes the frame's sprite and geometry (its original size however its
    // sheet trims or turns it); false for a null frame.
    bool applyFrame(SpriteFrame* frame, const Rect& capInsets);
    RefPtr<Sprite> _sprite;
    Rect _spriteRect;
    bool _spriteRotated = false;
    Vec2 _offset;
    Rect _capInsets;
    Size _originalSize;
    State _state = State::NORMAL;
    bool _scale9Enabled = true;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace ui
}  // namespace veng
