// A component that places and sizes its node inside the node's parent by
// edges, margins, percentages and stretch flags. The stand-in keeps the
// settings at their declared types and arranges nothing.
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

    void setAnchorPosition(const Vec2& point) { _anchorPosition = point; }
    const Vec2& getAnchorPosition() const { return _anchorPosition; }
    void setPosition(const Vec2& position) { _position = position; }
    const Vec2& getPosition() const { return _position; }
    void setPositionPercentXEnabled(bool enabled) { _positionPercentXEnabled = enabled; }
    bool isPositionPercentXEnabled() const { return _positionPercentXEnabled; }
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled) { _positionPercentYEnabled = enabled; }
    bool isPositionPercentYEnabled() const { return _positionPercentYEnabled; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }

    void setSize(const Size& size) { _size = size; }
    const Size& getSize() const { return _size; }
    void setSizeWidth(float width) { _size.width = width; }
    float getSizeWidth() const { return _size.width; }
    void setSizeHeight(float height) { _size.height = height; }
    float getSizeHeight() const { return _size.height; }
    void setUsingPercentContentSize(bool using_) { _usingPercentContentSize = using_; }
    bool getUsingPercentContentSize() const { return _usingPercentContentSize; }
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
    bool _usingPercentContentSize = false;
    Vec2 _percentContentSize;
    bool _percentWidthEnabled = false;
    bool _percentHeightEnabled = false;
    bool _stretchWidthEnabled = false;
    bool _stretchHeightEnabled = false;
};

}  // namespace ui
}  // namespace veng
