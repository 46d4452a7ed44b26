/*
 * Queues raw command pointers and runs them on render, lowest global Z first. addCommand counts
 * each entry on the command; render swaps the queue into the running list, sorts it and empties
 * each slot before the command executes. A command's destructor calls forget, which purges both
 * lists, so neither is left with a dangling pointer.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>

#include "engine/renderer/RenderCommand.h"

namespace veng {

RenderCommand::~RenderCommand() {
    if (_queuedIn) _queuedIn->forget(this);
}

Renderer::~Renderer() {
    clear();
    for (RenderCommand* command : _running)
        if (command) unqueue(command);
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) return;
    // A command lives in one renderer's queue at a time.
    if (command->_queuedIn && command->_queuedIn != this) command->_queuedIn->forget(command);
    command->_queuedIn = this;
    ++command->_queuedCount;
    _queue.push_back(command);
}

void Renderer::render() {
    if (!_running.empty()) return;  // a command asked for a render inside the render
    _running.swap(_queue);
    std::stable_sort(_running.begin(), _running.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    });
    for (size_t i = 0; i < _running.size(); ++i) {
        RenderCommand* command = _running[i];
        if (!command) continue;
        _running[i] = nullptr;
        // A command queued twice drops from 2 to 1 here and still names this renderer, so if it
        // dies in execute its destructor can null the second slot.
        unqueue(command);
        // The command may destroy its owner, and with it itself.
        command->execute();
    }
    _running.clear();
}

void Renderer::clear() {
    for (RenderCommand* command : _queue) unqueue(command);
    _queue.clear();
}

void Renderer::unqueue(RenderCommand* command) {
    if (--command->_queuedCount <= 0) {
        command->_queuedCount = 0;
        command->_queuedIn = nullptr;
    }
}

void Renderer::forget(RenderCommand* command) {
    // Nulled rather than erased, because render may be walking this list by index.
    std::replace(_running.begin(), _running.end(), command, static_cast<RenderCommand*>(nullptr));
    _queue.erase(std::remove(_queue.begin(), _queue.end(), command), _queue.end());
    command->_queuedIn = nullptr;
    command->_queuedCount = 0;
}

}  // namespace veng
