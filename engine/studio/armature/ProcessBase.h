// The common base of the armature's animation player and its per-bone
// tweens: something that plays frames over time.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class ProcessBase : public Ref {
public:
    ProcessBase() = default;
};

}  // namespace veng
