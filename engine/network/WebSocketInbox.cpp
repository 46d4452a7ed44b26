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

// The longest message, its header with the mask key, and its slot in a
// queue (a block of a deque's at most).
static_assert(WebSocketInbox::BurstBytes >= WebSocket::MaxMessageSize + 14 + 520);

namespace {

using Clock = std::chrono::steady_clock;

WebSocketInbox::FrameClock s_frameClock = nullptr;

Clock::time_point frameNow() { return s_frameClock ? s_frameClock() : Clock::now(); }

// What a share's first event costs in the round: a message its bytes and a
// little for itself, so a flood of tiny messages takes its turns as well;
// other events nothing.
uint64_t turnCost(const std::pmr::deque<WebSocketEvent>& events) {
    constexpr uint64_t kMessageCost = 64;
    if (events.empty()) return 0;
    const WebSocketEvent& first = events.front();
    return first.kind == WebSocketEvent::Kind::Message ? first.bytes.size() + kMessageCost : 0;
}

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

size_t WebSocketInbox::messageCost(const WebSocketBytes& bytes) {
    // A connection's queue keeps its events in blocks of the memory.
    static const size_t slot = dequeSlotCost(sizeof(WebSocketEvent), webSocketBlockSize);
    return bytes.cost() + slot;
}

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
    _waiting.leave(share);
    _heldBytes -= share.waitingBytes;
    _waitingCost -= share.waitingCost;
    _unsent -= share.unsent;
    _unsentFull.note(_unsent >= MaxUnsentBytes, Clock::now());
    dropAssemblyLocked(share);
    if (share.stopped) unstopLocked(share);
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
        // An error comes before the close while that waits (its mark is
        // taken after the error's), never after it.
        if (!share || share->errorPosted || (share->closePosted && share->closeNumber == 0)) return;
        share->errorPosted = true;
        share->errorNumber = ++_queued;
        share->error = error;
        if (share->in == Share::In::None) lineUpLocked(*share);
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
        if (share->in == Share::In::None) lineUpLocked(*share);
    }
    postDrainUnlessPending();
}

WebSocketInbox::Reading WebSocketInbox::messageBegins(WebSocketConnection* connection, uint64_t length) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    // One past the longest is refused as its first piece comes.
    if (!share || share->closing || _turn == share || length > WebSocket::MaxMessageSize) return Reading::Go;
    if (share->stopped) return Reading::Stop;
    // Messages begin within the room not yet held or reserved, so the bound
    // fills with messages that end and can be taken, not with parts of many.
    const size_t room = webSocketBlockSize(static_cast<size_t>(length));
    if (mayBeginLocked(room)) {
        reserveLocked(*share, room);
        return Reading::Go;
    }
    share->beginning = room;
    share->frameRest = length;
    share->finalFrame = true;
    return stopLocked(*share);
}

uint64_t WebSocketInbox::messageRest(const Share& share) {
    if (share.finalFrame) return share.frameRest;
    return WebSocket::MaxMessageSize - std::min(share.assemblingBytes, WebSocket::MaxMessageSize);
}

void WebSocketInbox::reserveLocked(Share& share, size_t room) {
    _reservedRest -= reservedRest(share);
    share.reserved = room;
    _reservedRest += reservedRest(share);
    // Its peer owes progress from the message's beginning, whatever it sent
    // of the one before.
    share.sentAt = fullTimeLocked();
    share.broughtSince = 0;
}

void WebSocketInbox::endReservationLocked(Share& share) {
    _reservedRest -= reservedRest(share);
    share.reserved = 0;
}

WebSocketInbox::Reading WebSocketInbox::pieceArrived(WebSocketConnection* connection, size_t length,
                                                     uint64_t frameRest, bool finalFrame, size_t cost) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return Reading::Go;
    // The patience for a message counts from its first piece.
    if (share->assemblingCost == 0) {
        share->sentAt = fullTimeLocked();
        share->broughtSince = 0;
    }
    share->broughtSince += length;
    if (share->broughtSince >= ProgressBytes) {
        share->sentAt = fullTimeLocked();
        share->broughtSince = 0;
    }
    share->assemblingBytes += length;
    share->frameRest = frameRest;
    share->finalFrame = finalFrame;
    _heldBytes += length;
    _reservedRest -= reservedRest(*share);
    _assemblingCost += cost - share->assemblingCost;
    share->assemblingCost = cost;
    _reservedRest += reservedRest(*share);
    noteHeldLocked();
    return decideLocked(*share);
}

