// A layer holding menu items (its children): it lays them out in a column or
// a row and can be disabled as a whole.
//
// It takes the pointer through a touch listener of its own, made by
// initWithArray, which swallows what it claims: a touch that begins on an
// enabled, visible item of an enabled, visible menu whose ancestors are all
// visible selects that item (the topmost one there, each hit-tested against
// its own rectangle in its own space, so a moved, scaled or turned menu or
// item is hit where it shows). While the touch moves, the item under it is
// the selected one (none off every item); its end unselects the item and
// then activates it, and a cancelled touch only unselects it. An item that
// leaves the menu is unselected and the touch goes on over the others; a
// menu that leaves the stage gives the touch up.
#pragma once

#include "engine/2d/Layer.h"
#include "engine/2d/MenuItem.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"

namespace veng {

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    bool init() override;
    // Centred in the window, each item a child in the order given.
    virtual bool initWithArray(const Vector<MenuItem*>& items);
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isEnabled() const { return _enabled; }

    // Items one under the other (or side by side), centred on the menu's
    // origin, `padding` apart; without a padding, 5.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows (or columns) of the given item counts, in item order; values
    // that are no numbers count 0. Counts that do not add up to the items
    // place what they cover. A row's items are spread across the window's
    // width at equal steps (the width over the items + 1), whatever their
    // widths, so they stand symmetric about the menu's origin; a column's
    // stand one under the other from the top, 5 apart, centred on it. The
    // lines are stacked around the origin (rows from the top, columns from
    // the left), 5 apart.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    void alignItemsInRowsWithArray(const ValueVector& columns);
    std::string getDescription() const override;

    // A menu passes its colour and opacity on to its items from the start
    // (a faded menu fades them), until a script switches that off.
    Menu();

protected:
    void childLeft(Node* child) override;
    void stopStageWork() override;

private:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    // The topmost enabled, visible item under the touch, or null; null too
    // where a clipping ancestor cuts the items away.
    MenuItem* itemForTouch(Touch* touch) const;
    // Unselects the selected item, if any, and tracks no touch.
    MenuItem* dropSelection();

    bool _enabled = true;
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    // Set from a claimed touch's beginning to its end.
    bool _trackingTouch = false;
    // The item the tracked touch is on. A record, not a hold: it is always
    // one of the menu's children (which the menu holds), and childLeft and
    // stopStageWork clear it before that child can go.
    MenuItem* _selectedItem = nullptr;
};

}  // namespace veng
