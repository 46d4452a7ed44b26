#include "engine/network/WebSocketInbox.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketMemory.h"

namespace veng::network {

namespace {

using Clock = std::chrono::steady_clock;

WebSocketInbox::FrameClock s_frameClock = nullptr;

Clock::time_point frameNow() { return s_frameClock ? s_frameClock() : Clock::now(); }

// The drain posted and not yet run, and the frame watch set and not yet run
// (0: none). Settled without the inbox's lock: a queue that drops a drain
// may do so while the inbox posts another.
std::atomic<uint64_t> s_pendingDrain{0};
std::atomic<uint64_t> s_watch{0};

}  // namespace

void WebSocketInbox::setFrameClock(FrameClock clock) { s_frameClock = clock; }

// Never destroyed: a drain still queued in a scheduler that outlives it at
// exit reaches it as it goes.
WebSocketInbox& WebSocketInbox::instance() {
    static auto* inbox = new WebSocketInbox();
    return *inbox;
}

std::pmr::memory_resource& WebSocketInbox::memory() { return webSocketMemory(); }

// A drain dropped with its queue (a scheduler cleared or gone) leaves no
// pending mark behind, so the next event posts a new one.
WebSocketInbox::DrainTicket::~DrainTicket() { instance().settleDrain(id); }

void WebSocketInbox::settleDrain(uint64_t id) { settle(s_pendingDrain, id); }

// Clears the mark unless a later one replaced it.
void WebSocketInbox::settle(std::atomic<uint64_t>& mark, uint64_t id) {
    uint64_t pending = id;
    mark.compare_exchange_strong(pending, 0);
}

// A watch dropped with its director (or run, which set the next) leaves no
// mark but its successor's.
WebSocketInbox::WatchTicket::~WatchTicket() { settle(s_watch, id); }

bool WebSocketInbox::enrol(WebSocketConnection* connection, WebSocket* socket) {
    try {
        std::lock_guard<std::mutex> lock(_mutex);
        Share& share = _shares[connection];
        share.connection = connection;
        share.socket = socket;
    } catch (const std::bad_alloc&) {
        return false;
    }
    followDirector();
    return true;
}

void WebSocketInbox::forget(WebSocketConnection* connection) {
    std::pmr::deque<WebSocketEvent> dropped{&memory()};  // let go after the lock
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _shares.find(connection);
    if (found == _shares.end()) return;
    Share& share = found->second;
    leaveLineLocked(share);
    _waiting -= share.waitingBytes;
    _unsent -= share.unsent;
    dropAssemblyLocked(share);
    if (share.stopped) --_stopped;
    if (_resuming == &share) _resuming = nullptr;
    dropped.swap(share.events);
    _shares.erase(found);
    noteHeldLocked();
    wakeLocked();
}

WebSocketInbox::Share* WebSocketInbox::shareLocked(WebSocketConnection* connection) {
    auto found = _shares.find(connection);
    return found == _shares.end() ? nullptr : &found->second;
}

void WebSocketInbox::postOpen(WebSocketConnection* connection) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(connection);
        if (!share) return;
        queueLocked(*share, WebSocketEvent());
    }
    postDrainUnlessPending();
}

void WebSocketInbox::postError(WebSocketConnection* connection, int error) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(connection);
        if (!share || share->errorPosted || share->closePosted) return;
        share->errorPosted = true;
        share->errorNumber = ++_queued;
        share->error = error;
        if (!share->waiting) lineUpLocked(*share);
    }
    postDrainUnlessPending();
}

void WebSocketInbox::postClose(WebSocketConnection* connection) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(connection);
        if (!share || share->closePosted) return;
        share->closePosted = true;
        share->closeNumber = ++_queued;
        if (!share->waiting) lineUpLocked(*share);
    }
    postDrainUnlessPending();
}

WebSocketInbox::Reading WebSocketInbox::pieceArrived(WebSocketConnection* connection, size_t length) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return Reading::Go;
    share->assembling += length;
    _assembling += length;
    share->lastPiece = Clock::now();
    noteHeldLocked();
    return decideLocked(*share);
}

WebSocketInbox::Reading WebSocketInbox::messageAssembled(WebSocketConnection* connection,
                                                         std::pmr::string bytes, bool binary) {
    Reading reading = Reading::Go;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(connection);
        if (!share) return Reading::Go;
        const size_t length = bytes.size();
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Message;
        event.binary = binary;
        event.bytes = std::move(bytes);
        queueLocked(*share, std::move(event));  // may throw: the account is as it was
        _assembling -= share->assembling;
        share->assembling = 0;
        ++share->waitingMessages;
        share->waitingBytes += length;
        _waiting += length;
        // The turn ends with its message: it now waits, and taking it makes room.
        if (_turn == share) _turn = nullptr;
        noteHeldLocked();
        reading = decideLocked(*share);
    }
    postDrainUnlessPending();
    return reading;
}

