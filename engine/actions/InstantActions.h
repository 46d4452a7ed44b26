// Instant actions that change one property of their target when they run:
// horizontal and vertical flip of a sprite, hiding and showing a node.
#pragma once

#include "engine/actions/Action.h"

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

}  // namespace veng
