// What every WebSocket of the client hands to the main thread, and the one
// account that decides when a connection stops reading and when it reads
// again.
//
// The account counts what is held for the main thread at what it costs: a
// waiting message its bytes' block (rounding included) and its event's slot
// in its queue; a message being assembled the room its bytes take so far,
// grown as they arrive (a frame's header announcing more reserves nothing).
// After each piece a connection reads on while
//   - it is within its own bounds (WebSocket::MaxWaitingMessages and
//     MaxWaitingBytes; one with no complete message waiting always is),
//   - and what the account holds is under MaxHeldBytes.
// Otherwise it stops reading: its frame reader stops where it is and keeps
// the rest of what it was given (a read buffer), the rest waits in the
// socket. A connection that holds nothing may always read its next piece,
// so a quiet socket's small message gets through whatever the floods hold.
//
// A message longer than SmallMessageBytes whose one frame tells its size
// begins with its room (its whole block) reserved. While the bound is half
// held or more, a message begins only within what is neither held nor
// reserved: otherwise its connection stops before it, holding no part of it,
// and waits for that room. So a crowd of floods fills the bound with
// messages that end and can be taken at the next frame, not with a part of
// each, which left about one message a frame to deliver. A reservation
// decides only when messages begin, and holds no one back beyond the
// patience: the account counts what arrived, as above; while no connection
// waits to begin a message, reservations make nothing count as full, so
// frames announced and not sent hold nothing back and fail no one; while one
// waits, the bound counts as full, and each connection holding a reservation
// is timed by the patience as if it held what its message reserves.
//
// Reading resumes in turn. A connection stopped by the bound of all waits in
// a line: one stopped in a message (or with messages waiting) in the line
// for room, one stopped before a message in the line for room to begin it.
// One stopped by its own bounds waits apart until the script has taken a
// quarter of them (ResumeMessages, ResumeBytes), then joins the line for
// room at its back. As room is made, the lines are woken one connection
// after the other, each once the one before it has resumed, in the order
// they stopped; but one waiting to begin that may not begin yet gives way to
// the first in the line for room, whose message ending makes its room, so it
// holds back no one who may read. One that stops again goes to the back.
// While complete messages wait, whose taking makes room, the first in the
// line for room is woken only once the bound has ResumeRoom to spare: a
// connection then reads a run of messages for each wake, rather than one
// message a wake as room is made a message at a time. What a connection
// holds and how far past the bound it may read are as they were: only the
// moment it resumes is later.
//
// When what is held and reserved reaches the bound, no complete message
// waits (so taking nothing could make room) and connections are stopped, the
// one whose message has the least still to come (the one stopped longest
// among equals) takes the turn: it reads past the bound until its message is
// complete. What a message of many frames has still to come is known only to
// be at most the longest message less what came of it, and counts as that,
// so frames that announce a message's whole size take no turn from one far
// along in its fragments. A stopped one nearer its end takes the turn from
// the one holding it, as long as what is read past the bound stays within
// one message of the longest: a peer that announced much, or went quiet with
// the turn, holds back no one nearer the end of theirs. What all connections
// hold thus stays within the bound plus one message and a read buffer per
// connection.
//
// What the scripts send has a bound of its own, apart, so no socket's
// sending ever stops another's reading: what every connection's queue holds
// unsent (not yet in its socket, framed or not), each message at what it
// costs there: its bytes, its frame's header with the mask key, and its
// slot in the queue until it is framed, so empty messages count too. A
// message is taken while what all hold unsent is under MaxUnsentBytes, or
// while its own connection holds none, or while what it holds with the
// message stays within its share of the bound, UnsentShare: what it holds
// now, as its connection counts it when the message comes, not what the
// loop last told. A quiet socket's messages, a few frames of a socket's own
// traffic, and the first message of any get through whatever the others
// hold. Past its share, a message is taken while the connection's peer
// keeps up with what it holds: the bound of all is held by the slow peers
// of others, and a burst to a peer that reads at full speed drains before
// it counts. What a peer does is judged as the loop last looked at its
// socket (WebSocketConnection::heldBack: the loop publishes what it saw, at
// least a RoomLook apart while the connection holds unsent bytes, and the
// main thread never looks at the socket, nor waits). A peer falls behind
// once it has held its socket back (the socket full, not yet taking more
// of what waits for it) for more than RampTime in all since the connection
// came to hold more than its share, taking less than a share (UnsentShare)
// for each SlowPeerTime of it past RampTime; or once it holds the socket
// back on end taking nothing, since that stretch began or since its last
// take, for StoppedPeerTime while it has never taken more than a kernel's
// first filling of its receive buffer (WebSocketTaking::LargestStep),
// else for SlowPeerTime. A peer that never reads is known within about a
// second, one that reads slowly, or stops after taking, within a second or
// two, while a young connection's peer that pauses a few hundred
// milliseconds as the first bytes come, or ramps up as TCP's slow start
// does over round trips of up to 200 ms, is kept, and a peer that keeps up
// goes on taking however much is sent it, at more than a share a second
// even on a machine so busy that it runs the peer and the client's loop
// only now and then. A stretch counts from when the loop, with something
// to write, asks to be told that the socket takes more, until it is told;
// the stretch going on counts up to the loop's last look, so a loop that
// runs late holds no peer back for longer (a stretch that the loop ended
// late counts whole, though). Whatever its peer does, a connection past its share holds at
// most BurstBytes with the message, the longest message with its framing. Otherwise the message is refused,
// and the connection fails: once the bound is full, only a connection holding past its share with its message
// whose peer falls behind, or that would hold more than BurstBytes, is refused.
//
// The worst case held unsent: what all hold stays within the bound, plus
// the message that crossed it, plus BurstBytes for each connection (the
// most one may come to hold past the bound, whether it held nothing or kept
// up): 32 MiB, one message of the longest and 16 MiB and a kilobyte a
// connection, as it was when a connection holding nothing could send a
// message of the longest past the bound. What the many sockets of a game
// hall hold in bursts beside a full bound is what their peers have not yet
// taken: their bursts as they are sent, not the worst case.
//
// The patience. The bound of what is held to be read counts as full while
// what is held reaches it, or while a connection waits to begin a message;
// the bound of unsent bytes while what waits unsent reaches it. While a
// bound counts as full, every connection holding what counts in it is
// watched at once, each from its peer's last progress, on the monotonic
// clock, counting only the time that bound counted as full:
//   - a connection holding part of a message, or, while a connection waits
//     to begin one, the room its own message reserved (counted from when
//     that waiting began, if its peer's last progress was before): its peer
//     progresses in sending when ProgressBytes of the message have come since
//     it last did, or the message is complete, or when UnreadProgressBytes
//     (or the rest of its frame, if less) wait unread for the connection: a
//     connection the inbox stopped does not read, and its socket tells what
//     waits for it. It is failed once its peer owes that for StallPatience;
//   - a connection holding unsent bytes: its peer owes the floor of a
//     reader (WebSocketTaking) for the time the bound counted as full since
//     the connection came to hold them, less what it has taken from the
//     connection's socket, and it is failed once it owes more than a pause
//     and the kernel's largest step, at most WebSocketTaking::LongestStall
//     after its last take, each take counted from the look that saw it (a
//     RoomLook apart while the connection holds unsent bytes). What the
//     peer takes is what leaves the socket's send queue (the kernel's count
//     of what it holds unsent or unacknowledged), not what the connection
//     writes into it: the kernel's buffers hold megabytes, and wake a writer
//     only once much of them is free, so a slow reader's progress shows
//     there long before it shows in the writes; it shows only in steps, as
//     the reader's receive window reopens, and what it owes between them it
//     makes good at each. What is judged is what the connection holds: a
//     peer that stops while all it has not taken sits in the kernel's send
//     queue, none in the connection's own, is judged by neither this nor
//     the refusal above while the connection is open, and its socket waits
//     as any TCP connection does (WebSocket.h).
// What it held is then let go. A trickle is no progress: a byte every 150 ms
// brings 20 in the patience, and no rule lets a silent peer keep bytes and
// pass the time on to the next. A connection held back by the bound is thus
// woken, or those holding the room it waits for are failed, within the
// patience of their peers' last progress, whatever others announce.
//
// Each connection's events wait in its own queue, in its order; its error and
// close come last, and are kept as marks that take no memory, so a connection
// that fails for want of memory still reports. The main thread takes the
// events in a share per frame: a frame delivers until it has delivered
// FrameShareBytes of messages or spent FrameShareTime, at least one event, and
// only what waited as it began. The share goes round the connections with
// something waiting, one message a turn, to the one whose bytes delivered come
// to the least (within WebSocketRound::Width); one that comes to have
// something waiting counts from where the round is, so it brings no credit
// from a silent time. Finding the turn, and everything the account does for a
// message, costs the same however many connections have something waiting
// or are stopped (WebSocketRound.h).
//
// The events are delivered through the scheduler the director runs: every
// drain and every frame looks which one that is, and a drain left in a
// scheduler that no longer runs keeps nothing back.
//
// The messages and the queues live in the memory every socket shares
// (WebSocketMemory.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/network/WebSocketMemory.h"
#include "engine/network/WebSocketRound.h"
#include "engine/network/WebSocketTaking.h"

