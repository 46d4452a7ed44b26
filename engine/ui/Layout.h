// A widget container that can clip its children to its own rectangle. The
// stand-in draws nothing, so clipping shows only in hit testing: children's
// hit tests ask the nearest clipping layout whether it contains the point.
#pragma once

#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class Layout : public Widget {
public:
    enum class Type : int { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int { STENCIL = 0, SCISSOR = 1 };

    static Layout* create();
    std::string getDescription() const override;

    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type) { _clippingType = type; }
    ClippingType getClippingType() const { return _clippingType; }
    virtual void setLayoutType(Type type) { _layoutType = type; }
    virtual Type getLayoutType() const { return _layoutType; }

    // The part of the layout's rectangle, in world coordinates, that its
    // clipping ancestors leave visible.
    Rect getClippingRect();

    void copyClonedState(const Widget& model) override;

protected:
    Layout();
    Widget* createCloneInstance() override;

private:
    bool _clippingEnabled = false;
    ClippingType _clippingType = ClippingType::STENCIL;
    Type _layoutType = Type::ABSOLUTE;
};

}  // namespace ui
}  // namespace veng
