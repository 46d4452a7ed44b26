// The extension's stepper: a minus and a plus half side by side, which step
// its value down and up by its step (1 unless set) between its minimum and
// maximum (0 and 100 unless set). A value past a bound stops at it, or,
// when the stepper wraps, goes round to the other bound. A tap on a half
// steps once as it is released on the stepper; while a touch holds a half,
// the stepper steps again every 0.15 s after the first 0.45 s, until the
// touch leaves the stepper or ends. VALUE_CHANGED is raised each time the value changes.
//
// The stepper is as wide as its two halves and as tall as the taller; a
// missing half is none.
#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/extension/Control.h"

namespace veng {
namespace extension {

class ControlStepper : public Control {
public:
    // Public so that scripts' "new" can make one.
    ControlStepper();
    ~ControlStepper() override;
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);
    virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);
    std::string getDescription() const override;

    virtual void setValue(double value);
    // Kept within the bounds (or wrapped); VALUE_CHANGED is raised when the
    // value changes and `send` asks for it.
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual double getValue() const { return _value; }
    // A bound that would meet or cross the other pushes it one past.
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
    virtual void setWraps(bool wraps) { _wraps = wraps; }
    virtual bool isContinuous() const { return _continuous; }

    // Each part is shown as the stepper's child in place of the one before;
    // the sprites give the stepper its size anew.
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getMinusSprite() const { return _minusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getMinusLabel() const { return _minusLabel; }
    virtual void setPlusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel; }

    // Steps the half last taken by a touch (none: nothing) on a schedule,
    // as a held touch does.
    virtual void startAutorepeat();
    virtual void stopAutorepeat();
    // Takes the half at a location in the stepper's space.
    virtual void updateLayoutUsingTouchLocation(Vec2 location);
    void needsLayout() override;

protected:
    void showTouch(TouchStep step, Touch* touch, bool inside) override;
    void moveValue(TouchStep step, Touch* touch, bool inside) override;

private:
    enum class Part { NONE, MINUS, PLUS };

    // One step by the half taken, as a tap there gives.
    void stepBy(Part part);
    // The half at a location in the stepper's space: the minus short of its
    // width from the left, else the plus.
    Part partAt(Vec2 location) const;
    void takeSizeFromParts();

    double _value = 0;
    double _minimumValue = 0;
    double _maximumValue = 100;
    double _stepValue = 1;
    bool _wraps = false;
    bool _continuous = false;
    Part _touchedPart = Part::NONE;
    RefPtr<Sprite> _minusSprite;
    RefPtr<Sprite> _plusSprite;
    RefPtr<Label> _minusLabel;
    RefPtr<Label> _plusLabel;
};

}  // namespace extension
}  // namespace veng