namespace veng {
class Scheduler;
}

namespace veng::network {

class WebSocket;
class WebSocketConnection;

// One event for a socket's delegate.
struct WebSocketEvent {
    enum class Kind { Open, Message, Error, Close };
    Kind kind = Kind::Open;
    int error = 0;  // an Error's WebSocket::ErrorCode
    bool binary = false;
    // A Message's, in the shared memory: moved, never copied.
    WebSocketBytes bytes;
    uint64_t number = 0;  // in the order of queueing, set by the inbox
};

class WebSocketInbox {
public:
    // Twice the longest message: one of the longest can wait while the next
    // is assembled, and the whole stays a small part of the client's memory
    // however many sockets are open.
    static constexpr size_t MaxHeldBytes = 32u << 20;
    // What all sockets may hold unsent before a send is refused: as much
    // again, so a script may queue a message of the longest while one of
    // them is being written.
    static constexpr size_t MaxUnsentBytes = 32u << 20;
    // A connection's share of that bound: what it may hold unsent, the
    // message it sends included, once the bound is full. The same for every
    // connection, not the bound divided among those holding some, so that a
    // socket's few frames of its own traffic stay within it however many
    // others send: one that sends three snapshots of 100 KiB a frame, at 60
    // frames a second, comes to hold this only once its peer is about seven
    // frames behind. A sixteenth of the bound, and less than the longest
    // message, which a connection holding nothing may always send: the most
    // a connection may come to hold past the bound is still one message of
    // the longest, with its framing.
    static constexpr size_t UnsentShare = 2u << 20;
    // The most a connection may hold unsent past the bound, the message it
    // sends included: the longest message (WebSocket::MaxMessageSize) with
    // its framing, rounded up, which a connection holding nothing could
    // always send.
    static constexpr size_t BurstBytes = (16u << 20) + (1u << 10);
    // How long a peer that has never taken more than a kernel's filling of
    // its receive buffer may hold its socket back, taking nothing, before it
    // counts as falling behind what its connection holds past its share:
    // beyond a young connection's server that pauses a few hundred
    // milliseconds as the first bytes come, or whose kernel shows nothing
    // taken for two round trips of 200 ms as it ramps up (its receive window
    // reopens only once its reader has freed a segment's worth), and short
    // enough that a peer that never reads is refused within about a second.
    static constexpr std::chrono::milliseconds StoppedPeerTime{600};
    // How long on end, taking nothing, a peer that has taken more may hold
    // it back; and the time held back in all for which it is to take a
    // share.
    static constexpr std::chrono::milliseconds SlowPeerTime{1000};
    // The time held back, from when the connection came past its share, that
    // asks nothing of its peer's taking: what TCP's slow start takes to bring
    // a distant peer (round trips of 200 ms) from its first 16 KiB, doubled
    // each round trip, to more than a share a SlowPeerTime.
    static constexpr std::chrono::milliseconds RampTime{1000};
    // How long a connection's peer has held its socket back: in all, and in
    // the stretch going on now (zero while the socket has room), as the loop
    // last looked.
    struct HeldBack {
        std::chrono::steady_clock::duration inAll{};
        std::chrono::steady_clock::duration now{};
        // How much of the stretch going on now the peer has held it back
        // taking nothing: since it began, or since the peer last took, if
        // later.
        std::chrono::steady_clock::duration untaken{};
        // What the peer has taken of what was written to the socket, in all:
        // what was written, less what the socket still holds (its kernel
        // has acknowledged it).
        uint64_t taken = 0;
    };
    // A frame's share: at 60 frames a second a quarter of a gigabyte a second
    // reaches the scripts, while copying it into Lua costs about a millisecond
    // a frame; the time cap holds the frame to its pace when the handlers are
    // slow, whatever the bytes.
    static constexpr size_t FrameShareBytes = 4u << 20;
    static constexpr std::chrono::milliseconds FrameShareTime{8};
    // How long a peer may make no progress in sending while the bound
    // counts as full before its connection is failed: far beyond a pause of
    // a working peer, short beside the time the others would wait.
    static constexpr std::chrono::milliseconds StallPatience{3000};
    // While a bound has room its full clock stands, and a connection whose
    // peer that clock would fail sooner than this is looked at again this
    // often: once the bound is full again, the peer is failed this late at
    // most, as a look that finds the bound with room waits no longer.
    static constexpr std::chrono::milliseconds RoomLook{100};
    // The progress asked of a peer in the patience: about 5 kB a second, a
    // thousand times a trickle of a byte every 150 ms and far below any
    // working link.
    static constexpr size_t ProgressBytes = 16u << 10;
    // What waits unread for a connection that shows its peer sent what it
    // could: a read buffer's worth, which a socket holds whenever its peer is
    // held back by it (a trickle takes ten minutes to bring as much).
    static constexpr size_t UnreadProgressBytes = 4u << 10;
    // The room the bound has to spare, while complete messages wait, before
    // the first in line is woken: a few of the longest reads, a small part of
    // the bound.
    static constexpr size_t ResumeRoom = MaxHeldBytes / 32;
    // What a connection stopped by its own bounds waits to have taken of
    // them before it joins the line: a quarter of each
    // (WebSocket::MaxWaitingMessages and MaxWaitingBytes).
    static constexpr size_t ResumeMessages = 256;
    static constexpr size_t ResumeBytes = 4u << 20;

