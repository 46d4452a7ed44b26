/*
 * Keeps a container's background and clipping state and arranges its child widgets lazily. Changes
 * to the children, the size or the type only set _doLayoutDirty; visit or forceDoLayout then leads
 * to doLayout, which clears the flag, sorts the children and hands the widgets to the linear or
 * relative placement. Clipping rectangles are worked out on request by walking up the ancestors.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/base/CallObserver.h"
#include "engine/ui/LinearPlacement.h"
#include "engine/ui/RelativePlacement.h"

namespace veng {
namespace ui {

namespace {

Rect intersection(const Rect& a, const Rect& b) {
    const float minX = std::max(a.getMinX(), b.getMinX());
    const float minY = std::max(a.getMinY(), b.getMinY());
    const float maxX = std::min(a.getMaxX(), b.getMaxX());
    const float maxY = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that only touch, or miss each other on one axis, give zero width and height
    // together. Spans 0 to 100 and 60 to 160 overlap in 60 to 100, a width of 40.
    if (maxX <= minX || maxY <= minY) return Rect(minX, minY, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Layout::Layout() {
    // Containers are placed by their lower left corner.
    _anchorPoint = Vec2::ZERO;
}

Widget* Layout::createCloneInstance() { return Layout::create(); }

Ref* Layout::createInstance() { return create(); }

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _startColor = startColor;
    _endColor = endColor;
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    noteCall("Layout::setBackGroundImage", fileName, texType);
    _image.load(fileName, texType);
}

void Layout::removeBackGroundImage() { _image = WidgetImage(); }

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // Children that joined under another type may have no parameter yet, so they are given one
    // now.
    for (Node* child : withoutHoles(_children))
        if (auto* widget = dynamic_cast<Widget*>(child)) giveParameter(widget);
    requestDoLayout();
}

void Layout::giveParameter(Widget* child) const {
    // A parameter already there is kept even if it is of the other kind, so switching types
    // doesn't discard the margins a script set.
    if (child->getLayoutParameter()) return;
    if (_layoutType == Type::VERTICAL || _layoutType == Type::HORIZONTAL)
        child->setLayoutParameter(LinearLayoutParameter::create());
    else if (_layoutType == Type::RELATIVE)
        child->setLayoutParameter(RelativeLayoutParameter::create());
}

void Layout::childJoined(Widget* child) {
    giveParameter(child);
    requestDoLayout();
}

void Layout::childLeft(Node* child) {
    Widget::childLeft(child);
    requestDoLayout();
}

void Layout::reorderChild(Node* child, int localZOrder) {
    Widget::reorderChild(child, localZOrder);
    // The parent check leaves the layout unmarked when the node is null or belongs elsewhere.
    if (child && child->getParent() == this) requestDoLayout();
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    requestDoLayout();
}

void Layout::visit() {
    // A hidden layout keeps its mark, so changes made meanwhile are arranged at the first visit
    // after it is shown.
    if (_doLayoutDirty && _visible) doLayout();
    Widget::visit();
}

void Layout::forceDoLayout() {
    // doLayout returns at once on a clear flag, so it has to be set first.
    _doLayoutDirty = true;
    doLayout();
}

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    // Cleared before placing, so that a request raised while children are being moved or resized
    // stays set for the next call. An absolute layout clears it too; setLayoutType sets it again.
    _doLayoutDirty = false;
    if (_layoutType != Type::VERTICAL && _layoutType != Type::HORIZONTAL && _layoutType != Type::RELATIVE)
        return;
    // In child order: local z, then arrival.
    sortAllChildren();
    std::vector<Widget*> widgets;
    for (Node* child : withoutHoles(_children))
        if (auto* widget = dynamic_cast<Widget*>(child)) widgets.push_back(widget);
    if (_layoutType == Type::RELATIVE) {
        placeRelatively(widgets, _contentSize);
        return;
    }
    std::vector<LinearItem> items;
    items.reserve(widgets.size());
    for (Widget* widget : widgets) {
        LayoutParameter* parameter = widget->getLayoutParameter();
        // The cast gives null both for a missing parameter and for a relative one. The first
        // counts as no gravity and default margins, the second as no gravity but with its own
        // margins.
        const auto* linear = dynamic_cast<const LinearLayoutParameter*>(parameter);
        items.push_back({widget, linear ? linear->getGravity() : LinearLayoutParameter::LinearGravity::NONE,
                         parameter ? parameter->getMargin() : Margin()});
    }
    placeLinearly(items, _contentSize, _layoutType == Type::VERTICAL);
}

void Layout::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    if (auto* layout = dynamic_cast<const Layout*>(&model)) {
        setClippingEnabled(layout->_clippingEnabled);
        setClippingType(layout->_clippingType);
        // Goes through the setter, unlike the plain fields below, so that children already present
        // get parameters and the layout is marked.
        setLayoutType(layout->_layoutType);
        _colorType = layout->_colorType;
        _color = layout->_color;
        _startColor = layout->_startColor;
        _endColor = layout->_endColor;
        _colorOpacity = layout->_colorOpacity;
        _colorVector = layout->_colorVector;
        _image = layout->_image;
        _imageCapInsets = layout->_imageCapInsets;
        _imageColor = layout->_imageColor;
        _imageOpacity = layout->_imageOpacity;
        _imageScale9Enabled = layout->_imageScale9Enabled;
        _loopFocus = layout->_loopFocus;
        _passFocusToChild = layout->_passFocusToChild;
    }
}

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a layout whose
    // init failed.
    delete layout;
    return nullptr;
}

std::string Layout::getDescription() const { return "Layout"; }

Rect Layout::getClippingRect() {
    const Vec2 corner = convertToWorldSpace(Vec2::ZERO);
    const Vec2 far = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    // Taking the minimum and the absolute difference keeps the size from going negative when a
    // negative scale swaps the two corners.
    Rect rect(std::min(corner.x, far.x), std::min(corner.y, far.y), std::abs(far.x - corner.x),
              std::abs(far.y - corner.y));
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<Layout*>(ancestor);
        // The walk stops at the nearest clipping layout, because its own getClippingRect has
        // already been cut by the clipping layouts above it.
        if (layout && layout->isClippingEnabled()) return intersection(rect, layout->getClippingRect());
    }
    return rect;
}

}  // namespace ui
}  // namespace veng
