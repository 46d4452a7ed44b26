// One unit of drawing that nodes queue on the renderer while the scene is
// visited; the renderer runs the queue afterwards, ordered by global Z.
//
// A command is owned by whoever queued it (usually a node member) and may
// die while queued: its destructor takes it off the renderer's queue, so the
// renderer never runs a destroyed command.
#pragma once

namespace veng {

class Renderer;

class RenderCommand {
public:
    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = delete;
    RenderCommand& operator=(const RenderCommand&) = delete;
    virtual ~RenderCommand();

    float getGlobalOrder() const { return _globalOrder; }
    virtual void execute() = 0;

protected:
    void setGlobalOrder(float globalOrder) { _globalOrder = globalOrder; }

private:
    friend class Renderer;

    float _globalOrder = 0;
    // The renderer that holds this command and how many times (a node drawn
    // twice in a frame queues its command twice); null and 0 when not queued.
    Renderer* _queuedIn = nullptr;
    int _queuedCount = 0;
};

}  // namespace veng
