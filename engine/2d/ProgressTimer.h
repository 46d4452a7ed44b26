// A node that shows its sprite partly, by a percentage, as a radial sweep or
// a bar. The stand-in keeps the state; it draws nothing.
#pragma once

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/RefPtr.h"

namespace veng {

class ProgressTimer : public Node {
public:
    enum class Type : int { RADIAL = 0, BAR = 1 };

    // A null sprite gives a progress timer without one.
    static ProgressTimer* create(Sprite* sp);

    ProgressTimer() = default;
    // Takes the sprite (retained) and resets the state to a radial sweep at
    // 0 percent, midpoint in the middle, bar change rate (1, 1), not reversed.
    bool initWithSprite(Sprite* sp);

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Type getType() const { return _type; }
    void setType(Type type) { _type = type; }
    float getPercentage() const { return _percentage; }
    // Held within 0-100, whatever sets it: a script, or an action under an
    // ease whose curve goes past its ends.
    void setPercentage(float percentage);
    Vec2 getMidpoint() const { return _midpoint; }
    void setMidpoint(const Vec2& point) { _midpoint = point; }
    Vec2 getBarChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const Vec2& barChangeRate) { _barChangeRate = barChangeRate; }
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool value) { _reverseDirection = value; }
    // The older name of setReverseDirection.
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }

private:
    RefPtr<Sprite> _sprite;
    Type _type = Type::RADIAL;
    float _percentage = 0.0f;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.0f, 1.0f};
    bool _reverseDirection = false;
};

}  // namespace veng
