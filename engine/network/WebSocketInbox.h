// What every WebSocket of the client hands to the main thread, in one queue,
// with one bound on the bytes it holds.
//
// Events (open, message, error, close) wait in arrival order, so each
// socket's order is kept. The main thread takes them in a share per frame: a
// frame stops delivering once it has delivered FrameShareBytes of messages or
// spent FrameShareTime, and always delivers at least one event, so a flood
// neither stalls the frames nor stops moving. The rest, and what comes while
// the frame delivers, waits for the next frame.
//
// The bytes held are the delivered-to-be messages and the messages still being
// assembled on the service threads. Each frame (a message's or a fragment's)
// is admitted as its first bytes come, by the length its header announces:
// while what is held and what admitted frames will still bring stay within
// MaxHeldBytes, the socket reads on; otherwise it stops reading (the rest
// waits in the connection) until the main thread has taken the total down to
// half the bound and there is room for its frame. When nothing waits and
// nothing admitted is on its way, the next frame is admitted whatever its
// length, so the sockets never wait on each other for ever. Nothing is
// dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace veng {
class Scheduler;
}

namespace veng::network {

class WebSocket;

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

    static WebSocketInbox& instance();

    // Any thread: queues an event of `socket` that carries no message.
    void post(WebSocket* socket, Scheduler* scheduler, std::function<void()> event);

    // The service thread of `socket`. A piece of `length` bytes of a message
    // arrived, `rest` bytes of its frame still to come. Answers whether the
    // socket may read on.
    bool pieceArrived(WebSocket* socket, size_t length, size_t rest);
    // The message assembled from the pieces, `length` bytes, waits for the
    // main thread as `event`. Answers whether the socket may read on.
    bool messageAssembled(WebSocket* socket, Scheduler* scheduler, size_t length,
                          std::function<void()> event);
    // The message being assembled is dropped (refused, or the connection is
    // gone).
    void assemblyDropped(WebSocket* socket);
    // A socket that stopped reading for the bound asks whether it may read
    // again; true as well for a socket the bound did not stop.
    bool mayResume(WebSocket* socket);

    // Main thread, once the socket's thread has ended: drops its waiting
    // events and what it held.
    void forget(WebSocket* socket);

    // The bytes held for the main thread now: waiting and being assembled.
    size_t heldBytes() const;

private:
    struct Event {
        WebSocket* socket = nullptr;
        std::function<void()> run;
        size_t bytes = 0;     // a message's length, 0 for other events
        uint64_t number = 0;  // in the order of queueing
    };
    // What one socket holds, and whether the bound stopped it.
    struct Share {
        size_t assembling = 0;  // bytes of the message being assembled
        size_t promised = 0;    // bytes its admitted frame will still bring
        size_t frameLeft = 0;   // bytes of the current frame still to come
        size_t needs = 0;       // a stopped socket's frame still to come
        bool stopped = false;
        bool woken = false;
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

    // Whether a frame needing `needs` more bytes may be read now; counts
    // them as promised when it may. `resuming`: the socket has stopped, and
    // starts only once the total is down to half the bound.
    bool admitLocked(Share& share, size_t needs, bool resuming);
    // Wakes the stopped sockets once one of them could read again.
    void wakeWhenRoomLocked();
    void postDrainUnlessPending(Scheduler* scheduler);
    void drain(Scheduler* scheduler);

    mutable std::mutex _mutex;
    std::deque<Event> _events;
    uint64_t _queued = 0;  // events queued so far
    std::unordered_map<WebSocket*, Share> _shares;
    size_t _waiting = 0;     // bytes of the queued messages
    size_t _assembling = 0;  // bytes of the messages being assembled
    size_t _promised = 0;    // bytes the admitted frames will still bring

    // The drain posted to each scheduler and not yet run, by its id. One
    // mark per scheduler: a drain waiting in a scheduler that no longer
    // runs (one a script replaced and still holds) keeps no other from
    // being posted.
    void settleDrain(Scheduler* scheduler, uint64_t id);
    std::unordered_map<Scheduler*, uint64_t> _pendingDrains;
    uint64_t _lastDrain = 0;
};

}  // namespace veng::network