WebSocketInbox::Reading WebSocketInbox::messageAssembled(WebSocketConnection* connection,
                                                         WebSocketBytes bytes, bool binary) {
    Reading reading = Reading::Go;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Share* share = shareLocked(connection);
        if (!share) return Reading::Go;
        const size_t length = bytes.size();
        const size_t cost = messageCost(bytes);
        WebSocketEvent event;
        event.kind = WebSocketEvent::Kind::Message;
        event.binary = binary;
        event.bytes = std::move(bytes);
        queueLocked(*share, std::move(event));  // may throw: the account is as it was
        // Its bytes were counted as they arrived.
        const bool reserved = share->reserved != 0;
        endReservationLocked(*share);
        _heldBytes -= share->assemblingBytes;
        _assemblingCost -= share->assemblingCost;
        share->assemblingBytes = share->assemblingCost = 0;
        share->frameRest = 0;
        share->finalFrame = false;
        ++share->waitingMessages;
        share->waitingBytes += length;
        share->waitingCost += cost;
        _heldBytes += length;
        _waitingCost += cost;
        // The turn ends with its message: it now waits, and taking it makes room.
        if (_turn == share) _turn = nullptr;
        noteHeldLocked();
        reading = decideLocked(*share);
        // What it reserved and did not take is room for the next to begin.
        if (reserved) wakeLocked();
    }
    postDrainUnlessPending();
    return reading;
}

void WebSocketInbox::assemblyDropped(WebSocketConnection* connection) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return;
    dropAssemblyLocked(*share);
    reconsiderLocked(*share);
    noteHeldLocked();
    wakeLocked();
}

bool WebSocketInbox::sendQueued(WebSocketConnection* connection, size_t holding, size_t cost) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return false;
    // Judged on what it holds now, not on what the loop told at its last
    // turn: one that holds none, or within its share with this message, is
    // never refused for what the others hold; past the bound, one past its
    // share is refused once its peer falls behind, or past the most it may
    // hold.
    unsentHeldLocked(*share, holding);
    if (holding != 0 && holding + cost > UnsentShare && _unsent >= MaxUnsentBytes &&
        (holding + cost > BurstBytes || fallsBehind(*share, holding)))
        return false;
    unsentHeldLocked(*share, holding + cost);
    // Its peer's holding back counts from when it came past its share: asked
    // only of a connection that does, so the sends of others cost nothing
    // more.
    if (share->unsent > UnsentShare && share->heldBackAtShare == Clock::duration::max()) {
        const HeldBack heldBack = connection->heldBack();
        share->heldBackAtShare = heldBack.inAll;
        share->takenAtShare = heldBack.taken;
    }
    return true;
}

bool WebSocketInbox::fallsBehind(Share& share, size_t holding) {
    if (holding <= UnsentShare) return false;
    const HeldBack heldBack = share.connection->heldBack();
    // Past its share since before this send: counted from then (or from
    // now, when it came there as the loop framed).
    if (share.heldBackAtShare == Clock::duration::max()) {
        share.heldBackAtShare = heldBack.inAll;
        share.takenAtShare = heldBack.taken;
    }
    // Since then: what it took, and how long it held the socket back.
    const uint64_t taken = heldBack.taken - std::min(heldBack.taken, share.takenAtShare);
    const Clock::duration heldBackSince = heldBack.inAll - share.heldBackAtShare;
    // A peer that never took more than its kernel's first filling is known
    // to have stopped sooner than one that has taken: a busy machine may
    // hold that one back a moment as a burst begins.
    const bool stopped =
        heldBack.untaken >= (heldBack.taken <= WebSocketTaking::LargestStep ? StoppedPeerTime : SlowPeerTime);
    // A share for each SlowPeerTime held back past the ramp.
    const double slowTimes = (heldBackSince - RampTime) / std::chrono::duration<double>(SlowPeerTime);
    const bool slow = slowTimes > 0 && static_cast<double>(taken) < slowTimes * UnsentShare;
    return stopped || slow;
}

void WebSocketInbox::unsentHeld(WebSocketConnection* connection, size_t bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (Share* share = shareLocked(connection)) unsentHeldLocked(*share, bytes);
}

