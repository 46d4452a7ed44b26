// A timeline of the studio's timeline animation: the keyframes of one
// property of one node. The least the keyframes need: an object they can
// name as their owner.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class Timeline : public Ref {
public:
    static Timeline* create() {
        auto* timeline = new Timeline();
        timeline->autorelease();
        return timeline;
    }
};

}  // namespace veng
