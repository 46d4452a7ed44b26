/*
 * Turns a touch along a track into a value, and a value back into places for the sprites. Each
 * create call ends in the four-sprite initWithSprites, which resets the values before it shows and
 * measures the parts. From then on a press or move runs through locationFromTouch and
 * valueForLocation into setValue, while showTouch swaps the two thumbs. The layout is worked out
 * from the value, the bounds and the content size together, so the size has to be settled before
 * the parts are placed.
 */
#include "engine/extension/ControlSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace extension {

ControlSlider::ControlSlider() = default;

ControlSlider::~ControlSlider() = default;

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite) {
    noteCall("ControlSlider::create", backgroundSprite, progressSprite, thumbSprite);
    return createInitialized<ControlSlider>(
        [&](ControlSlider* s) { return s->initWithSprites(backgroundSprite, progressSprite, thumbSprite); });
}

ControlSlider* ControlSlider::create(const char* backgroundFile, const char* progressFile,
                                     const char* thumbFile) {
    noteCall("ControlSlider::create", backgroundFile, progressFile, thumbFile);
    return createInitialized<ControlSlider>([&](ControlSlider* s) {
        return s->initWithSprites(spriteFromFile(backgroundFile), spriteFromFile(progressFile),
                                  spriteFromFile(thumbFile));
    });
}

ControlSlider* ControlSlider::create(const char* backgroundFile, const char* progressFile,
                                     const char* thumbFile, const char* selectedThumbFile) {
    noteCall("ControlSlider::create", backgroundFile, progressFile, thumbFile, selectedThumbFile);
    return createInitialized<ControlSlider>([&](ControlSlider* s) {
        return s->initWithSprites(spriteFromFile(backgroundFile), spriteFromFile(progressFile),
                                  spriteFromFile(thumbFile), spriteFromFile(selectedThumbFile));
    });
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite) {
    noteCall("ControlSlider::create", backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite);
    return createInitialized<ControlSlider>([&](ControlSlider* s) {
        return s->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite);
    });
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite) {
    // The selected thumb has to be a sprite of its own, because needsLayout hides one thumb while
    // it shows the other. It takes the thumb's texture and rectangle, so both look alike; without
    // a thumb there is nothing to copy and it stays null.
    Sprite* selected =
        thumbSprite ? Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect())
                    : nullptr;
    return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selected);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite) {
    if (!Control::init()) return false;
    // The values are set before any part is shown, since takeSizeFromParts below ends in a layout
    // that reads them.
    _minimumValue = _minimumAllowedValue = 0;
    _maximumValue = _maximumAllowedValue = 1;
    _value = 0;
    placeByCentre();
    listenForTouches();
    showPart(_backgroundSprite, backgroundSprite);
    showPart(_progressSprite, progressSprite);
    showPart(_thumbSprite, thumbSprite);
    showPart(_selectedThumbSprite, selectedThumbSprite);
    takeSizeFromParts();
    return true;
}

std::string ControlSlider::getDescription() const { return "ControlSlider"; }

void ControlSlider::setValue(float value) { takeValue(_value, value, _minimumValue, _maximumValue); }

// Each bound sets that end of the allowed range too, and so does the other
// bound where it is pushed.
void ControlSlider::setMinimumValue(float minimumValue) {
    // Kept to tell afterwards whether takeBound pushed the maximum. Without a push the allowed
    // maximum stays as the caller set it. With bounds 0 and 1, a new minimum of 5 pushes the
    // maximum to 6, and the allowed range becomes 5 to 6.
    const float maximum = _maximumValue;
    if (!takeBound(_minimumValue, _maximumValue, minimumValue, true)) return;
    _minimumAllowedValue = _minimumValue;
    if (_maximumValue != maximum) _maximumAllowedValue = _maximumValue;
    // The value may now lie outside the new bounds, so it is passed through setValue again; in the
    // example above 0 becomes 5.
    setValue(_value);
}

// Mirrors setMinimumValue: with bounds 0 and 1, a new maximum of -5 pushes the minimum to -6, and
// both allowed ends follow.
void ControlSlider::setMaximumValue(float maximumValue) {
    const float minimum = _minimumValue;
    if (!takeBound(_maximumValue, _minimumValue, maximumValue, false)) return;
    _maximumAllowedValue = _maximumValue;
    if (_minimumValue != minimum) _minimumAllowedValue = _minimumValue;
    setValue(_value);
}

void ControlSlider::setBackgroundSprite(Sprite* sprite) {
    if (showPart(_backgroundSprite, sprite)) takeSizeFromParts();
}

void ControlSlider::setProgressSprite(Sprite* sprite) {
    // The progress sprite has no part in the slider's size, so a new one needs a layout but no
    // measuring. The same holds for the selected thumb.
    if (showPart(_progressSprite, sprite)) needsLayout();
}

