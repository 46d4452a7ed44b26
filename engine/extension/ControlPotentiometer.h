// The extension's potentiometer: a dial of a track sprite, a progress timer
// showing the value's share of the range and a thumb turned with it. Its
// value lies between its minimum and maximum (0 and 1 unless set); a bound
// that would meet or cross the other pushes it one past. A touch turns the
// value with the angle it sweeps around the centre, clockwise up: a whole
// turn is the whole range. VALUE_CHANGED is raised when the value changes.
//
// The potentiometer is as large as its track; a touch is on it within the
// circle of half its smaller side around its centre. A missing part is none.
#pragma once

#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/extension/Control.h"

namespace veng {
namespace extension {

class ControlPotentiometer : public Control {
public:
    // Public so that scripts' "new" can make one.
    ControlPotentiometer();
    ~ControlPotentiometer() override;
    // The progress timer shows the progress file's sprite.
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile,
                                        const char* thumbFile);
    virtual bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                               ProgressTimer* progressTimer,
                                                               Sprite* thumbSprite);
    std::string getDescription() const override;

    virtual void setValue(float value);
    virtual float getValue() const { return _value; }
    virtual void setMinimumValue(float minimumValue);
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual void setMaximumValue(float maximumValue);
    virtual float getMaximumValue() const { return _maximumValue; }

    // Each part is shown as the potentiometer's child in place of the one before.
    virtual void setProgressTimer(ProgressTimer* progressTimer);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setPreviousLocation(Vec2 location) { _previousLocation = location; }
    virtual Vec2 getPreviousLocation() const { return _previousLocation; }

    bool isTouchInside(Touch* touch) override;
    // The steps of a touch, by its location in the potentiometer's space:
    // the press selects it, a move turns the value by the angle swept from
    // the previous location, the end deselects it.
    virtual void potentiometerBegan(Vec2 location);
    virtual void potentiometerMoved(Vec2 location);
    virtual void potentiometerEnded(Vec2 location);
    // The angle in degrees from the line B (beginB to endB) to the line A,
    // clockwise positive.
    virtual float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA,
                                                                                     Vec2 endLineA,
                                                                                     Vec2 beginLineB,
                                                                                     Vec2 endLineB);
    virtual float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
    // Shows the value on the progress timer and the thumb.
    void needsLayout() override;

protected:
    void showTouch(TouchStep step, Touch* touch, bool inside) override;
    void moveValue(TouchStep step, Touch* touch, bool inside) override;

private:
    Vec2 centre() const { return Vec2(_contentSize.width / 2, _contentSize.height / 2); }

    float _value = 0;
    float _minimumValue = 0;
    float _maximumValue = 1;
    Vec2 _previousLocation;
    RefPtr<Sprite> _trackSprite;
    RefPtr<ProgressTimer> _progressTimer;
    RefPtr<Sprite> _thumbSprite;
};

}  // namespace extension
}  // namespace veng
