// Instant actions that change their target when they run: horizontal and
// vertical flip of a sprite, hiding, showing and toggling a node, placing it,
// removing it from its parent, and the grid instructions.
#pragma once

#include "engine/actions/Action.h"
#include "engine/math/MathTypes.h"

namespace veng {

// Sets the horizontal flip of a sprite target; other targets are left alone.
class FlipX : public ActionInstant {
public:
    FlipX() = default;
    static FlipX* create(bool flipX);
    virtual bool initWithFlipX(bool flipX);
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

protected:
    bool _flipX = false;
};

// Sets the vertical flip of a sprite target; other targets are left alone.
class FlipY : public ActionInstant {
public:
    FlipY() = default;
    static FlipY* create(bool flipY);
    virtual bool initWithFlipY(bool flipY);
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

protected:
    bool _flipY = false;
};

// Makes its target visible; the reverse of Hide.
class Show : public ActionInstant {
public:
    Show() = default;
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

// Makes its target invisible; its reverse shows it again.
class Hide : public ActionInstant {
public:
    Hide() = default;
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

// Makes a visible target invisible and an invisible one visible.
class ToggleVisibility : public ActionInstant {
public:
    ToggleVisibility() = default;
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

// Sets its target's position.
class Place : public ActionInstant {
public:
    Place() = default;
    static Place* create(const Vec2& position);
    bool initWithPosition(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

protected:
    Vec2 _position;
};

// Removes its target from its parent, with or without cleaning it up.
class RemoveSelf : public ActionInstant {
public:
    RemoveSelf() = default;
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

protected:
    bool _isNeedCleanUp = true;
};

// Grid instructions: the stand-in draws no grid, so they keep their
// parameters and change nothing when they run.
class ReuseGrid : public ActionInstant {
public:
    ReuseGrid() = default;
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);
    int getTimes() const { return _times; }
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

protected:
    int _times = 0;
};

class StopGrid : public ActionInstant {
public:
    StopGrid() = default;
    static StopGrid* create();
    StopGrid* clone() const override;
    StopGrid* reverse() const override;
};

}  // namespace veng