void WebSocketInbox::assemblyDropped(WebSocketConnection* connection) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return;
    dropAssemblyLocked(*share);
    noteHeldLocked();
    wakeLocked();
}

void WebSocketInbox::unsentHeld(WebSocketConnection* connection, size_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share || bytes == share->unsent) return;
    const bool taken = bytes < share->unsent;
    if (taken) share->unsentTaken = Clock::now();
    _unsent = _unsent - share->unsent + bytes;
    share->unsent = bytes;
    noteHeldLocked();
    if (taken) wakeLocked();
}

void WebSocketInbox::dropAssemblyLocked(Share& share) {
    _assembling -= share.assembling;
    share.assembling = 0;
    if (_turn == &share) _turn = nullptr;
}

WebSocketInbox::Reading WebSocketInbox::mayResume(WebSocketConnection* connection) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return Reading::Go;
    share->woken = false;
    if (_resuming == share) _resuming = nullptr;
    if (share->stopped && (_turn == share || mayReadLocked(*share))) unstopLocked(*share);
    // The next in line, if there is room for it too.
    wakeLocked();
    return share->stopped ? Reading::Stop : Reading::Go;
}

void WebSocketInbox::ended(WebSocketConnection* connection) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return;
    dropAssemblyLocked(*share);
    if (share->stopped) unstopLocked(*share);
    share->woken = false;
    share->closing = true;  // whatever still comes is not kept
    if (_resuming == share) _resuming = nullptr;
    noteHeldLocked();
    wakeLocked();
}

bool WebSocketInbox::stalled(WebSocketConnection* connection, Clock::time_point now,
                             std::chrono::microseconds& recheckIn) {
    std::lock_guard<std::mutex> lock(_mutex);
    recheckIn = StallPatience;
    Share* share = shareLocked(connection);
    if (!share || share->stopped || share->assembling == 0 || !_full) return false;
    const auto silent = now - std::max(share->lastPiece, _fullSince);
    if (silent >= StallPatience) return true;
    recheckIn = std::chrono::duration_cast<std::chrono::microseconds>(StallPatience - silent);
    return false;
}

void WebSocketInbox::scriptClosed(WebSocketConnection* connection) {
    std::vector<WebSocketEvent> dropped;  // let go after the lock
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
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
    if (!hasEventsLocked(*share)) leaveLineLocked(*share);
    noteHeldLocked();
    wakeLocked();
}

size_t WebSocketInbox::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return heldLocked();
}

size_t WebSocketInbox::waitingMessagesFor(const WebSocket* socket) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& entry : _shares)
        if (entry.second.socket == socket) return entry.second.waitingMessages;
    return 0;
}

void WebSocketInbox::noteHeldLocked() {
    const bool full = heldLocked() >= MaxHeldBytes;
    if (full && !_full) _fullSince = Clock::now();
    _full = full;
}

bool WebSocketInbox::mayReadLocked(const Share& share) const {
    // What it reads now is let go as it comes, and the server's answer to
    // the close must get through.
    if (share.closing) return true;
    // A connection that holds nothing may always read: past the bound it
    // holds no more than the piece it read.
    if (share.waitingMessages == 0 && share.assembling == 0) return true;
    const bool withinOwnBounds =
        share.waitingMessages == 0 || (share.waitingMessages < WebSocket::MaxWaitingMessages &&
                                       share.waitingBytes + share.assembling < WebSocket::MaxWaitingBytes);
    // Its own unsent bytes leave when its peer reads them, not as it reads.
    return withinOwnBounds && heldLocked() - share.unsent < MaxHeldBytes;
}

WebSocketInbox::Reading WebSocketInbox::decideLocked(Share& share) {
    // A stopped connection reads again only when woken (the library may
    // still hand it what it had read).
    if (share.stopped) return Reading::Stop;
    if (_turn == &share || mayReadLocked(share)) return Reading::Go;
    share.stopped = true;
    share.woken = false;
    share.stoppedAt = ++_stops;
    ++_stopped;
    // This stop may leave nothing that could make room, and the turn may be
    // this connection's own.
    wakeLocked();
    if (_turn != &share) return Reading::Stop;
    unstopLocked(share);
    return Reading::Go;
}

void WebSocketInbox::unstopLocked(Share& share) {
    share.stopped = false;
    share.woken = false;
    --_stopped;
    // Its silence counts from here: it was not reading.
    share.lastPiece = Clock::now();
}

void WebSocketInbox::wake(Share& share) {
    share.woken = true;
    share.connection->wake();
}

