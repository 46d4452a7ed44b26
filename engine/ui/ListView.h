// A scroll view that keeps a list of item widgets and places them one after
// another along its direction, its margin apart, aligned by its gravity
// across it, as the linear layout places a box's children
// (LinearPlacement.h; a gravity of the other direction places them at the
// left, or at the bottom): at once by refreshView, and by itself after a
// change (an item added, removed or resized, the view resized, its
// direction, gravity or margin changed, requestRefreshView) as it is next
// drawn, or by doLayout.
// It scrolls as a scroll view does: an item a drag took over is not
// clicked. Default items are
// clones of the item model. Null items and out-of-range indexes do nothing.
// An item is a child of the inner container from the moment it joins it
// until it leaves it: one the container refuses (it has a parent, or would
// nest too deep) is no item.
#pragma once

#include <functional>

#include "engine/base/Vector.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/IndexedItems.h"
#include "engine/ui/ScrollView.h"

namespace veng {
namespace ui {

class ListView : public ScrollView {
public:
    enum class Gravity : int {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5
    };
    enum class EventType : int { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    ListView() = default;
    static ListView* create();
    static Ref* createInstance();
    std::string getDescription() const override;

    void setItemModel(Widget* model) { _model = model; }
    Widget* getItemModel() const { return _model; }
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    // Null for an index without an item.
    Widget* getItem(ssize_t index) const { return _items.at(index); }
    Vector<Widget*>& getItems() { return _items.all(); }
    // -1 for a widget that is no item.
    ssize_t getIndex(Widget* item) const { return _items.indexOf(item); }
    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }

    void setDirection(Direction direction) override;
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    // Places the items at once; requestRefreshView leaves it to the next
    // drawing, or doLayout.
    void refreshView();
    void requestRefreshView() { _refreshViewDirty = true; }
    void doLayout() override;
    void visit() override;

    // An empty callback removes the listener.
    void addEventListener(const ccListViewCallback& callback) { _listViewEventCallback = callback; }
    using ScrollView::addEventListener;

    void copyClonedState(const Widget& model) override;

    // A touch that an item (or a widget inside one) claimed selects that
    // item: its start is reported to the list-view listener, and its end
    // when the widget ends it highlighted (not taken over by a drag).
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    Widget* createCloneInstance() override;
    // An item that leaves the list, by whatever path, is no longer an item.
    void containerChildLeft(Node* child) override;
    void containerChildChanged(Widget* child) override;
    void onSizeChanged() override;

    ccListViewCallback _listViewEventCallback;
    ssize_t _curSelectedIndex = -1;

private:
    void forgetItem(ssize_t index);

    RefPtr<Widget> _model;
    IndexedItems<Widget> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0;
    bool _refreshViewDirty = true;
};

}  // namespace ui
}  // namespace veng
