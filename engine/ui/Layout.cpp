#include "engine/ui/Layout.h"

#include <algorithm>
#include <new>

namespace veng {
namespace ui {

namespace {

Rect intersection(const Rect& a, const Rect& b) {
    const float minX = std::max(a.getMinX(), b.getMinX());
    const float minY = std::max(a.getMinY(), b.getMinY());
    const float maxX = std::min(a.getMaxX(), b.getMaxX());
    const float maxY = std::min(a.getMaxY(), b.getMaxY());
    if (maxX <= minX || maxY <= minY) return Rect(minX, minY, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Layout::Layout() {
    // Containers are placed by their lower left corner.
    _anchorPoint = Vec2::ZERO;
}

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    if (auto* layout = dynamic_cast<const Layout*>(&model)) {
        setClippingEnabled(layout->_clippingEnabled);
        setClippingType(layout->_clippingType);
        setLayoutType(layout->_layoutType);
    }
}

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (layout && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

std::string Layout::getDescription() const { return "Layout"; }

Rect Layout::getClippingRect() {
    const Vec2 corner = convertToWorldSpace(Vec2::ZERO);
    const Vec2 far = convertToWorldSpace(Vec2(_contentSize.width, _contentSize.height));
    Rect rect(std::min(corner.x, far.x), std::min(corner.y, far.y), std::abs(far.x - corner.x),
              std::abs(far.y - corner.y));
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<Layout*>(ancestor);
        if (layout && layout->isClippingEnabled()) return intersection(rect, layout->getClippingRect());
    }
    return rect;
}

}  // namespace ui
}  // namespace veng
