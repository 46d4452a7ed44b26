// The extension's slider: a thumb along a track (its background sprite), the
// progress sprite showing the track's part up to the thumb, and a selected
// thumb shown instead of the thumb while a touch holds it. Its value lies
// between its minimum and maximum (0 and 1 unless set); setting either bound
// also sets that end of the allowed range and pushes the other bound one
// past it when they would cross. A touch sets the value from where it lies
// along the track (the track's left end the minimum, its right end the
// maximum), within the allowed range, at the press and at every move.
//
// The slider is as wide as its track and as tall as the taller of its track
// and thumb; a touch is on it half a thumb past either end, so a thumb at an
// end can be taken. A missing part is none: the slider is sized and answers
// from the parts it has.
#pragma once

#include "engine/2d/Sprite.h"
#include "engine/extension/Control.h"

namespace veng {
namespace extension {

class ControlSlider : public Control {
public:
    // Public so that scripts' "new" can make one.
    ControlSlider();
    ~ControlSlider() override;
    // The selected thumb, when not given, is a copy of the thumb.
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);
    static ControlSlider* create(const char* backgroundFile, const char* progressFile, const char* thumbFile,
                                 const char* selectedThumbFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    std::string getDescription() const override;

    // Kept within the bounds; VALUE_CHANGED is raised when the value changes.
    virtual void setValue(float value);
    virtual float getValue() const { return _value; }
    virtual void setMinimumValue(float minimumValue);
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual void setMaximumValue(float maximumValue);
    virtual float getMaximumValue() const { return _maximumValue; }
    virtual void setMinimumAllowedValue(float value) { _minimumAllowedValue = value; }
    virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { _maximumAllowedValue = value; }
    virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }

    // Each part is shown as the slider's child in place of the one before,
    // and the slider takes its size anew.
    virtual void setBackgroundSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return _progressSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }

    // The touch's location in the slider's space, its x held along the track.
    virtual Vec2 locationFromTouch(Touch* touch);
    bool isTouchInside(Touch* touch) override;
    // Places the parts for the value.
    void needsLayout() override;

protected:
    void showTouch(TouchStep step, Touch* touch, bool inside) override;
    void moveValue(TouchStep step, Touch* touch, bool inside) override;

private:
    // The size the parts give, then their places.
    void takeSizeFromParts();
    // Where the track starts in the slider's space.
    float trackStart() const;
    // The value at a place along the track, within the allowed range.
    float valueForLocation(const Vec2& location) const;

    float _value = 0;
    float _minimumValue = 0;
    float _maximumValue = 1;
    float _minimumAllowedValue = 0;
    float _maximumAllowedValue = 1;
    RefPtr<Sprite> _backgroundSprite;
    RefPtr<Sprite> _progressSprite;
    RefPtr<Sprite> _thumbSprite;
    RefPtr<Sprite> _selectedThumbSprite;
};

}  // namespace extension
}  // namespace veng
