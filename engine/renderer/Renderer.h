// Collects the render commands that nodes queue while the scene is visited
// and runs them afterwards (Director::drawScene), ordered by global Z: lower
// first, equal orders in the order they were queued.
//
// A command destroyed while queued is dropped from the queue. A command
// queued while the queue runs (a draw handler that visits nodes) waits for
// the next render.
#pragma once

#include <cstddef>
#include <vector>

namespace veng {

class RenderCommand;

class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Null commands are ignored.
    void addCommand(RenderCommand* command);
    void render();
    // Drops every queued command unrun.
    void clear();

    size_t queuedCount() const { return _queue.size(); }

private:
    friend class RenderCommand;
    // Called by a queued command that is being destroyed.
    void forget(RenderCommand* command);
    void unqueue(RenderCommand* command);

    std::vector<RenderCommand*> _queue;
    // The commands of the render in progress; slots of commands that died
    // meanwhile are null.
    std::vector<RenderCommand*> _running;
};

}  // namespace veng
