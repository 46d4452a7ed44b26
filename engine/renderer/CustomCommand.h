// A render command that calls a stored function when the renderer runs it.
#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace veng {

class CustomCommand : public RenderCommand {
public:
    // Re-arms the command for this frame at the given global Z.
    void init(float globalZOrder) { setGlobalOrder(globalZOrder); }
    void execute() override {
        if (func) func();
    }

    std::function<void()> func;
};

}  // namespace veng