void ControlSlider::setThumbSprite(Sprite* sprite) {
    if (showPart(_thumbSprite, sprite)) takeSizeFromParts();
}

void ControlSlider::setSelectedThumbSprite(Sprite* sprite) {
    if (showPart(_selectedThumbSprite, sprite)) needsLayout();
}

// Only x is held to the track; y passes through as touched. Without a track its width counts as 0,
// so x always becomes trackStart.
Vec2 ControlSlider::locationFromTouch(Touch* touch) {
    Vec2 location = getTouchLocation(touch);
    const float start = trackStart();
    location.x = std::max(start, std::min(location.x, start + sizeOf(_backgroundSprite).width));
    return location;
}

bool ControlSlider::isTouchInside(Touch* touch) {
    if (!touch) return false;
    const float thumbWidth = sizeOf(_thumbSprite).width;
    // The rectangle is in the slider's own space. For a slider 200 wide with a thumb of 40 it runs
    // from x -20 to 220. The height gets no such margin.
    return isSeenPointInRect(touch->getLocation(),
                             Rect(-thumbWidth / 2, 0, _contentSize.width + thumbWidth, _contentSize.height));
}

// The size is set first because both trackStart and needsLayout read it.
void ControlSlider::takeSizeFromParts() {
    const Size track = sizeOf(_backgroundSprite), thumb = sizeOf(_thumbSprite);
    setContentSize(Size(std::max(track.width, thumb.width), std::max(track.height, thumb.height)));
    needsLayout();
}

// This is 0 unless the thumb is wider than the track. A track of 100 with a thumb of 140 gives a
// content width of 140, so the track starts at 20.
float ControlSlider::trackStart() const { return (_contentSize.width - sizeOf(_backgroundSprite).width) / 2; }

void ControlSlider::needsLayout() {
    const float fraction = shareOf(_value, _minimumValue, _maximumValue);
    const float middle = _contentSize.height / 2;
    // For that track starting at 20 and 100 wide, a fraction of 0.25 puts the thumb's centre at
    // 45.
    const float thumbX = trackStart() + fraction * sizeOf(_backgroundSprite).width;
    centrePart(_backgroundSprite, _contentSize.width / 2, middle);
    if (_progressSprite) {
        // The progress shows the track up to the thumb.
        _progressSprite->setAnchorPoint(Vec2(0, 0.5f));
        // Anchored at the middle of its left edge, the progress keeps its start on the track's
        // start and grows to the right as its width changes.
        _progressSprite->setPosition(trackStart(), middle);
        Rect shown = _progressSprite->getTextureRect();
        // Only the width of the texture rectangle changes, so the picture is cut off at the thumb
        // rather than squeezed. In the example it is 45 - 20 = 25 wide.
        shown.size.width = thumbX - trackStart();
        _progressSprite->setTextureRect(shown, _progressSprite->isTextureRectRotated(), shown.size);
    }
    centrePart(_thumbSprite, thumbX, middle);
    centrePart(_selectedThumbSprite, thumbX, middle);
    // The plain thumb stays visible during a touch when there is no selected thumb to take its
    // place.
    if (_thumbSprite) _thumbSprite->setVisible(!_selected || !_selectedThumbSprite);
    if (_selectedThumbSprite) _selectedThumbSprite->setVisible(_selected);
}

// The inverse of the thumb's placing in needsLayout. With bounds 0 and 10 and a track 200 wide
// starting at 0, x 50 gives 2.5; an allowed minimum of 3 raises that to 3. Without a track the
// fraction is 0, which avoids a division by zero. The allowed range is applied here and not in
// setValue, so it limits touches but not values set by code.
float ControlSlider::valueForLocation(const Vec2& location) const {
    const float trackWidth = sizeOf(_backgroundSprite).width;
    const float fraction = trackWidth > 0 ? (location.x - trackStart()) / trackWidth : 0;
    const float value = _minimumValue + fraction * (_maximumValue - _minimumValue);
    return std::max(_minimumAllowedValue, std::min(value, _maximumAllowedValue));
}

// The thumb is selected while the touch holds it.
void ControlSlider::showTouch(TouchStep step, Touch* /*touch*/, bool /*inside*/) {
    if (step == TouchStep::Move) return;
    // The flag is set before the layout, which picks the visible thumb by it. A move changes
    // neither.
    setSelected(step == TouchStep::Press);
    needsLayout();
}

// A release or cancel leaves the value where the last press or move put it.
void ControlSlider::moveValue(TouchStep step, Touch* touch, bool /*inside*/) {
    if (step == TouchStep::Press || step == TouchStep::Move)
        setValue(valueForLocation(locationFromTouch(touch)));
}

}  // namespace extension
}  // namespace veng