    // A message no longer than this begins whatever the bound holds: its
    // bytes come with a read or two.
    static constexpr size_t SmallMessageBytes = 4u << 10;

    // What a connection is to do after a piece or a wake.
    enum class Reading { Stop, Go };

    // The clock a frame's share is measured on. Tests set one that their
    // handlers advance, so a frame's count of messages does not depend on the
    // machine's speed; null restores the steady clock. Main thread.
    using FrameClock = std::chrono::steady_clock::time_point (*)();
    static void setFrameClock(FrameClock clock);

    static WebSocketInbox& instance();

    // Main thread: opens the connection's account and queue; its events go
    // to `socket`. Answers false (nothing kept) when memory runs out.
    bool enrol(WebSocketConnection* connection, WebSocket* socket);
    // Main thread, as the socket goes: drops its waiting events and what it
    // held; what its connection posts later is dropped.
    void forget(WebSocketConnection* connection);

    // Any thread: queues an open (which may throw std::bad_alloc), or marks
    // the error or the close, which always succeeds. An error marked once
    // the close is, and before the delegate has heard it, comes before it.
    void postOpen(WebSocketConnection* connection);
    void postError(WebSocketConnection* connection, int error);
    void postClose(WebSocketConnection* connection);

    // The service thread: a message of `length` bytes (more than
    // SmallMessageBytes), as its one frame tells, is to begin on the
    // connection; whether it reads it now, its room reserved, or stops before
    // it until there is room for it.
    Reading messageBegins(WebSocketConnection* connection, uint64_t length);
    // The service thread: a piece of `length` bytes of the message being
    // assembled arrived, `frameRest` bytes of its frame still to come (the
    // message's last frame when `finalFrame`); its bytes now take `cost`.
    Reading pieceArrived(WebSocketConnection* connection, size_t length, uint64_t frameRest, bool finalFrame,
                         size_t cost);
    // The message assembled from the pieces waits for the main thread. Its
    // bytes are let go if the queue cannot take it (std::bad_alloc).
    Reading messageAssembled(WebSocketConnection* connection, WebSocketBytes bytes, bool binary);
    // Main thread: the connection's queue, which holds `holding` unsent now,
    // is to take a message the script sends, which costs `cost`; false when
    // the message is refused (what all hold unsent has reached the bound,
    // and the connection holds some too, past UnsentShare with the message,
    // and its peer falls behind or it would hold more than BurstBytes),
    // which leaves it holding `holding`.
    bool sendQueued(WebSocketConnection* connection, size_t holding, size_t cost);
    // The connection's queue of unsent bytes now holds `bytes` (any thread).
    void unsentHeld(WebSocketConnection* connection, size_t bytes);
    // The service thread: the connection's peer has taken `taken` bytes from
    // its socket in all.
    void peerTook(WebSocketConnection* connection, uint64_t taken);
    // The service thread, as the connection's closing begins, its peer having
    // taken `taken` in all: what the peer owes in taking what the connection
    // holds unsent (nothing, if it holds none).
    WebSocketTaking takingOf(WebSocketConnection* connection, uint64_t taken);
    // The message being assembled is dropped (refused, failed, or closed).
    void assemblyDropped(WebSocketConnection* connection);
    // Whether `bytes` more fit under the bound now.
    bool hasRoomFor(size_t bytes) const;
    // A woken connection that stopped asks whether it may read again.
    Reading mayResume(WebSocketConnection* connection);
    // The connection no longer reads (its connection ended).
    void ended(WebSocketConnection* connection);
    // What a connection's watch finds.
    enum class Watch {
        Idle,      // it holds no part of a message and no unsent bytes
        Watching,  // ask again in `recheckIn`
        Stalled,   // its peer owes progress past the patience: fail it
    };
    // The service thread, from the connection's timer: weighs its peer's
    // progress. `unread`: the bytes that wait for the connection and that it
    // has not read (in its socket, its TLS session and its frame reader);
    // `taken`: what its peer has taken from its socket in all.
    Watch watch(WebSocketConnection* connection, std::chrono::steady_clock::time_point now, size_t unread,
                uint64_t taken, std::chrono::microseconds& recheckIn);

