// A layer holding menu items (its children): it lays them out in a column or
// a row and can be disabled as a whole.
#pragma once

#include "engine/2d/Layer.h"
#include "engine/2d/MenuItem.h"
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
    // place what they cover.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    void alignItemsInRowsWithArray(const ValueVector& columns);
    std::string getDescription() const override;

    Menu() = default;

private:
    bool _enabled = true;
};

}  // namespace veng
