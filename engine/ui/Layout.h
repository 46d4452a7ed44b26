// A widget container that can clip its children to its own rectangle. The
// stand-in draws nothing, so clipping shows only in hit testing: the nodes
// under a clipping layout that take touches ask it whether it shows the
// point (Node::isShownByClippingAncestors).
// The background (a colour, a gradient between two colours, an image) is
// kept as state.
//
// A layout of the vertical or horizontal type places its child widgets as
// the linear layout does (LinearPlacement.h), one of the relative type as
// the relative layout does (RelativePlacement.h); an absolute one leaves
// them where the script put them. A child widget that joins a linear or
// relative layout without a layout parameter is given one of the layout's
// kind; the margins of any parameter count, and a parameter of the other
// kind counts as none of this kind. The layout arranges its children in
// doLayout once something that moves them has changed (a child joined,
// left, was resized or reordered, its parameter changed, the layout was
// resized or its type changed): as it is next drawn, or at once by
// forceDoLayout. A layout that nothing changed arranges nothing.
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
    virtual void setLayoutType(Type type);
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
    // Arranges the children if something moved them since they were last
    // arranged.
    virtual void doLayout();
    void visit() override;
    void reorderChild(Node* child, int localZOrder) override;

    // Told by a child widget whose size or layout parameter changed.
    virtual void childPlacementChanged(Widget* /*child*/) { requestDoLayout(); }
    // Told by a widget that joined the layout (on either of its lists),
    // before its handlers hear of it.
    void childJoined(Widget* child);

    // The part of the layout's rectangle, in world coordinates, that its
    // clipping ancestors leave visible.
    Rect getClippingRect();

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    // With clipping on, what lies off the layout's rectangle is cut away.
    bool clipsAway(const Vec2& worldPoint) const override { return _clippingEnabled && !hitTest(worldPoint); }
    void childLeft(Node* child) override;
    void onSizeChanged() override;

    bool _doLayoutDirty = true;

private:
    // A child widget with no layout parameter gets one of this layout's kind.
    void giveParameter(Widget* child) const;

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