    // Main thread, as the script closes the socket: its waiting messages are
    // dropped (its other events stay), and it reads on whatever the bound,
    // since it keeps nothing of what it reads.
    void scriptClosed(WebSocketConnection* connection);

    // Main thread: follows the director to the scheduler it runs now.
    void followDirector();

    // The bytes held now: of the messages waiting and being assembled, and
    // those waiting unsent.
    size_t heldBytes() const;
    // What the account holds now: what those messages cost, and the bytes
    // waiting unsent.
    size_t accountedBytes() const;
    // The bytes all sockets hold unsent, which have a bound of their own.
    size_t unsentBytes() const;
    // For tests: the complete messages waiting for `socket`'s delegate.
    size_t waitingMessagesFor(const WebSocket* socket) const;
    // For tests: the time the bound of unsent bytes has counted as full so
    // far, which a peer's taking is judged over.
    std::chrono::steady_clock::duration unsentFullTime() const;

private:
    // Time on a full clock, which runs only while its bound is full.
    using FullTime = std::chrono::steady_clock::duration;
    struct FullClock {
        // The time it ran before its present stretch, and since when it has
        // been running (while it is).
        FullTime before{};
        std::chrono::steady_clock::time_point since{};
        bool running = false;
        // Starts or stops it as its bound fills or has room.
        void note(bool full, std::chrono::steady_clock::time_point now);
        FullTime at(std::chrono::steady_clock::time_point now) const;
    };

