/*
 * Changes a node in one step when the action runs. Each update here first lets ActionInstant do
 * its part and then sets the target's flip, visibility, position or parent, whatever the value of
 * t. The creators hand back autoreleased actions, and the clones are built again from the stored
 * parameters, not from the state of the run. The grid instructions have no update of their own.
 */
#include "engine/actions/InstantActions.h"

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"

namespace veng {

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
    // The flip belongs to Sprite, not Node; the cast gives null for other nodes and for a missing
    // target, and both are passed over.
    if (auto* sprite = dynamic_cast<Sprite*>(_target.get())) sprite->setFlippedX(_flipX);
}

FlipX* FlipX::clone() const { return create(_flipX); }
// The reverse sets the opposite flag; it does not bring back the flip the sprite had before.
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
    if (auto* sprite = dynamic_cast<Sprite*>(_target.get())) sprite->setFlippedY(_flipY);
}

FlipY* FlipY::clone() const { return create(_flipY); }
FlipY* FlipY::reverse() const { return create(!_flipY); }

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float t) {
    ActionInstant::update(t);
    if (_target) _target->setVisible(true);
}

Show* Show::clone() const { return create(); }
// Show and Hide create each other here, which is why the return type is their common base and not
// Show.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float t) {
    ActionInstant::update(t);
    if (_target) _target->setVisible(false);
}

Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }

void ToggleVisibility::update(float t) {
    ActionInstant::update(t);
    if (_target) _target->setVisible(!_target->isVisible());
}

ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// A second toggle undoes the first, so the action is its own reverse.
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->initWithPosition(position);
    return autoreleased(action);
}

bool Place::initWithPosition(const Vec2& position) {
    _position = position;
    return true;
}

void Place::update(float t) {
    ActionInstant::update(t);
    if (_target) _target->setPosition(_position);
}

Place* Place::clone() const { return create(_position); }
// The position the node had before is not recorded, so the reverse places it at the same point
// again.
Place* Place::reverse() const { return clone(); }

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* action = new RemoveSelf();
    action->init(isNeedCleanUp);
    return autoreleased(action);
}

bool RemoveSelf::init(bool isNeedCleanUp) {
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

void RemoveSelf::update(float t) {
    ActionInstant::update(t);
    // The target may leave the scene here, so nothing is done with it after this call.
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }
// A removal cannot be undone from here, since the parent is not kept; the reverse removes as well.
RemoveSelf* RemoveSelf::reverse() const { return clone(); }

ReuseGrid* ReuseGrid::create(int times) {
    auto* action = new ReuseGrid();
    action->initWithTimes(times);
    return autoreleased(action);
}

bool ReuseGrid::initWithTimes(int times) {
    _times = times;
    return true;
}

ReuseGrid* ReuseGrid::clone() const { return create(_times); }
// Running an instruction changes nothing, so a plain copy serves as its reverse.
ReuseGrid* ReuseGrid::reverse() const { return clone(); }

StopGrid* StopGrid::create() { return autoreleased(new StopGrid()); }
StopGrid* StopGrid::clone() const { return create(); }
StopGrid* StopGrid::reverse() const { return create(); }

}  // namespace veng
