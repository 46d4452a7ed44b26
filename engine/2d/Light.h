// Lights. The stand-in lights nothing: a light keeps its colour (the node
// colour), intensity, enabled flag and light flag, and each kind its own
// direction, range and angles.
#pragma once

#include "engine/2d/Node.h"

namespace veng {

enum class LightType { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

// Which cameras' nodes a light lights.
enum class LightFlag {
    // Each flag is a single bit, so values can be tested as a mask: LIGHT0 is 1, LIGHT3 is 8 and
    // LIGHT15 is 32768. An enum class has no built-in | operator, so combining flags takes a cast
    // to an integer first.
    LIGHT0 = 1,
    LIGHT1 = 1 << 1,
    LIGHT2 = 1 << 2,
    LIGHT3 = 1 << 3,
    LIGHT4 = 1 << 4,
    LIGHT5 = 1 << 5,
    LIGHT6 = 1 << 6,
    LIGHT7 = 1 << 7,
    LIGHT8 = 1 << 8,
    LIGHT9 = 1 << 9,
    LIGHT10 = 1 << 10,
    LIGHT11 = 1 << 11,
    LIGHT12 = 1 << 12,
    LIGHT13 = 1 << 13,
    LIGHT14 = 1 << 14,
    LIGHT15 = 1 << 15,
};

// Abstract: the pure getLightType and the protected constructor leave creation to the concrete
// kinds. Each of those returns one fixed LightType, so code holding a BaseLight can tell them
// apart without a cast.
class BaseLight : public Node {
public:
    virtual LightType getLightType() const = 0;

    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    LightFlag getLightFlag() const { return _lightFlag; }
    void setLightFlag(LightFlag flag) { _lightFlag = flag; }

protected:
    BaseLight() = default;

private:
    float _intensity = 1;
    bool _enabled = true;
    LightFlag _lightFlag = LightFlag::LIGHT0;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);
    AmbientLight() = default;
    LightType getLightType() const override { return LightType::AMBIENT; }
};

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);
    DirectionLight() = default;
    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    void setDirection(const Vec3& direction) { _direction = direction; }
    // In the node's own space, exactly as set: setDirection does not normalise it.
    Vec3 getDirection() const { return _direction; }
    // The direction turned by the node's transform into world space.
    Vec3 getDirectionInWorld() const;

private:
    // Unit length along negative z; under an identity transform the world direction is the same.
    Vec3 _direction{0, 0, -1};
};

class PointLight : public BaseLight {
public:
    // The position goes into the node's own 3D position; the light has no field for it.
    static PointLight* create(const Vec3& position, const Color3B& color, float range);
    PointLight() = default;
    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

private:
    // Zero until setRange runs, which create does with its argument.
    float _range = 0;
};

class SpotLight : public BaseLight {
public:
    // Angles in radians.
    static SpotLight* create(const Vec3& position, const Vec3& direction, const Color3B& color,
                             float innerAngle, float outerAngle, float range);
    SpotLight() = default;
    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction) { _direction = direction; }
    Vec3 getDirection() const { return _direction; }
    Vec3 getDirectionInWorld() const;
    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }
    // Each angle keeps its cosine beside it.
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

private:
    Vec3 _direction{0, 0, -1};
    float _range = 0;
    // The cosine of 0 is 1, so the pairs agree before a setter runs. Write an angle through its
    // setter, or its cosine goes stale. Neither setter looks at the other angle, so their order is
    // free.
    float _innerAngle = 0, _cosInnerAngle = 1;
    float _outerAngle = 0, _cosOuterAngle = 1;
};

}  // namespace veng