void WebSocketInbox::unsentHeldLocked(Share& share, size_t bytes) {
    if (bytes == share.unsent) return;
    const Clock::time_point now = Clock::now();
    const bool first = share.unsent == 0;
    _unsent += bytes - share.unsent;
    share.unsent = bytes;
    if (bytes <= UnsentShare) share.heldBackAtShare = Clock::duration::max();
    _unsentFull.note(_unsent >= MaxUnsentBytes, now);
    if (!first) return;
    // Its peer owes from now, from what the connection tells it has taken
    // next, and the loop is to watch.
    share.taking.restart();
    share.takingAt = _unsentFull.at(now);
    share.connection->wake();
}

void WebSocketInbox::peerTook(WebSocketConnection* connection, uint64_t taken) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (Share* share = shareLocked(connection)) peerTookLocked(*share, taken, Clock::now());
}

void WebSocketInbox::peerTookLocked(Share& share, uint64_t taken, Clock::time_point now) {
    // Only the time the bound counted as full is owed for, while the
    // connection holds unsent bytes.
    const FullTime at = _unsentFull.at(now);
    if (share.unsent == 0) share.taking.restart();
    share.taking.look(at - share.takingAt, taken);
    share.takingAt = at;
}

WebSocketTaking WebSocketInbox::takingOf(WebSocketConnection* connection, uint64_t taken) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return WebSocketTaking();
    peerTookLocked(*share, taken, Clock::now());
    return share->taking;
}

void WebSocketInbox::dropAssemblyLocked(Share& share) {
    endReservationLocked(share);
    share.beginning = 0;
    _heldBytes -= share.assemblingBytes;
    _assemblingCost -= share.assemblingCost;
    share.assemblingBytes = share.assemblingCost = 0;
    share.frameRest = 0;
    share.finalFrame = false;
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

WebSocketInbox::Watch WebSocketInbox::watch(WebSocketConnection* connection, Clock::time_point now,
                                            size_t unread, uint64_t taken,
                                            std::chrono::microseconds& recheckIn) {
    std::lock_guard<std::mutex> lock(_mutex);
    Share* share = shareLocked(connection);
    if (!share) return Watch::Idle;
    const bool holding = share->assemblingCost != 0;
    // A message begun with its room reserved, none of it arrived yet.
    const bool reserving = !holding && share->reserved != 0;
    const bool taking = share->unsent != 0;
    if (!holding && !reserving && !taking) return Watch::Idle;
    // What waits unread is the peer's progress: it sent, and the connection
    // has not read (the inbox stopped it, or the loop is behind).
    const uint64_t enough =
        share->frameRest ? std::min<uint64_t>(share->frameRest, UnreadProgressBytes) : UnreadProgressBytes;
    if ((holding || reserving) && unread >= enough) {
        share->sentAt = _heldFull.at(now);
        share->broughtSince = 0;
    }
    if (taking) peerTookLocked(*share, taken, now);
    // Each side's time left, on its bound's clock, which runs no faster than
    // the monotonic one, so a look then is never late; while the bound has
    // room it stands, and one that would fail sooner is looked at again a
    // RoomLook on, whether the bound is full again by then or not.
    std::chrono::microseconds left = std::chrono::microseconds::max();
    const auto weigh = [&](const FullClock& clock, FullTime since, std::chrono::milliseconds patience) {
        const FullTime owed = clock.at(now) - since;
        auto sideLeft = std::chrono::duration_cast<std::chrono::microseconds>(patience - owed);
        if (!clock.running) sideLeft = std::max<std::chrono::microseconds>(sideLeft, RoomLook);
        left = std::min(left, sideLeft);
        return owed >= patience;
    };
    bool stalled = false;
    if (holding) {
        stalled = weigh(_heldFull, share->sentAt, StallPatience);
    } else if (reserving && _beginners.first) {
        // A reservation holds back only a connection waiting to begin, and
        // owes only for the time one waits.
        stalled = weigh(_heldFull, std::max(share->sentAt, _beginnersSince), StallPatience);
    } else if (reserving) {
        // Looked at again a patience on, as one may come to wait.
        left = std::min<std::chrono::microseconds>(left, StallPatience);
    }
    if (taking) {
        stalled = stalled || share->taking.stalled();
        // Looked at a RoomLook on whatever it owes: a take counts from the
        // look that sees it, so from within a RoomLook of when it came, and
        // the main thread judges its sends by what the last look saw.
        left = std::min<std::chrono::microseconds>(left, RoomLook);
    }
    if (stalled) return Watch::Stalled;
    recheckIn = std::max<std::chrono::microseconds>(left, std::chrono::milliseconds(1));
    return Watch::Watching;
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
    _heldBytes -= share->waitingBytes;
    _waitingCost -= share->waitingCost;
    share->waitingBytes = share->waitingCost = 0;
    share->waitingMessages = 0;
    replaceLocked(*share);
    reconsiderLocked(*share);
    noteHeldLocked();
    wakeLocked();
}

bool WebSocketInbox::hasRoomFor(size_t bytes) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return heldLocked() + bytes <= MaxHeldBytes;
}

