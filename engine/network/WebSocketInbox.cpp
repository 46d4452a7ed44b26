#include "engine/network/WebSocketInbox.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketMemory.h"

namespace veng::network {

// Never destroyed: a drain still queued in a scheduler that outlives it at
// exit reaches it as it goes.
WebSocketInbox& WebSocketInbox::instance() {
    static auto* inbox = new WebSocketInbox();
    return *inbox;
}

std::pmr::memory_resource& WebSocketInbox::memory() { return webSocketMemory(); }

// A drain dropped with its queue (a scheduler cleared or gone) leaves no
// pending mark behind, so the next event posts a new one.
WebSocketInbox::DrainTicket::~DrainTicket() { instance().settleDrain(scheduler, id); }

void WebSocketInbox::settleDrain(Scheduler* scheduler, uint64_t id) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto pending = _pendingDrains.find(scheduler);
    // The mark stays, cleared: a service thread that posts the next drain
    // then allocates nothing that the main thread would let go.
    if (pending != _pendingDrains.end() && pending->second == id) pending->second = 0;
}

void WebSocketInbox::enrol(WebSocket* socket, Scheduler* scheduler) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share& share = _shares[socket];
    share.socket = socket;
    share.scheduler = scheduler;
    _pendingDrains.try_emplace(scheduler, 0);
}

void WebSocketInbox::forget(WebSocket* socket) {
    std::pmr::deque<WebSocketEvent> dropped{&memory()};  // let go after the lock
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _shares.find(socket);
    if (found == _shares.end()) return;
    Share& share = found->second;
    leaveLineLocked(share);
    _waiting -= share.waitingBytes;
    _assembling -= share.assembling;
    if (share.stopped) --_stopped;
    if (_allowance == &share) _allowance = nullptr;
    dropped.swap(share.events);
    _shares.erase(found);
    wakeLocked();
}

WebSocketInbox::Share* WebSocketInbox::shareLocked(WebSocket* socket) {
    auto found = _shares.find(socket);
    return found == _shares.end() ? nullptr : &found->second;
}

void WebSocketInbox::post(WebSocket* socket, WebSocketEvent event) {
    Scheduler* scheduler = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(socket);
        if (!share) return;
        scheduler = share->scheduler;
        queueLocked(*share, std::move(event));
    }
    postDrainUnlessPending(scheduler);
}

WebSocketInbox::Reading WebSocketInbox::pieceArrived(WebSocket* socket, size_t length) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(socket);
    if (!share) return Reading::Go;
    share->assembling += length;
    _assembling += length;
    return decideLocked(*share);
}

WebSocketInbox::Reading WebSocketInbox::messageAssembled(WebSocket* socket, std::pmr::string bytes,
                                                          bool binary) {
    Scheduler* scheduler = nullptr;
    Reading reading = Reading::Go;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(socket);
        if (!share) return Reading::Go;
        scheduler = share->scheduler;
        const size_t length = bytes.size();
        _assembling -= share->assembling;
        share->assembling = 0;
        ++share->waitingMessages;
        share->waitingBytes += length;
        _waiting += length;
        // The turn ends with its message: it now waits, and taking it makes room.
        if (_allowance == share) _allowance = nullptr;
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Message;
        event.binary = binary;
        event.bytes = std::move(bytes);
        queueLocked(*share, std::move(event));
        reading = decideLocked(*share);
    }
    postDrainUnlessPending(scheduler);
    return reading;
}

void WebSocketInbox::assemblyDropped(WebSocket* socket) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(socket);
    if (!share) return;
    _assembling -= share->assembling;
    share->assembling = 0;
    if (_allowance == share) _allowance = nullptr;
    wakeLocked();
}

WebSocketInbox::Reading WebSocketInbox::mayResume(WebSocket* socket) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(socket);
    if (!share) return Reading::Go;
    share->woken = false;
    if (share->stopped && (_allowance == share || mayReadLocked(*share))) {
        share->stopped = false;
        --_stopped;
    }
    if (share->stopped) return Reading::Stop;
    return _allowance == share ? Reading::GoOnAllowance : Reading::Go;
}

void WebSocketInbox::allowanceStalled(WebSocket* socket) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(socket);
    if (!share || _allowance != share) return;
    // It reads on while its peer is silent; its next piece is weighed as
    // any other socket's.
    _allowance = nullptr;
    wakeLocked();
}

void WebSocketInbox::scriptClosed(WebSocket* socket) {
    std::vector<WebSocketEvent> dropped;  // let go after the lock
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(socket);
    if (!share) return;
    share->closing = true;
    std::pmr::deque<WebSocketEvent> kept{&memory()};
    for (WebSocketEvent& event : share->events) {
        if (event.kind == WebSocketEvent::Kind::Message)
            dropped.push_back(std::move(event));
        else
            kept.push_back(std::move(event));
    }
    share->events.swap(kept);
    _waiting -= share->waitingBytes;
    share->waitingBytes = 0;
    share->waitingMessages = 0;
    if (share->events.empty()) leaveLineLocked(*share);
    wakeLocked();
}

