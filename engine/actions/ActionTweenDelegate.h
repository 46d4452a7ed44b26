// What an ActionTween drives: an object that keeps values under keys and
// hears each step's value for one of them.
#pragma once

#include <string>

namespace veng {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

}  // namespace veng