size_t WebSocketInbox::heldBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _heldBytes + _unsent;
}

size_t WebSocketInbox::accountedBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return heldLocked() + _unsent;
}

size_t WebSocketInbox::unsentBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _unsent;
}

size_t WebSocketInbox::waitingMessagesFor(const WebSocket* socket) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& entry : _shares)
        if (entry.second.socket == socket) return entry.second.waitingMessages;
    return 0;
}

std::chrono::steady_clock::duration WebSocketInbox::unsentFullTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _unsentFull.at(Clock::now());
}

void WebSocketInbox::noteHeldLocked() {
    _heldFull.note(heldLocked() >= MaxHeldBytes || _beginners.first, Clock::now());
}

void WebSocketInbox::FullClock::note(bool full, Clock::time_point now) {
    if (full == running) return;
    if (full)
        since = now;
    else
        before += now - since;
    running = full;
}

WebSocketInbox::FullTime WebSocketInbox::FullClock::at(Clock::time_point now) const {
    return running ? before + (now - since) : before;
}

bool WebSocketInbox::withinOwnBounds(const Share& share, size_t messages, size_t bytes) {
    return share.waitingMessages == 0 ||
           (share.waitingMessages + messages < WebSocket::MaxWaitingMessages &&
            share.waitingCost + share.assemblingCost + bytes < WebSocket::MaxWaitingBytes);
}

bool WebSocketInbox::mayReadLocked(const Share& share) const {
    // What it reads now is let go as it comes, and the server's answer to
    // the close must get through; and one that holds nothing holds no more
    // than the piece it reads past the bound.
    if (readsAnyway(share)) return true;
    // The message it stopped before begins once there is room for it.
    if (share.beginning != 0 && !mayBeginLocked(share.beginning)) return false;
    if (share.waitingMessages == 0 && share.assemblingCost == 0) return true;
    return withinOwnBounds(share, 0, 0) && heldLocked() < MaxHeldBytes;
}

WebSocketInbox::Reading WebSocketInbox::decideLocked(Share& share) {
    // A stopped connection reads again only when woken (the library may
    // still hand it what it had read).
    if (share.stopped) return Reading::Stop;
    if (_turn == &share || mayReadLocked(share)) return Reading::Go;
    return stopLocked(share);
}

WebSocketInbox::Reading WebSocketInbox::stopLocked(Share& share) {
    share.stopped = true;
    share.woken = false;
    share.stoppedAt = ++_stops;
    ++_stopped;
    // What it holds can only go down while it reads nothing, so one within
    // its own bounds now waits for room alone.
    joinLocked(share, withinOwnBounds(share, 0, 0) ? roomLineLocked(share) : _heldBack);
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
    // The message it stopped before begins now, with its room.
    if (share.beginning != 0) reserveLocked(share, share.beginning);
    share.beginning = 0;
    --_stopped;
    leaveStopLineLocked(share);
}

void WebSocketInbox::reconsiderLocked(Share& share) {
    if (!share.stopped) return;
    if (readsAnyway(share)) {
        leaveStopLineLocked(share);
        if (!share.woken) wake(share);
        return;
    }
    if (share.line == &_heldBack && withinOwnBounds(share, ResumeMessages, ResumeBytes)) {
        leaveStopLineLocked(share);
        joinLocked(share, roomLineLocked(share));
    }
}

void WebSocketInbox::joinLocked(Share& share, StopLine& line) {
    // Those holding reservations owe progress from when connections came to
    // wait to begin, not before.
    if (&line == &_beginners && !line.first) _beginnersSince = _heldFull.at(Clock::now());
    share.line = &line;
    share.behind = nullptr;
    share.ahead = line.last;
    (line.last ? line.last->behind : line.first) = &share;
    line.last = &share;
    noteHeldLocked();
}

void WebSocketInbox::leaveStopLineLocked(Share& share) {
    if (!share.line) return;
    StopLine& line = *share.line;
    (share.ahead ? share.ahead->behind : line.first) = share.behind;
    (share.behind ? share.behind->ahead : line.last) = share.ahead;
    share.line = nullptr;
    share.ahead = share.behind = nullptr;
    noteHeldLocked();
}