void WebSocketInbox::wakeLocked() {
    if (_stopped == 0) return;
    Share* nextInLine = nullptr;
    Share* longestStopped = nullptr;
    for (auto& entry : _shares) {
        Share& share = entry.second;
        if (!share.stopped || share.woken) continue;
        if (!longestStopped || share.stoppedAt < longestStopped->stoppedAt) longestStopped = &share;
        if (!mayReadLocked(share)) continue;
        // One that reads whatever the bound holds goes at once.
        if (share.closing || (share.waitingMessages == 0 && share.assembling == 0)) {
            wake(share);
            continue;
        }
        if (!nextInLine || share.stoppedAt < nextInLine->stoppedAt) nextInLine = &share;
    }
    // The others one after the other, the one waiting longest first.
    if (nextInLine && !_resuming) {
        _resuming = nextInLine;
        wake(*nextInLine);
        return;
    }
    // Only taking a complete message makes room; with none waiting and the
    // bound full of messages being assembled, the one stopped longest reads
    // past it.
    if (_turn || _waiting != 0 || heldLocked() < MaxHeldBytes || !longestStopped ||
        !longestStopped->stopped || longestStopped->woken)
        return;
    _turn = longestStopped;
    wake(*longestStopped);
}

uint64_t WebSocketInbox::frontNumber(const Share& share) const {
    if (!share.events.empty()) return share.events.front().number;
    return share.errorNumber ? share.errorNumber : share.closeNumber;
}

void WebSocketInbox::takeFrontLocked(Share& share, WebSocketEvent& event) {
    if (!share.events.empty()) {
        event = std::move(share.events.front());
        share.events.pop_front();
    } else if (share.errorNumber) {
        event.kind = WebSocketEvent::Kind::Error;
        event.error = share.error;
        share.errorNumber = 0;
    } else {
        event.kind = WebSocketEvent::Kind::Close;
        share.closeNumber = 0;
    }
}

void WebSocketInbox::queueLocked(Share& share, WebSocketEvent event) {
    event.number = _queued + 1;
    share.events.push_back(std::move(event));
    ++_queued;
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
    const auto cost = [](const Share& share) -> uint64_t {
        if (share.events.empty()) return 0;
        const WebSocketEvent& first = share.events.front();
        return first.kind == WebSocketEvent::Kind::Message ? first.bytes.size() + kMessageCost : 0;
    };
    Share* next = nullptr;
    uint64_t nextReach = 0;
    for (Share* share = _waitingShares; share; share = share->next) {
        const uint64_t number = frontNumber(*share);
        if (number > last) continue;  // came as the frame ran
        const uint64_t reach = share->given + cost(*share);
        if (!next || reach < nextReach || (reach == nextReach && number < frontNumber(*next))) {
            next = share;
            nextReach = reach;
        }
    }
    if (!next) return nullptr;
    _round = std::max(_round, next->given);
    next->given = nextReach;
    return next;
}

void WebSocketInbox::followDirector() {
    Scheduler* current = Director::getInstance()->getScheduler();
    Scheduler* left = nullptr;
    uint64_t watch = 0;  // the id of the watch to set
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (current != _target) {
            if (current) current->retain();
            left = _target;
            _target = current;
            // A drain waiting in the scheduler left behind holds nothing back.
            s_pendingDrain = 0;
        }
        if (!_shares.empty() && s_watch == 0) s_watch = watch = ++_lastDrain;
    }
    // Released outside the lock: its queued drain may go with it.
    if (left) left->release();
    if (watch) {
        auto ticket = std::make_shared<WatchTicket>(watch);
        Director::getInstance()->runAfterNextDraw([this, ticket] {
            settle(s_watch, ticket->id);
            followDirector();
        });
    }
    postDrainUnlessPending();
}

void WebSocketInbox::postDrainUnlessPending() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_target || !_waitingShares || s_pendingDrain != 0) return;
    const uint64_t id = ++_lastDrain;
    // Without memory for the drain the events wait for the next post or
    // the next frame's look.
    try {
        auto ticket = std::make_shared<DrainTicket>(id);
        std::function<void()> drain = [this, ticket] {
            // Events queued from here on post the next frame's drain.
            settleDrain(ticket->id);
            this->drain();
        };
        s_pendingDrain = id;
        // Under the lock: the target stays retained while it is posted to.
        _target->performFunctionInEngineThread(std::move(drain));
    } catch (const std::bad_alloc&) {
        settleDrain(id);
    }
}

void WebSocketInbox::drain() {
    followDirector();
    const auto start = frameNow();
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
            if (!first && (delivered >= FrameShareBytes || frameNow() - start >= FrameShareTime)) break;
            Share* share = nextInTurnLocked(last);
            if (!share) break;
            socket = share->socket;
            takeFrontLocked(*share, event);
            if (!hasEventsLocked(*share)) leaveLineLocked(*share);
            if (event.kind == WebSocketEvent::Kind::Message) {
                --share->waitingMessages;
                share->waitingBytes -= event.bytes.size();
                _waiting -= event.bytes.size();
                noteHeldLocked();
                wakeLocked();
            }
        }
        first = false;
        delivered += event.bytes.size();
        // May delete this socket or others: their events left the queue,
        // and the message's bytes live in `event` until the call returns.
        socket->dispatch(event);
    }
    postDrainUnlessPending();
}

}  // namespace veng::network
