/*
 * Keeps an ordered set of item widgets alongside the inner container's children and lays them out
 * lazily. Changes to the items or to the layout settings raise _refreshViewDirty; visit or
 * doLayout then runs refreshView, which sizes the inner container first and places the items in it
 * afterwards. Removing an item that sits in the container goes through the container, whose notice
 * of the leaving child drops the entry. Touches are matched to an item before the scroll view
 * handles them.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/base/CallObserver.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/LinearPlacement.h"

namespace veng {
namespace ui {

ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ListView::createInstance() { return create(); }

std::string ListView::getDescription() const { return "ListView"; }

void ListView::pushBackDefaultItem() {
    if (_model) pushBackCustomItem(static_cast<Widget*>(_model)->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
    if (_model) insertCustomItem(static_cast<Widget*>(_model)->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, static_cast<ssize_t>(_items.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    // An index equal to the item count is valid and appends. A widget that is already an item is
    // ignored, so it keeps its place.
    if (!item || index < 0 || index > static_cast<ssize_t>(_items.size()) || _items.contains(item)) return;
    // The handlers of the item entering may let go of the list.
    const RefPtr<ListView> hold(this);
    // An item once it is in the container: one the container refuses is none.
    addRecorded(getInnerContainer(), item, [&] { addChild(item); },
                [&] {
                    _items.insert(static_cast<size_t>(index), item);
                    requestRefreshView();
                });
}

// On an empty list the index is -1, for which removeItem finds no item and does nothing.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(_items.size()) - 1); }

void ListView::removeItem(ssize_t index) {
    noteCall("ListView::removeItem", index);
    Widget* item = _items.at(index);
    if (!item) return;
    // The handlers of the item leaving may let go of the list.
    const RefPtr<ListView> hold(this);
    // Keeps the item alive until this function returns, whatever references its removal gives up.
    const RefPtr<Widget> leaving(item);
    // An item in the container goes from the items as it leaves it: one
    // that a handler keeps stays an item.
    if (item->getParent() && item->getParent() == getInnerContainer())
        removeChild(item, true);
    else
        forgetItem(index);
}

void ListView::containerChildLeft(Node* child) {
    ScrollView::containerChildLeft(child);
    // A child that is no widget casts to null and one that is no item is not found; both give -1
    // and leave the items alone.
    const ssize_t index = _items.indexOf(dynamic_cast<Widget*>(child));
    if (index >= 0) forgetItem(index);
}

void ListView::forgetItem(ssize_t index) {
    _items.erase(static_cast<size_t>(index));
    if (_curSelectedIndex >= static_cast<ssize_t>(_items.size())) _curSelectedIndex = -1;
    requestRefreshView();
}

void ListView::removeAllItems() {
    // From the last; an item that a handler keeps stays.
    const RefPtr<ListView> hold(this);
    // Walks a copy, because each removal shortens the real list and handlers may change it too.
    // The index is therefore looked up again for each item, and one that has already gone is
    // skipped.
    const Vector<Widget*> items = _items.all();
    for (ssize_t i = items.size() - 1; i >= 0; --i) {
        const ssize_t index = _items.indexOf(items.at(i));
        if (index >= 0) removeItem(index);
    }
}

void ListView::containerChildChanged(Widget* child) {
    if (_items.contains(child)) requestRefreshView();
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestRefreshView();
}

void ListView::setDirection(Direction direction) {
    ScrollView::setDirection(direction);
    requestRefreshView();
}

void ListView::setGravity(Gravity gravity) {
    _gravity = gravity;
    requestRefreshView();
}

void ListView::setItemsMargin(float margin) {
    _itemsMargin = margin;
    requestRefreshView();
}

void ListView::doLayout() {
    ScrollView::doLayout();
    if (_refreshViewDirty) refreshView();
}

void ListView::visit() {
    // A hidden list keeps its flag and is placed once it is visible again. Placing comes before
    // the scroll view's visit so that the items are drawn where they now belong.
    if (_refreshViewDirty && isVisible()) refreshView();
    ScrollView::visit();
}

void ListView::refreshView() {
    // Cleared before the work, so a request raised while the items are being placed survives until
    // the next drawing or doLayout.
    _refreshViewDirty = false;
    if (!getInnerContainer()) return;
    const bool horizontal = getDirection() == Direction::HORIZONTAL;
    // The container grows to hold every item and their margins.
    float length = 0;
    for (Widget* item : _items.all()) {
        const Size size = shownSize(item);
        length += horizontal ? size.width : size.height;
    }
    // Three items 40 high with a margin of 10 need 120 + 20 = 140. A view 100 high then asks for a
    // container of 140, and one 200 high for 200, so the container is not smaller than the view.
    if (!_items.empty()) length += _itemsMargin * static_cast<float>(_items.size() - 1);
    const Size view = getContentSize();
    setInnerContainerSize(horizontal ? Size(std::max(length, view.width), view.height)
                                     : Size(view.width, std::max(length, view.height)));
    // Each item after the first its margin after the one before; across, by
    // the list's gravity.
    using Linear = LinearLayoutParameter::LinearGravity;
    // The starting value also serves a gravity that does not fit the direction: CENTER_VERTICAL,
    // the initial one, puts a vertical list's items at the left.
    Linear across = horizontal ? Linear::BOTTOM : Linear::LEFT;
    if (horizontal && _gravity == Gravity::TOP) across = Linear::TOP;
    if (horizontal && _gravity == Gravity::CENTER_VERTICAL) across = Linear::CENTER_VERTICAL;
    if (!horizontal && _gravity == Gravity::RIGHT) across = Linear::RIGHT;
    if (!horizontal && _gravity == Gravity::CENTER_HORIZONTAL) across = Linear::CENTER_HORIZONTAL;
    std::vector<LinearItem> items;
    items.reserve(_items.size());
    for (Widget* item : _items.all()) {
        // The margin sits on the leading side, left or top, of each item but the first, which
        // gives the same number of gaps as the length above counted.
        const float margin = items.empty() ? 0 : _itemsMargin;
        items.push_back({item, across, horizontal ? Margin(margin, 0, 0, 0) : Margin(0, margin, 0, 0)});
    }
    // Uses the container's size rather than the view's, since vertical items stack down from the
    // box's top.
    placeLinearly(items, getInnerContainerSize(), !horizontal);
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    ssize_t index = -1;
    // Climbs from the touched widget to the nearest ancestor that is an item, so a button inside
    // an item counts as that item. The climb ends at the list itself or at a node without a
    // parent.
    for (Node* node = sender; node && node != this && index < 0; node = node->getParent())
        index = getIndex(dynamic_cast<Widget*>(node));
    if (index >= 0 && type == TouchEventType::BEGAN) {
        _curSelectedIndex = index;
        report(_listViewEventCallback, EventType::ON_SELECTED_ITEM_START);
    } else if (index >= 0 && type == TouchEventType::ENDED && sender->isHighlighted()) {
        report(_listViewEventCallback, EventType::ON_SELECTED_ITEM_END);
    }
    ScrollView::interceptTouchEvent(type, sender, touch);
}

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copyClonedState(const Widget& model) {
    ScrollView::copyClonedState(model);
    auto* list = dynamic_cast<const ListView*>(&model);
    if (!list) return;
    // Items are cloned, while the item model is shared with the source list. Gravity and margin
    // are assigned directly, without a refresh request, because refreshView follows once
    // everything is copied.
    for (Widget* item : list->_items.all()) pushBackCustomItem(item->clone());
    setItemModel(list->_model);
    _gravity = list->_gravity;
    _itemsMargin = list->_itemsMargin;
    refreshView();
}

}  // namespace ui
}  // namespace veng
