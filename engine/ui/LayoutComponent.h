// A component that places and sizes its node (its owner) inside the node's
// parent by edges, margins, percentages and stretch flags, as refreshLayout
// is called: by a script, by Helper::doLayout on the parent, and as the
// parent's size changes (while the layout system is on, Helper.h). Across the parent (and the same way up it):
// - the width: with stretch, what lies between the left and right margins;
//   else with the percent width on, that share of the parent's width; else
//   the node's own;
// - the place: with stretch, between the margins; else at the left edge
//   its left margin in, at the right edge its right margin in, centred
//   between the margins (Center), or with no edge at the percent position
//   when that is on, else where it is.
// Each by the node's anchor point. Nothing while inactive, or for a node
// without a parent. The size, position and anchor position the component
// is given or asked for are its node's (kept by the component itself while
// it has none). "Percent only" is kept as state.
#pragma once

#include "engine/2d/Component.h"
#include "engine/ui/Helper.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace veng {
namespace ui {

class LayoutComponent : public Component, public LayoutRefreshing {
public:
    enum class HorizontalEdge : int { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge : int { None = 0, Bottom = 1, Top = 2, Center = 3 };

    // The name under which a node keeps its layout component.
    static const char* const kComponentName;

    LayoutComponent() { _name = kComponentName; }
    static LayoutComponent* create();
    // The node's layout component, added when the node has none; null for
    // a null node.
    static LayoutComponent* bindLayoutComponent(Node* node);

    void setActiveEnabled(bool enabled) { _activeEnabled = enabled; }
    void setPercentOnlyEnabled(bool enabled) { _percentOnlyEnabled = enabled; }
    void refreshLayout() override;
    void onOwnerParentResized() override;

    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    void setAnchorPosition(const Vec2& point);
    const Vec2& getAnchorPosition() const;
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const;
    void setPositionPercentXEnabled(bool enabled) { _positionPercentXEnabled = enabled; }
    bool isPositionPercentXEnabled() const { return _positionPercentXEnabled; }
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled) { _positionPercentYEnabled = enabled; }
    bool isPositionPercentYEnabled() const { return _positionPercentYEnabled; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }

    void setSize(const Size& size);
    const Size& getSize() const;
    void setSizeWidth(float width) { setSize(Size(width, getSize().height)); }
    float getSizeWidth() const { return getSize().width; }
    void setSizeHeight(float height) { setSize(Size(getSize().width, height)); }
    float getSizeHeight() const { return getSize().height; }
    // The percent width and height together.
    void setUsingPercentContentSize(bool using_) { _percentWidthEnabled = _percentHeightEnabled = using_; }
    bool getUsingPercentContentSize() const { return _percentWidthEnabled && _percentHeightEnabled; }
    void setPercentContentSize(const Vec2& percent) { _percentContentSize = percent; }
    const Vec2& getPercentContentSize() const { return _percentContentSize; }
    void setPercentWidthEnabled(bool enabled) { _percentWidthEnabled = enabled; }
    bool isPercentWidthEnabled() const { return _percentWidthEnabled; }
    void setPercentWidth(float percent) { _percentContentSize.x = percent; }
    float getPercentWidth() const { return _percentContentSize.x; }
    void setPercentHeightEnabled(bool enabled) { _percentHeightEnabled = enabled; }
    bool isPercentHeightEnabled() const { return _percentHeightEnabled; }
    void setPercentHeight(float percent) { _percentContentSize.y = percent; }
    float getPercentHeight() const { return _percentContentSize.y; }
    void setStretchWidthEnabled(bool enabled) { _stretchWidthEnabled = enabled; }
    bool isStretchWidthEnabled() const { return _stretchWidthEnabled; }
    void setStretchHeightEnabled(bool enabled) { _stretchHeightEnabled = enabled; }
    bool isStretchHeightEnabled() const { return _stretchHeightEnabled; }

private:
    // What refreshLayout does.
    void placeOwner();

    bool _activeEnabled = true;
    bool _percentOnlyEnabled = false;
    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _topMargin = 0;
    float _bottomMargin = 0;
    Vec2 _anchorPosition;
    Vec2 _position;
    bool _positionPercentXEnabled = false;
    float _positionPercentX = 0;
    bool _positionPercentYEnabled = false;
    float _positionPercentY = 0;
    Size _size;
    Vec2 _percentContentSize;
    bool _percentWidthEnabled = false;
    bool _percentHeightEnabled = false;
    bool _stretchWidthEnabled = false;
    bool _stretchHeightEnabled = false;
};

}  // namespace ui
}  // namespace veng