size_t WebSocketInbox::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return heldLocked();
}

bool WebSocketInbox::mayReadLocked(const Share& share) const {
    // What it reads now is let go as it comes, and the server's answer to
    // the close must get through.
    if (share.closing) return true;
    // A socket that holds nothing may always read: a quiet socket's small
    // message gets through as it comes, whatever the floods hold, and past
    // the bound it holds no more than the piece it read.
    if (share.waitingMessages == 0 && share.assembling == 0) return true;
    const bool withinOwnBounds =
        share.waitingMessages == 0 || (share.waitingMessages < WebSocket::MaxWaitingMessages &&
                                       share.waitingBytes + share.assembling < WebSocket::MaxWaitingBytes);
    return withinOwnBounds && heldLocked() < MaxHeldBytes;
}

WebSocketInbox::Reading WebSocketInbox::decideLocked(Share& share) {
    // A stopped socket reads again only when woken (the library may still
    // hand it what it had read).
    if (share.stopped) return Reading::Stop;
    if (_allowance == &share) return Reading::GoOnAllowance;
    if (mayReadLocked(share)) return Reading::Go;
    share.stopped = true;
    share.woken = false;
    share.stoppedAt = ++_stops;
    ++_stopped;
    // This stop may leave nothing that could make room, and the turn may be
    // this socket's own.
    wakeLocked();
    if (_allowance != &share) return Reading::Stop;
    share.stopped = false;
    share.woken = false;
    --_stopped;
    return Reading::GoOnAllowance;
}

void WebSocketInbox::wakeLocked() {
    if (_stopped == 0) return;
    Share* longestStopped = nullptr;
    for (auto& [socket, share] : _shares) {
        if (!share.stopped || share.woken) continue;
        if (mayReadLocked(share)) {
            share.woken = true;
            socket->wakeServiceLoop();
        } else if (!longestStopped || share.stoppedAt < longestStopped->stoppedAt) {
            longestStopped = &share;
        }
    }
    // Only taking a complete message makes room; with none waiting and the
    // bound full of messages being assembled, a stopped socket reads one
    // message past it.
    if (_allowance || _waiting != 0 || heldLocked() < MaxHeldBytes || !longestStopped) return;
    _allowance = longestStopped;
    longestStopped->woken = true;
    longestStopped->socket->wakeServiceLoop();
}

void WebSocketInbox::queueLocked(Share& share, WebSocketEvent event) {
    event.number = ++_queued;
    share.events.push_back(std::move(event));
    if (!share.waiting) lineUpLocked(share);
}

void WebSocketInbox::lineUpLocked(Share& share) {
    share.waiting = true;
    share.given = std::max(share.given, _round);
    share.previous = nullptr;
    share.next = _waitingShares;
    if (_waitingShares) _waitingShares->previous = &share;
    _waitingShares = &share;
}

void WebSocketInbox::leaveLineLocked(Share& share) {
    if (!share.waiting) return;
    (share.previous ? share.previous->next : _waitingShares) = share.next;
    if (share.next) share.next->previous = share.previous;
    share.previous = share.next = nullptr;
    share.waiting = false;
}

WebSocketInbox::Share* WebSocketInbox::nextInTurnLocked(uint64_t last) {
    // A message costs its bytes and a little for itself, so a flood of tiny
    // messages takes its turns as well; other events cost nothing.
    constexpr uint64_t kMessageCost = 64;
    const auto cost = [](const WebSocketEvent& event) {
        return event.kind == WebSocketEvent::Kind::Message ? event.bytes.size() + kMessageCost : 0;
    };
    Share* next = nullptr;
    uint64_t nextReach = 0;
    for (Share* share = _waitingShares; share; share = share->next) {
        const WebSocketEvent& first = share->events.front();
        if (first.number > last) continue;  // came as the frame ran
        const uint64_t reach = share->given + cost(first);
        if (!next || reach < nextReach ||
            (reach == nextReach && first.number < next->events.front().number)) {
            next = share;
            nextReach = reach;
        }
    }
    if (!next) return nullptr;
    _round = std::max(_round, next->given);
    next->given = nextReach;
    return next;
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
        WebSocketEvent event;
        WebSocket* socket = nullptr;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!first &&
                (delivered >= FrameShareBytes || std::chrono::steady_clock::now() - start >= FrameShareTime))
                break;
            Share* share = nextInTurnLocked(last);
            if (!share) break;
            socket = share->socket;
            event = std::move(share->events.front());
            share->events.pop_front();
            if (share->events.empty()) leaveLineLocked(*share);
            if (event.kind == WebSocketEvent::Kind::Message) {
                --share->waitingMessages;
                share->waitingBytes -= event.bytes.size();
                _waiting -= event.bytes.size();
                wakeLocked();
            }
        }
        first = false;
        delivered += event.bytes.size();
        // May delete this socket or others: their events left the queue,
        // and the message's bytes live in `event` until the call returns.
        socket->dispatch(event);
    }
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        more = _waitingShares != nullptr;
    }
    if (more) postDrainUnlessPending(scheduler);
}

}  // namespace veng::network
