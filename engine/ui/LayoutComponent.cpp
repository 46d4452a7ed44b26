#include "engine/ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "engine/2d/Node.h"
#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

const char* const LayoutComponent::kComponentName = LayoutRefreshing::kName;

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (!node) return nullptr;
    if (auto* kept = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName))) return kept;
    LayoutComponent* component = create();
    if (component && node->addComponent(component)) return component;
    return nullptr;
}

namespace {

// One axis of the placement (x or y): an edge's values (HorizontalEdge and
// VerticalEdge share them), the margins off its low and high ends, and the
// percents there when they are on.
enum AxisEdge : int { kNoEdge = 0, kLowEdge = 1, kHighEdge = 2, kCentre = 3 };
struct AxisRule {
    int edge;
    float lowMargin, highMargin;
    bool stretch;
    bool percentSizeOn;
    float percentSize;
    bool percentPlaceOn;
    float percentPlace;
};

// The extent and place (of the anchor) along an axis of `parent` points.
void fitAxis(const AxisRule& rule, float parent, float anchor, float& extent, float& place) {
    if (rule.stretch)
        extent = std::max(parent - rule.lowMargin - rule.highMargin, 0.0f);
    else if (rule.percentSizeOn)
        extent = parent * rule.percentSize;
    if (rule.stretch || rule.edge == kLowEdge) {
        place = rule.lowMargin + anchor * extent;
    } else if (rule.edge == kHighEdge) {
        place = parent - rule.highMargin - (1 - anchor) * extent;
    } else if (rule.edge == kCentre) {
        place = (rule.lowMargin + parent - rule.highMargin - extent) / 2 + anchor * extent;
    } else if (rule.percentPlaceOn) {
        place = parent * rule.percentPlace;
    }
}

}  // namespace

void LayoutComponent::refreshLayout() {
    noteCall("LayoutComponent::refreshLayout");
    placeOwner();
}

void LayoutComponent::onOwnerParentResized() {
    if (Helper::isLayoutSystemActive()) placeOwner();
}

void LayoutComponent::placeOwner() {
    Node* const owner = getOwner();
    Node* const parent = owner ? owner->getParent() : nullptr;
    if (!_activeEnabled || !parent) return;
    const Size box = parent->getContentSize();
    const Vec2 anchor = owner->getAnchorPoint();
    Size size = owner->getContentSize();
    Vec2 at = owner->getPosition();
    fitAxis({static_cast<int>(_horizontalEdge), _leftMargin, _rightMargin, _stretchWidthEnabled,
             _percentWidthEnabled, _percentContentSize.x, _positionPercentXEnabled, _positionPercentX},
            box.width, anchor.x, size.width, at.x);
    fitAxis({static_cast<int>(_verticalEdge), _bottomMargin, _topMargin, _stretchHeightEnabled,
             _percentHeightEnabled, _percentContentSize.y, _positionPercentYEnabled, _positionPercentY},
            box.height, anchor.y, size.height, at.y);
    // The nodes placed in the owner follow its new size.
    if (!size.equals(owner->getContentSize())) owner->setContentSize(size);
    owner->setPosition(at);
}

namespace {

// The component gives its owner what it is given, and keeps it for a time
// without one; it answers its owner's value, or what it kept.
template <class T>
void keepAndGive(T& kept, const T& value, Node* owner, void (Node::*give)(const T&)) {
    kept = value;
    if (owner) (owner->*give)(value);
}
template <class T>
const T& ownersOrKept(const Node* owner, const T& (Node::*read)() const, const T& kept) {
    return owner ? (owner->*read)() : kept;
}

}  // namespace

void LayoutComponent::setAnchorPosition(const Vec2& point) {
    keepAndGive(_anchorPosition, point, getOwner(), &Node::setAnchorPoint);
}

const Vec2& LayoutComponent::getAnchorPosition() const {
    return ownersOrKept(getOwner(), &Node::getAnchorPoint, _anchorPosition);
}

void LayoutComponent::setPosition(const Vec2& position) {
    keepAndGive(_position, position, getOwner(), static_cast<void (Node::*)(const Vec2&)>(&Node::setPosition));
}

const Vec2& LayoutComponent::getPosition() const {
    return ownersOrKept(getOwner(), static_cast<const Vec2& (Node::*)() const>(&Node::getPosition), _position);
}

void LayoutComponent::setSize(const Size& size) { keepAndGive(_size, size, getOwner(), &Node::setContentSize); }

const Size& LayoutComponent::getSize() const { return ownersOrKept(getOwner(), &Node::getContentSize, _size); }

}  // namespace ui
}  // namespace veng
