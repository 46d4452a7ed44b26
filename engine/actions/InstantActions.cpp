#include "engine/actions/InstantActions.h"

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"

namespace veng {

namespace {
// Every creator hands out an autoreleased object, as the engine's do.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
}  // namespace

FlipX* FlipX::create(bool flipX) {
    auto* action = new FlipX();
    action->initWithFlipX(flipX);
    return autoreleased(action);
}

bool FlipX::initWithFlipX(bool flipX) {
    _flipX = flipX;
    return true;
}

void FlipX::update(float t) {
    ActionInstant::update(t);
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedX(_flipX);
}

FlipX* FlipX::clone() const { return create(_flipX); }
FlipX* FlipX::reverse() const { return create(!_flipX); }

FlipY* FlipY::create(bool flipY) {
    auto* action = new FlipY();
    action->initWithFlipY(flipY);
    return autoreleased(action);
}

bool FlipY::initWithFlipY(bool flipY) {
    _flipY = flipY;
    return true;
}

void FlipY::update(float t) {
    ActionInstant::update(t);
    if (auto* sprite = dynamic_cast<Sprite*>(_target))
        sprite->setFlippedY(_flipY);
}

FlipY* FlipY::clone() const { return create(_flipY); }
FlipY* FlipY::reverse() const { return create(!_flipY); }

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setVisible(true);
}

Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float t) {
    ActionInstant::update(t);
    if (_target)
        _target->setVisible(false);
}

Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

}  // namespace veng
