// A frame animation, as far as an Animate action needs it: how long one run
// lasts and how often it runs. The frames themselves are not kept yet; each
// added frame counts only by its length in delay units.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class Animation : public Ref {
public:
    Animation() = default;
    static Animation* create();

    // Counts a frame of `delayUnits` units toward the animation's length.
    void addFrameDelayUnits(float delayUnits) { _totalDelayUnits += delayUnits; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setLoops(unsigned int loops) { _loops = loops; }
    unsigned int getLoops() const { return _loops; }
    // Seconds of one run.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }

private:
    float _totalDelayUnits = 0;
    float _delayPerUnit = 0;
    unsigned int _loops = 1;
};

}  // namespace veng
