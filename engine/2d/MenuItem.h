// A tappable item. activate() runs its callback and reports the tap to the
// script engine (menu-tap event with the item).
#pragma once

#include <functional>

#include "engine/2d/Node.h"

namespace veng {

using ccMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);

    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isEnabled() const { return _enabled; }
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    // The item's rectangle in its parent's space.
    Rect rect() const;
    std::string getDescription() const override;

protected:
    MenuItem() = default;

private:
    ccMenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
};

}  // namespace veng