    struct Share;
    // The stopped connections waiting for room, for room to begin a message,
    // or for their own bounds.
    struct StopLine {
        Share* first = nullptr;
        Share* last = nullptr;
    };

    // One connection's queue and account; its place in the round of turns.
    struct Share : WebSocketRound::Place {
        WebSocketConnection* connection = nullptr;
        WebSocket* socket = nullptr;
        std::pmr::deque<WebSocketEvent> events{&memory()};
        // The error and the close, queued as marks (their numbers; 0: none).
        uint64_t errorNumber = 0;
        int error = 0;
        uint64_t closeNumber = 0;
        bool errorPosted = false;
        bool closePosted = false;
        size_t waitingMessages = 0;  // complete messages in `events`
        size_t waitingBytes = 0;     // theirs
        size_t waitingCost = 0;      // what they cost
        size_t assemblingBytes = 0;  // of the message being assembled
        size_t assemblingCost = 0;   // the room they take
        size_t reserved = 0;         // the room its message will take whole, reserved as it began
        size_t beginning = 0;        // the room of the message it stopped before
        uint64_t frameRest = 0;      // what its frame has still to bring
        bool finalFrame = false;     // the frame is its message's last
        size_t unsent = 0;           // bytes its queue holds unsent
        // What its peer had held its socket back in all as the connection
        // came to hold past its share, as its first send since was judged
        // (unknown, max, until then).
        std::chrono::steady_clock::duration heldBackAtShare = std::chrono::steady_clock::duration::max();
        uint64_t takenAtShare = 0;  // what its peer had taken then
        bool stopped = false;
        bool woken = false;
        bool closing = false;    // the script closed it
        uint64_t stoppedAt = 0;  // the order of stopping
        // The line it waits in while stopped (none once woken to read
        // whatever the bound holds), and its neighbours there.
        StopLine* line = nullptr;
        Share* ahead = nullptr;
        Share* behind = nullptr;
        // The patience, on the full clocks: its peer's last progress in
        // sending the message being assembled, and what it has brought since;
        // what it owes in taking the unsent bytes, as of `takingAt`.
        FullTime sentAt{};
        size_t broughtSince = 0;
        WebSocketTaking taking;
        FullTime takingAt{};
        uint64_t given = 0;  // bytes delivered, in the round's count
    };
    // Held by the posted drain: once the drain has run, or its queue has
    // dropped it, another may be posted.
    struct DrainTicket {
        explicit DrainTicket(uint64_t drain) : id(drain) {}
        ~DrainTicket();
        DrainTicket(const DrainTicket&) = delete;
        DrainTicket& operator=(const DrainTicket&) = delete;
        const uint64_t id;
    };
    // Held by the frame watch the director runs after its next draw: once it
    // has run or been dropped with the director, another may be set.
    struct WatchTicket {
        explicit WatchTicket(uint64_t watch) : id(watch) {}
        ~WatchTicket();
        WatchTicket(const WatchTicket&) = delete;
        WatchTicket& operator=(const WatchTicket&) = delete;
        const uint64_t id;
    };

