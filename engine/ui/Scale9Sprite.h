// A nine-slice sprite: a node around an inner sprite whose cap insets mark
// the corners that keep their size while the middle stretches to the
// preferred size. The stand-in draws nothing: it keeps the inner sprite
// (from a file, a sprite frame or a frame name), the sprite's rectangle,
// cap insets, the four insets, preferred and original sizes, state, flips
// and blend function. Its init and create forms note their calls in the
// call recorder, so a test sees which form a binding reached.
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
    void setInsetLeft(float inset) { _insetLeft = inset; }
    float getInsetLeft() const { return _insetLeft; }
    void setInsetTop(float inset) { _insetTop = inset; }
    float getInsetTop() const { return _insetTop; }
    void setInsetRight(float inset) { _insetRight = inset; }
    float getInsetRight() const { return _insetRight; }
    void setInsetBottom(float inset) { _insetBottom = inset; }
    float getInsetBottom() const { return _insetBottom; }
    void setPreferredSize(const Size& size) { _preferredSize = size; }
    Size getPreferredSize() const { return _preferredSize; }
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
    RefPtr<Sprite> _sprite;
    Rect _spriteRect;
    bool _spriteRotated = false;
    Vec2 _offset;
    Rect _capInsets;
    float _insetLeft = 0;
    float _insetTop = 0;
    float _insetRight = 0;
    float _insetBottom = 0;
    Size _preferredSize;
    Size _originalSize;
    State _state = State::NORMAL;
    bool _scale9Enabled = true;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace ui
}  // namespace veng
