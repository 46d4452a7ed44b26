// A scene-graph node whose drawing is a Lua function: each frame it is drawn
// it queues one custom render command, and when the renderer runs that
// command the node's draw handler (HANDLER_GL_DRAW, filed in
// ScriptHandlerMgr) is called with the node's model-view transform and the
// draw flags. The handler draws with the "gl" table at the node's place in
// the global Z order.
#pragma once

#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "script/HandlerKinds.h"

class GLNode : public veng::Node {
public:
    GLNode() = default;
    ~GLNode() override = default;

    // Re-arms the command with this draw's transform and flags and queues it
    // on the renderer (nothing is queued without one).
    void draw(veng::Renderer* renderer, const veng::Mat4& transform, uint32_t flags) override;

private:
    // The command's target: calls the draw handler found now (not when the
    // command was queued) with a fresh table of the 16 transform elements,
    // column-major, and the flags. Its results are ignored, its errors
    // swallowed by the script host.
    void callDrawHandler(const veng::Mat4& transform, uint32_t flags);

    veng::CustomCommand _command;
};