    WebSocketInbox() = default;
    static std::pmr::memory_resource& memory();
    // What a waiting message costs: its bytes and its event's slot.
    static size_t messageCost(const WebSocketBytes& bytes);

    Share* shareLocked(WebSocketConnection* connection);
    // What the message being assembled has still to bring, as far as known:
    // the rest of its last frame, or, while more frames are to come, the
    // longest message less what has come of it.
    static uint64_t messageRest(const Share& share);
    // What is held to be read, which the bound counts.
    size_t heldLocked() const { return _waitingCost + _assemblingCost; }
    // What is held and what the messages begun with their room reserved are
    // still to bring of it.
    size_t committedLocked() const { return heldLocked() + _reservedRest; }
    static size_t reservedRest(const Share& share) {
        return share.reserved > share.assemblingCost ? share.reserved - share.assemblingCost : 0;
    }
    // Whether a message taking `room` may begin: within what is not held or
    // reserved, or while what is held is under half the bound, so frames
    // announced and not sent hold nothing back while nobody waits.
    bool mayBeginLocked(size_t room) const {
        return _reservedRest == 0 || heldLocked() < MaxHeldBytes / 2 ||
               committedLocked() + room <= MaxHeldBytes;
    }
    void reserveLocked(Share& share, size_t room);
    void endReservationLocked(Share& share);
    // Keeps the full clock of what is held to be read: it runs while what is
    // held reaches the bound, or a connection waits to begin a message.
    void noteHeldLocked();
    // The time the bound has counted as full so far.
    FullTime fullTimeLocked() const { return _heldFull.at(std::chrono::steady_clock::now()); }
    void unsentHeldLocked(Share& share, size_t bytes);
    // Whether its peer falls behind what the connection holds past its
    // share, `holding`, which it came to hold at or before this send.
    static bool fallsBehind(Share& share, size_t holding);
    // Counts what a peer has taken, and the time the bound of unsent bytes
    // has counted as full since the last look, in what it owes.
    void peerTookLocked(Share& share, uint64_t taken, std::chrono::steady_clock::time_point now);
    // Whether the connection holds nothing it could be stopped for, or keeps
    // nothing of what it reads: it reads whatever the bound holds.
    static bool readsAnyway(const Share& share) {
        return share.closing ||
               (share.waitingMessages == 0 && share.assemblingCost == 0 && share.beginning == 0);
    }
    // Whether it is within its own bounds with `messages` and `bytes` to
    // spare.
    static bool withinOwnBounds(const Share& share, size_t messages, size_t bytes);
    // Whether the connection may read its next piece now.
    bool mayReadLocked(const Share& share) const;
    // Stops the connection unless it may read on; what it is to do.
    Reading decideLocked(Share& share);
    // Stops it, and gives the turn if it is due; what it is to do.
    Reading stopLocked(Share& share);
    // After room was made: wakes the first in a line that there is room
    // for, and gives the turn when nothing else could make room.
    void wakeLocked();
    // Gives the turn past the bound, if it is due now.
    void giveTurnLocked();
    void wake(Share& share);
    void unstopLocked(Share& share);
    // After what a stopped connection holds went down: it reads at once if it
    // holds nothing, or joins the line once within its own bounds again.
    void reconsiderLocked(Share& share);
    // The line it waits in for room: to begin its message, or any.
    StopLine& roomLineLocked(const Share& share) { return share.beginning != 0 ? _beginners : _line; }
    void joinLocked(Share& share, StopLine& line);
    void leaveStopLineLocked(Share& share);
    void dropAssemblyLocked(Share& share);
    uint64_t frontNumber(const Share& share) const;
    bool hasEventsLocked(const Share& share) const {
        return !share.events.empty() || share.errorNumber || share.closeNumber;
    }
    // Takes the share's first event into `event`.
    void takeFrontLocked(Share& share, WebSocketEvent& event);
    void queueLocked(Share& share, WebSocketEvent event);
    // Places the share in the round by its first event, joining from where
    // the round is.
    void lineUpLocked(Share& share);
    // Places it again as its first event changed, or takes it out once it
    // has none.
    void replaceLocked(Share& share);
    // The connection whose turn it is, among those whose first event waited
    // as the frame began (`last`); null when none. Counts its turn.
    Share* nextInTurnLocked(uint64_t last);
    // Places again those set aside for the rest of the frame.
    void restoreAsideLocked();