void WebSocketInbox::wake(Share& share) {
    share.woken = true;
    share.connection->wake();
}

void WebSocketInbox::wakeLocked() {
    if (_stopped == 0) return;
    // The first of the two lines in the order they stopped, once the one
    // woken before it has resumed. While complete messages wait, taking them
    // makes the room, and one in the line for room waits for enough to read
    // a run of them. One waiting to begin that may not begin yet gives way
    // to the first in the line for room, whose message ending makes its room.
    if (!_resuming) {
        Share* first = _line.first;
        Share* beginner = _beginners.first;
        const bool firstMay = first && mayReadLocked(*first) &&
                              (_waitingCost == 0 || heldLocked() + ResumeRoom <= MaxHeldBytes);
        Share* next = firstMay ? first : nullptr;
        if (beginner && (!first || beginner->stoppedAt < first->stoppedAt) && mayReadLocked(*beginner))
            next = beginner;
        if (next) {
            _resuming = next;
            if (!next->woken) wake(*next);
            return;
        }
    }
    giveTurnLocked();
}

void WebSocketInbox::giveTurnLocked() {
    // Only taking a complete message makes room; with none waiting and the
    // bound full of messages being assembled, the one nearest the end of its
    // message reads past it. Looked for only then, among the stopped ones
    // (one woken and not yet resumed may take the turn as it resumes).
    if (_waitingCost != 0 || committedLocked() < MaxHeldBytes) return;
    Share* nextTurn = nullptr;
    for (const StopLine* line : {&_line, &_beginners, &_heldBack})
        for (Share* share = line->first; share; share = share->behind)
            if (!nextTurn || messageRest(*share) < messageRest(*nextTurn) ||
                (messageRest(*share) == messageRest(*nextTurn) && share->stoppedAt < nextTurn->stoppedAt))
                nextTurn = share;
    if (!nextTurn) return;
    if (_turn && (messageRest(*nextTurn) >= messageRest(*_turn) ||
                  messageRest(*nextTurn) > WebSocket::MaxMessageSize ||
                  heldLocked() + messageRest(*nextTurn) > MaxHeldBytes + WebSocket::MaxMessageSize))
        return;
    // One that loses the turn stops at its next piece.
    _turn = nextTurn;
    if (!nextTurn->woken) wake(*nextTurn);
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
    if (share.in == Share::In::None) lineUpLocked(share);
}

void WebSocketInbox::lineUpLocked(Share& share) {
    share.given = std::max(share.given, _waiting.round());
    _waiting.place(share, share.given + turnCost(share.events));
}

void WebSocketInbox::replaceLocked(Share& share) {
    if (!hasEventsLocked(share)) {
        _waiting.leave(share);
        return;
    }
    // One set aside is placed by its first event as the frame ends.
    if (share.in == Share::In::Aside) return;
    _waiting.leave(share);
    _waiting.place(share, share.given + turnCost(share.events));
}

WebSocketInbox::Share* WebSocketInbox::nextInTurnLocked(uint64_t last) {
    while (WebSocketRound::Place* place = _waiting.first()) {
        auto& share = static_cast<Share&>(*place);
        // Came as the frame ran: it waits for the next.
        if (frontNumber(share) > last) {
            _waiting.setAside(share);
            continue;
        }
        _waiting.served(share.given);
        share.given = share.reach;
        return &share;
    }
    return nullptr;
}

void WebSocketInbox::restoreAsideLocked() {
    while (WebSocketRound::Place* place = _waiting.aside()) {
        auto& share = static_cast<Share&>(*place);
        _waiting.leave(share);
        _waiting.place(share, share.given + turnCost(share.events));
    }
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
    // A drain on its way takes whatever was queued before this look: it
    // counts what to deliver after it has cleared the mark.
    if (s_pendingDrain != 0) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_target || _waiting.empty() || s_pendingDrain != 0) return;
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
            replaceLocked(*share);
            if (event.kind == WebSocketEvent::Kind::Message) {
                const size_t cost = messageCost(event.bytes);
                --share->waitingMessages;
                share->waitingBytes -= event.bytes.size();
                share->waitingCost -= cost;
                _heldBytes -= event.bytes.size();
                _waitingCost -= cost;
                reconsiderLocked(*share);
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
    {
        std::lock_guard<std::mutex> lock(_mutex);
        restoreAsideLocked();
    }
    postDrainUnlessPending();
}

}  // namespace veng::network
