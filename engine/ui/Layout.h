// A widget container that can clip its children to its own rectangle. The
// stand-in draws nothing, so clipping shows only in hit testing: the nodes
// under a clipping layout that take touches ask it whether it shows the
// point (Node::isShownByClippingAncestors).
// The background (a colour, a gradient between two colours, an image) is
// kept as state; a layout of a linear or relative type keeps its type, and
// the containers that arrange their children do so in doLayout.
#pragma once

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class Layout : public Widget {
public:
    enum class Type : int { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Public so that scripts' "new" can make one.
    Layout();
    static Layout* create();
    static Ref* createInstance();
    std::string getDescription() const override;

    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }
    virtual void setLayoutType(Type type) { _layoutType = type; }
    virtual Type getLayoutType() const { return _layoutType; }

    void setBackGroundColorType(BackGroundColorType type) { _colorType = type; }
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // One colour, or the start and end colours of a gradient.
    void setBackGroundColor(const Color3B& color) { _color = color; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return _color; }
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(uint8_t opacity) { _colorOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector) { _colorVector = vector; }
    const Vec2& getBackGroundColorVector() const { return _colorVector; }
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    const std::string& getBackGroundImageFile() const { return _image.getName(); }
    TextureResType getBackGroundImageTextureType() const { return _image.getType(); }
    void removeBackGroundImage();
    void setBackGroundImageCapInsets(const Rect& capInsets) { _imageCapInsets = capInsets; }
    const Rect& getBackGroundImageCapInsets() const { return _imageCapInsets; }
    void setBackGroundImageColor(const Color3B& color) { _imageColor = color; }
    const Color3B& getBackGroundImageColor() const { return _imageColor; }
    void setBackGroundImageOpacity(uint8_t opacity) { _imageOpacity = opacity; }
    uint8_t getBackGroundImageOpacity() const { return _imageOpacity; }
    void setBackGroundImageScale9Enabled(bool enabled) { _imageScale9Enabled = enabled; }
    bool isBackGroundImageScale9Enabled() const { return _imageScale9Enabled; }
    // The background image's size (0 x 0 without one); the layout keeps its
    // own size.
    const Size& getBackGroundImageTextureSize() const { return _image.getSize(); }

    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    // Marks the children for arranging at the next doLayout.
    void requestDoLayout() { _doLayoutDirty = true; }
    // Arranges the children now.
    void forceDoLayout();
    // Arranges the children when asked to; containers that place their
    // children override it.
    virtual void doLayout() { _doLayoutDirty = false; }

    // The part of the layout's rectangle, in world coordinates, that its
    // clipping ancestors leave visible.
    Rect getClippingRect();

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    // With clipping on, what lies off the layout's rectangle is cut away.
    bool clipsAway(const Vec2& worldPoint) const override { return _clippingEnabled && !hitTest(worldPoint); }

    bool _doLayoutDirty = true;

private:
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    Type _layoutType = Type::ABSOLUTE;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    Color3B _color = Color3B::WHITE;
    Color3B _startColor = Color3B::WHITE;
    Color3B _endColor = Color3B::WHITE;
    uint8_t _colorOpacity = 255;
    Vec2 _colorVector = Vec2(0, -1);
    WidgetImage _image;
    Rect _imageCapInsets;
    Color3B _imageColor = Color3B::WHITE;
    uint8_t _imageOpacity = 255;
    bool _imageScale9Enabled = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
};

}  // namespace ui
}  // namespace veng
