// What every WebSocket of the client hands to the main thread, and the one
// account that decides when a socket stops reading and when it reads again.
//
// The account counts the bytes held for the main thread: the messages waiting
// to be delivered and the pieces of the messages being assembled, as they
// arrive. What a frame's header announces and has not arrived counts for
// nothing, so a peer that stalls in the middle of a frame holds only what it
// sent. After each piece a socket reads on while
//   - it is within its own bounds (WebSocket::MaxWaitingMessages and
//     MaxWaitingBytes; a socket with no complete message waiting always is),
//   - and what all sockets hold is under MaxHeldBytes.
// Otherwise it stops reading (the rest waits in the connection) and reads
// again as soon as both hold once more, or as soon as it holds nothing (its
// next piece, then, is always read): the main thread wakes it as it takes
// messages. When the bound is full of messages still being assembled and no
// complete one waits, taking nothing could make room: then the stopped
// sockets take turns to read one message past the bound (the allowance), in
// the order they stopped. A turn ends with its message, or when its peer
// sends nothing for AllowancePatience, so a stalled peer keeps no turn. What
// all sockets hold thus stays under the bound plus one message and a read
// buffer per socket. Nothing is dropped.
//
// Each socket's events (open, message, error, close) wait in its own queue,
// in its order. The main thread takes them in a share per frame: a frame
// delivers until it has delivered FrameShareBytes of messages or spent
// FrameShareTime, at least one event, and only what waited as it began. The
// share goes round the sockets that have something waiting, one message a
// turn, in the order of what each has been given: the socket whose bytes
// delivered, with its next message, come to the least goes next. A socket
// that comes to have something waiting counts from where the round is, so it
// brings no credit from a silent time. Flooded sockets thus take turns
// message by message, each comes back within a round of the others, and a
// quiet socket's small message goes ahead of every flood's next one.
//
// The messages and the queues live in the memory every socket shares
// (WebSocketMemory.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/network/WebSocketMemory.h"

namespace veng {
class Scheduler;
}

namespace veng::network {

class WebSocket;

// One event for a socket's delegate.
struct WebSocketEvent {
    enum class Kind { Open, Message, Error, Close };
    Kind kind = Kind::Open;
    int error = 0;  // an Error's WebSocket::ErrorCode
    bool binary = false;
    // A Message's, in the shared memory: moved between events of the one
    // memory, a message's bytes are handed over, never copied.
    std::pmr::string bytes{&webSocketMemory()};
    uint64_t number = 0;  // in the order of queueing, set by the inbox
};

class WebSocketInbox {
public:
    // Twice the longest message: one of the longest can wait while the next
    // is assembled, and the whole stays a small part of the client's memory
    // however many sockets are open.
    static constexpr size_t MaxHeldBytes = 32u << 20;
    // A frame's share: at 60 frames a second a quarter of a gigabyte a second
    // reaches the scripts, while copying it into Lua costs about a millisecond
    // a frame; the time cap holds the frame to its pace when the handlers are
    // slow, whatever the bytes.
    static constexpr size_t FrameShareBytes = 4u << 20;
    static constexpr std::chrono::milliseconds FrameShareTime{8};
    // How long a socket reading on the allowance may receive nothing before
    // its turn passes to the next.
    static constexpr std::chrono::milliseconds AllowancePatience{200};

    // What a socket's service thread is to do after a piece or a wake.
    enum class Reading { Stop, Go, GoOnAllowance };

    static WebSocketInbox& instance();

    // Main thread, before the socket's thread starts: opens its account and
    // queue; its events go to `scheduler`.
    void enrol(WebSocket* socket, Scheduler* scheduler);
    // Main thread, once the socket's thread has ended: drops its waiting
    // events and what it held.
    void forget(WebSocket* socket);

    // Any thread: queues an event that carries no message.
    void post(WebSocket* socket, WebSocketEvent event);

