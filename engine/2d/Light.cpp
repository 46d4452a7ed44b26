/*
 * Creates the four kinds of light and turns directions into world space. Each create function
 * fills its light through the setters, inside createInitialized. DirectionLight and SpotLight
 * share inWorld, which works the world direction out afresh at each call from the node's current
 * transform.
 */
#include "engine/2d/Light.h"

#include <cmath>

#include "engine/base/Creation.h"

namespace veng {

namespace {

// The rotating part of the node's world transform applied to a direction.
Vec3 inWorld(const Node& node, const Vec3& direction) {
    const Mat4 m = node.getNodeToWorldTransform();
    // The matrix is stored by columns, so m[0], m[1] and m[2] are where the x axis goes. Elements
    // 12 to 14, the translation, are left out: moving a light does not change its direction. Scale
    // does come through: at a uniform scale of 2, (0, 0, -1) becomes (0, 0, -2).
    return Vec3(m.m[0] * direction.x + m.m[4] * direction.y + m.m[8] * direction.z,
                m.m[1] * direction.x + m.m[5] * direction.y + m.m[9] * direction.z,
                m.m[2] * direction.x + m.m[6] * direction.y + m.m[10] * direction.z);
}

}  // namespace

AmbientLight* AmbientLight::create(const Color3B& color) {
    return createInitialized<AmbientLight>([&](AmbientLight* light) {
        light->setColor(color);
        return true;
    });
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    return createInitialized<DirectionLight>([&](DirectionLight* light) {
        light->setDirection(direction);
        light->setColor(color);
        return true;
    });
}

Vec3 DirectionLight::getDirectionInWorld() const { return inWorld(*this, _direction); }

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    return createInitialized<PointLight>([&](PointLight* light) {
        light->setPosition3D(position);
        light->setColor(color);
        light->setRange(range);
        return true;
    });
}

SpotLight* SpotLight::create(const Vec3& position, const Vec3& direction, const Color3B& color,
                             float innerAngle, float outerAngle, float range) {
    return createInitialized<SpotLight>([&](SpotLight* light) {
        light->setPosition3D(position);
        light->setDirection(direction);
        light->setColor(color);
        light->setInnerAngle(innerAngle);
        light->setOuterAngle(outerAngle);
        light->setRange(range);
        return true;
    });
}

Vec3 SpotLight::getDirectionInWorld() const { return inWorld(*this, _direction); }

void SpotLight::setInnerAngle(float angle) {
    _innerAngle = angle;
    // An angle of about 1.0472 radians stores a cosine of 0.5.
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

}  // namespace veng