    void postDrainUnlessPending();
    void drain();
    void settleDrain(uint64_t id);
    static void settle(std::atomic<uint64_t>& mark, uint64_t id);

    mutable std::mutex _mutex;
    std::unordered_map<WebSocketConnection*, Share> _shares;
    uint64_t _queued = 0;        // events queued so far
    uint64_t _stops = 0;         // stops so far
    size_t _heldBytes = 0;       // of the messages waiting and being assembled
    size_t _waitingCost = 0;     // what the waiting messages cost
    size_t _assemblingCost = 0;  // what the messages being assembled take
    size_t _reservedRest = 0;    // what the begun messages' reservations still wait for
    size_t _unsent = 0;          // bytes waiting unsent
    size_t _stopped = 0;         // connections stopped
    StopLine _line;              // stopped for room, in the order they came to it
    StopLine _beginners;         // stopped before a message, for room to begin it
    StopLine _heldBack;          // stopped by their own bounds
    // The full clocks of what is held to be read and of what waits unsent,
    // and the time on the first when connections last came to wait to begin.
    FullClock _heldFull;
    FullClock _unsentFull;
    FullTime _beginnersSince{};
    // Records of shares in `_shares`, each cleared as its share goes.
    Share* _turn = nullptr;      // record: the share that reads past the bound
    Share* _resuming = nullptr;  // record: the share woken for room, not yet resumed
    WebSocketRound _waiting;     // the connections with events waiting, in their turns

    // Where the drains go: the director's scheduler as last seen on the main
    // thread (retained), the drain posted there and not yet run (0: none).
    Scheduler* _target = nullptr;
    uint64_t _pendingDrain = 0;
    uint64_t _lastDrain = 0;
    bool _watching = false;  // a frame watch is set
};

}  // namespace veng::network
