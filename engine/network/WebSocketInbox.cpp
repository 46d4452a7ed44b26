#include "engine/network/WebSocketInbox.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/base/Scheduler.h"
#include "engine/network/WebSocket.h"

namespace veng::network {

// Never destroyed: a drain still queued in a scheduler that outlives it at
// exit reaches it as it goes.
WebSocketInbox& WebSocketInbox::instance() {
    static auto* inbox = new WebSocketInbox();
    return *inbox;
}

// A drain dropped with its queue (a scheduler cleared or gone) leaves no
// pending mark behind, so the next event posts a new one.
WebSocketInbox::DrainTicket::~DrainTicket() { instance().settleDrain(scheduler, id); }

void WebSocketInbox::settleDrain(Scheduler* scheduler, uint64_t id) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto pending = _pendingDrains.find(scheduler);
    if (pending != _pendingDrains.end() && pending->second == id) _pendingDrains.erase(pending);
}

void WebSocketInbox::post(WebSocket* socket, Scheduler* scheduler, std::function<void()> event) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back({socket, std::move(event), 0, ++_queued});
    }
    postDrainUnlessPending(scheduler);
}

bool WebSocketInbox::pieceArrived(WebSocket* socket, size_t length, size_t rest) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share& share = _shares[socket];
    const bool frameStarts = share.frameLeft == 0;
    share.frameLeft = rest;
    share.assembling += length;
    _assembling += length;
    const size_t kept = std::min(length, share.promised);
    share.promised -= kept;
    _promised -= kept;
    if (rest == 0) {
        // The frame ended short of what it announced: its promise is void.
        _promised -= share.promised;
        share.promised = 0;
    }
    if (share.stopped) {
        share.needs = rest;
    } else if (frameStarts && !admitLocked(share, rest, false)) {
        share.stopped = true;
        share.needs = rest;
    }
    return !share.stopped;
}

bool WebSocketInbox::messageAssembled(WebSocket* socket, Scheduler* scheduler, size_t length,
                                      std::function<void()> event) {
    bool readOn = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share& share = _shares[socket];
        const size_t assembled = std::min(length, share.assembling);
        share.assembling -= assembled;
        _assembling -= assembled;
        _waiting += length;
        _events.push_back({socket, std::move(event), length, ++_queued});
        if (!share.stopped && !admitLocked(share, 0, false)) share.stopped = true;
        readOn = !share.stopped;
    }
    postDrainUnlessPending(scheduler);
    return readOn;
}

void WebSocketInbox::assemblyDropped(WebSocket* socket) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _shares.find(socket);
    if (found == _shares.end()) return;
    Share& share = found->second;
    _assembling -= share.assembling;
    _promised -= share.promised;
    share = Share();
    wakeWhenRoomLocked();
}

bool WebSocketInbox::mayResume(WebSocket* socket) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _shares.find(socket);
    if (found == _shares.end()) return true;
    Share& share = found->second;
    share.woken = false;
    if (share.stopped && admitLocked(share, share.needs, true)) {
        share.stopped = false;
        share.needs = 0;
    }
    return !share.stopped;
}

void WebSocketInbox::forget(WebSocket* socket) {
    std::deque<Event> dropped;  // destroyed after the lock: they hold the messages
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _events.begin(); it != _events.end();) {
        if (it->socket == socket) {
            _waiting -= it->bytes;
            dropped.push_back(std::move(*it));
            it = _events.erase(it);
        } else {
            ++it;
        }
    }
    auto found = _shares.find(socket);
    if (found != _shares.end()) {
        _assembling -= found->second.assembling;
        _promised -= found->second.promised;
        _shares.erase(found);
    }
    wakeWhenRoomLocked();
}

size_t WebSocketInbox::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waiting + _assembling;
}

bool WebSocketInbox::admitLocked(Share& share, size_t needs, bool resuming) {
    const size_t held = _waiting + _assembling + _promised;
    // Nothing is on its way to the main thread, so nothing would wake a
    // socket that stopped now: this one goes on.
    const bool nothingComing = _waiting == 0 && _promised == 0;
    const bool room = resuming ? held <= MaxHeldBytes / 2 && needs <= MaxHeldBytes - held
                               : held <= MaxHeldBytes && needs <= MaxHeldBytes - held;
    if (!nothingComing && !room) return false;
    share.promised += needs;
    _promised += needs;
    return true;
}

void WebSocketInbox::wakeWhenRoomLocked() {
    const size_t held = _waiting + _assembling + _promised;
    if (held > MaxHeldBytes / 2 && (_waiting != 0 || _promised != 0)) return;
    for (auto& [socket, share] : _shares) {
        if (!share.stopped || share.woken) continue;
        share.woken = true;
        socket->wakeServiceLoop();
    }
}

void WebSocketInbox::postDrainUnlessPending(Scheduler* scheduler) {
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        uint64_t& pending = _pendingDrains[scheduler];
        if (pending != 0) return;
        pending = id = ++_lastDrain;
    }
    auto ticket = std::make_shared<DrainTicket>(scheduler, id);
    scheduler->performFunctionInEngineThread([this, scheduler, ticket] {
        // Events queued from here on post the next frame's drain.
        settleDrain(scheduler, ticket->id);
        drain(scheduler);
    });
}

void WebSocketInbox::drain(Scheduler* scheduler) {
    const auto start = std::chrono::steady_clock::now();
    size_t delivered = 0;
    bool first = true;
    uint64_t last = 0;  // the last event queued as the frame began
    {
        std::lock_guard<std::mutex> lock(_mutex);
        last = _queued;
    }
    for (;;) {
        Event event;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_events.empty()) return;
            if (_events.front().number > last) break;
            if (!first &&
                (delivered >= FrameShareBytes || std::chrono::steady_clock::now() - start >= FrameShareTime))
                break;
            event = std::move(_events.front());
            _events.pop_front();
            _waiting -= event.bytes;
            if (event.bytes) wakeWhenRoomLocked();
        }
        first = false;
        delivered += event.bytes;
        // May delete this socket or others: their events left the queue.
        event.run();
    }
    postDrainUnlessPending(scheduler);
}

}  // namespace veng::network
