// A named frame range of a studio timeline animation.
#pragma once

#include <string>
#include <utility>

namespace veng {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;

    AnimationInfo() = default;
    AnimationInfo(std::string otherName, int otherStartIndex, int otherEndIndex)
        : name(std::move(otherName)), startIndex(otherStartIndex), endIndex(otherEndIndex) {}
};

}  // namespace veng