    // The service thread of `socket`: a piece of `length` bytes of the
    // message being assembled arrived.
    Reading pieceArrived(WebSocket* socket, size_t length);
    // The message assembled from the pieces waits for the main thread.
    Reading messageAssembled(WebSocket* socket, std::pmr::string bytes, bool binary);
    // The message being assembled is dropped (refused, closed, or the
    // connection is gone).
    void assemblyDropped(WebSocket* socket);
    // A woken socket that stopped asks whether it may read again.
    Reading mayResume(WebSocket* socket);
    // The socket reading on the allowance received nothing for its patience.
    void allowanceStalled(WebSocket* socket);

    // Main thread, as the script closes the socket: its waiting messages are
    // dropped (its other events stay), and it reads on whatever the bound,
    // since it keeps nothing of what it reads.
    void scriptClosed(WebSocket* socket);

    // The bytes the account holds now: waiting and being assembled.
    size_t heldBytes() const;

private:
    // One socket's queue and account.
    struct Share {
        WebSocket* socket = nullptr;
        Scheduler* scheduler = nullptr;
        std::pmr::deque<WebSocketEvent> events{&memory()};
        size_t waitingMessages = 0;  // complete messages in `events`
        size_t waitingBytes = 0;
        size_t assembling = 0;  // bytes of the message being assembled
        bool stopped = false;
        bool woken = false;
        bool closing = false;  // the script closed it
        uint64_t stoppedAt = 0;  // the order of stopping, for the allowance's turns
        uint64_t given = 0;      // bytes delivered, in the round's count
        // Its place among the sockets with events waiting.
        bool waiting = false;
        Share* previous = nullptr;
        Share* next = nullptr;
    };
    // Held by the posted drain: once the drain has run, or its queue has
    // dropped it, another may be posted to its scheduler.
    struct DrainTicket {
        DrainTicket(Scheduler* where, uint64_t drain) : scheduler(where), id(drain) {}
        ~DrainTicket();
        DrainTicket(const DrainTicket&) = delete;
        DrainTicket& operator=(const DrainTicket&) = delete;
        Scheduler* const scheduler;
        const uint64_t id;
    };

    WebSocketInbox() = default;
    static std::pmr::memory_resource& memory();

    Share* shareLocked(WebSocket* socket);
    size_t heldLocked() const { return _waiting + _assembling; }
    // The one rule: whether the socket may read its next piece now.
    bool mayReadLocked(const Share& share) const;
    // Stops the socket unless it may read on; what it is to do.
    Reading decideLocked(Share& share);
    // After room was made: wakes the stopped sockets that may read now, and
    // gives the allowance its next turn when nothing else could make room.
    void wakeLocked();
    void queueLocked(Share& share, WebSocketEvent event);
    void lineUpLocked(Share& share);
    void leaveLineLocked(Share& share);
    // The socket whose turn it is, among those whose first event waited as
    // the frame began (`last`); null when none. Counts its turn.
    Share* nextInTurnLocked(uint64_t last);

    void postDrainUnlessPending(Scheduler* scheduler);
    void drain(Scheduler* scheduler);
    void settleDrain(Scheduler* scheduler, uint64_t id);

    mutable std::mutex _mutex;
    std::unordered_map<WebSocket*, Share> _shares;
    uint64_t _queued = 0;    // events queued so far
    uint64_t _stops = 0;     // stops so far
    size_t _waiting = 0;     // bytes of the waiting messages
    size_t _assembling = 0;  // bytes of the messages being assembled
    size_t _stopped = 0;     // sockets stopped
    Share* _allowance = nullptr;  // the socket whose turn it is to read past the bound
    Share* _waitingShares = nullptr;  // the sockets with events waiting
    uint64_t _round = 0;  // what the last socket served had been given before its turn

    // The drain posted to each scheduler and not yet run, by its id. One
    // mark per scheduler: a drain waiting in a scheduler that no longer
    // runs (one a script replaced and still holds) keeps no other from
    // being posted, and any drain serves every socket.
    std::unordered_map<Scheduler*, uint64_t> _pendingDrains;
    uint64_t _lastDrain = 0;
};

}  // namespace veng::network
