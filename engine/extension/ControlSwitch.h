// The extension's switch: on or off, shown by a thumb that lies at the
// right end when on and at the left end when off, with the on and off
// sprites (and their labels) on either side of it, all within the mask
// sprite, whose size the switch takes. A tap turns it over; a drag carries
// the thumb along with the touch, and the release leaves the switch on when
// the thumb's centre lies on the right half, off otherwise. A cancelled
// touch puts the thumb back. VALUE_CHANGED is raised when the switch turns;
// an animated turn is placed at once.
#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/extension/Control.h"

namespace veng {
namespace extension {

class ControlSwitch : public Control {
public:
    // Public so that scripts' "new" can make one.
    ControlSwitch();
    ~ControlSwitch() override;
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                 Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);
    // A missing part is none: the switch is sized and answers from those it
    // has. It starts on.
    virtual bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                    Sprite* thumbSprite, Label* onLabel, Label* offLabel);
    virtual bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                    Sprite* thumbSprite);
    std::string getDescription() const override;

    virtual void setOn(bool isOn);
    virtual void setOn(bool isOn, bool animated);
    virtual bool isOn() const { return _on; }
    // Whether the touch in progress (or the last one) moved.
    virtual bool hasMoved() const { return _moved; }
    // The touch's location in the switch's space.
    virtual Vec2 locationFromTouch(Touch* touch);
    // Places the parts about the thumb.
    void needsLayout() override;

protected:
    void showTouch(TouchStep step, Touch* touch, bool inside) override;
    void moveValue(TouchStep step, Touch* touch, bool inside) override;

private:
    // Turns the switch and places the thumb; VALUE_CHANGED if it turned.
    void turn(bool on);
    // The thumb centre's two places: off at the left, on at the right.
    float offPlace() const;
    float onPlace() const;

    bool _on = false;
    bool _moved = false;
    float _thumbX = 0;      // the thumb's centre
    float _grabOffset = 0;  // from the thumb's centre to where the touch took it
    RefPtr<Sprite> _maskSprite;
    RefPtr<Sprite> _onSprite;
    RefPtr<Sprite> _offSprite;
    RefPtr<Sprite> _thumbSprite;
    RefPtr<Label> _onLabel;
    RefPtr<Label> _offLabel;
};

}  // namespace extension
}  // namespace veng
