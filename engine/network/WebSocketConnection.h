// One WebSocket's connection, as the service loop (WebSocketService) runs it:
// the library's events for it, the message being assembled, the sends
// waiting to be written, and the states the socket reads.
//
// Every connection is a plain socket of the library's over which the loop
// speaks the protocol itself (WebSocketFrames.h), so every frame a server
// sends is checked as the protocol requires; a wss:// connection runs its
// TLS over that socket (WebSocketTls.h). A host name is looked up, and the
// TLS set-up made, off the loop (WebSocketResolver.h); a name's addresses
// are tried in turn until one takes the connection.
//
// Its life on the loop is one phase (Phase), and every event that reaches it
// (a callback of the library, the script's close, the socket's going, a
// wake, a timer) is a move from the phase it is in, decided in one place
// (next) and made in one place (enter). A closing's progress is phases too
// (the script's close asked, queued, gone out; an answer, a failure), and
// what a closing keeps (its peer's taking, its deadline) holds only in the
// phases that say so.
//
// Writing never stops reading: what the script sends waits in the
// connection's own queue and goes to the socket as fast as the socket takes
// it, while the socket is read whenever the inbox lets the connection read.
// A message is framed, masked and (on wss://) encrypted a slice at a time,
// the next slice made once the socket has taken the last, and a turn writes
// a bounded share before the loop serves the other connections: a message
// of any size is still one frame, nothing (a pong, a close) comes inside
// it, and no connection's bulk holds another's small message back for more
// than the turns of those writing. The bytes waiting, framed or not, are
// counted in the inbox's account of unsent bytes, whose bound refuses a
// message past it: the connection then fails. The peer's progress in taking
// them is what leaves the socket's send queue (the kernel's count), not what
// is written into it.
//
// Closing follows the protocol, in phases of its own. The script's close
// goes out behind the messages it sent before it; until it has left the
// socket's send queue, the peer takes what came before it and is judged as
// it is while the bound of unsent bytes is full (WebSocketTaking), on the
// monotonic clock whatever the bound holds: one that stops taking is let go
// within WebSocketTaking::LongestStall. Once it has left, the closing time
// runs: ClosingTime, and the time a reader at the floor would still take to
// read what its kernel took (FloorReader, at most MostCredit's worth),
// frames being read meanwhile for the server's close. Once the server's
// close has come after the client's, only ClosingTime runs, for the end of
// the stream. An end that is an error, the server's close coming first or a
// failure, says nothing after the frame in progress but its close (the
// answer, or why it fails), lets go of the rest, and comes within
// ClosingTime. Once the server's close has come or the connection has
// failed, the socket going lets it go at once. Nothing the server sends
// after its close frame is delivered. The answer to the server's close is
// written as it is queued, and what the socket takes of what is queued is
// written as the socket is let go, so an end of the stream that comes with
// the server's close does not leave it unanswered.
//
// The script's messages count as read only when the server's close comes
// after all of them: once the script has closed, after the client's close
// frame too (noteSendsRead tells why nothing less will do). Any other end
// (the server's close first, a reset, the stream's end, the closing time run
// out) leaves the script an error before its close, unless it sent nothing
// or a failure has told it one already.
//
// The socket holds it, and so does the loop while it is being prepared,
// connects, is connected or is asked to look at it: a socket deleted while
// its connection lives leaves it to the loop, which closes the connection
// and lets it go. The loop's callbacks never let an exception out: a failed
// allocation fails the connection (error, then close), and the others go on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/network/WebSocketFrames.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketTaking.h"
#include "engine/network/WebSocketTls.h"

struct lws;
struct lws_context;

namespace veng::network {

class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection>,
                            private WebSocketFrameReader::Sink {
public:
    struct Endpoint {
        std::string address;
        std::string path;
        int port = 0;
        bool tls = false;
        std::string offered;  // the protocol names offered, comma-separated
    };

    // The longest a close takes once the client's close frame has left the
    // socket's send queue (its peer's kernel has it) and a reader at the
    // floor would have read what its kernel took, once the server's close
    // has come after the client's, or once the end is an error, whatever the
    // peer does.
    static constexpr std::chrono::seconds ClosingTime{3};

    WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Main thread, before the connection is handed to the loop.
    void setEndpoint(Endpoint endpoint) { _endpoint = std::move(endpoint); }

    // The connection's state (WebSocket::State), ahead of the socket's.
    int state() const { return _state.load(); }
    enum class Send { Queued, NotOpen, Refused };
    // Main thread: queues a message; NotOpen once the connection no longer
    // takes any, Refused past the bound of unsent bytes (the connection then
    // fails).
    Send queue(std::string bytes, bool binary);
    // Main thread (the inbox, as it judges a send): how long the peer has
    // held the socket back, and what it has taken, as the loop last looked
    // at the socket: the main thread never looks at it itself, nor waits.
    WebSocketInbox::HeldBack heldBack() const;
    // Main thread: starts the closing handshake (or abandons a connection
    // being made); false when it is neither open nor connecting.
    bool requestClose();
    // Main thread, as the socket goes: the loop closes the connection as
    // the script's close would, but lets go of the messages it has not begun
    // to write, and nothing more is reported.
    void abandon();
    // Reports a connection that will not be made: the error, then the close.
    // Any thread; never throws.
    void deliverFailure(int error);

    // Any thread: has the loop look at it (a send, a close, room to read).
    void wake();
    // The resolver's: the addresses to try (none when the lookup or the TLS
    // set-up failed); wakes it.
    void prepared(std::vector<std::string> addresses);

    // The loop's side.
    // Looks at it after a wake: starts it, follows a close asked for or the
    // resolver's answer, connects, resumes reading, writes.
    void serviceWake(lws_context* context);
    // One of the library's events for this connection's wsi.
    int handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept;
    // The loop has ended (or, for one the resolver still held, the client):
    // a connection not yet ended reports it.
    void loopEnded();

private:
    friend class WebSocketService;

    // The connection's life on the loop.
    enum class Phase {
        Waiting,       // handed to the loop, not yet looked at
        LookingUp,     // the resolver looks its name up, or makes the TLS set-up
        Dialling,      // addresses left to try: the next is tried once woken
        Connecting,    // its socket connects to one of them
        TlsHandshake,  // connected: a wss:// connection's TLS handshake
        Opening,       // the opening request goes out, the server's answer is awaited
        Open,          // messages go both ways
        // The script closed (or the socket went): its messages go out, then
        // its close; its peer's taking is judged; frames are read for the
        // server's close, data let go.
        ClosingAsked,
        // Its close is queued behind them (it ends the stream at _sendsEnd):
        // the same, until the close has left the socket's send queue.
        ClosingSent,
        // Its close has left: the closing time runs (_closingDeadline), frames
        // being read for the server's close.
        ClosingTimed,
        // The server closed first: the frame begun goes on, then the answer,
        // and nothing else; all that comes is let go while the closing time
        // runs.
        Answering,
        // The same for a failure before the client's close was queued, the
        // error told, its close telling why.
        Failed,
        // The client's close is queued and nothing more is said (the
        // server's close came after it, or a failure did): all that comes is
        // let go while the closing time runs for the end of the stream.
        Finishing,
        Dropping,  // the library is asked to let the socket go
        Ended,     // the loop is done with it, and its end is told
    };
    // What moves it.
    enum class Event {
        Start,         // the loop looks at it first
        Prepared,      // the resolver told the addresses
        Dial,          // the next address is being connected to
        Connected,     // the socket is connected
        TlsDone,       // the TLS handshake is complete
        Accepted,      // the server accepted the opening request
        Refused,       // the server, its certificate or the TLS set-up was refused
        ServerClosed,  // the server's close frame came
        Fault,         // a failure (_failError, _failCode)
        CloseAsked,    // the script closed the socket, or the socket went
        CloseQueued,   // the script's close is queued behind its messages
        CloseLeft,     // the script's close has left the socket's send queue
        Broken,        // the stream broke: a write failed, or the TLS session ended
        TimeUp,        // the closing time ran out, or the peer stopped taking what came before the close
        StreamEnded,   // the library let the socket go
        LoopEnded,     // the loop (or the client) has ended
    };

    struct Outgoing {
        std::string bytes;
        bool binary;
    };
    // What a message waiting in _outgoing costs besides its bytes and its
    // frame's header: its slot there.
    static size_t outgoingSlot();

    // The one place a phase is decided: where `event` takes the connection
    // from the phase it is in (the same phase when it changes nothing).
    Phase next(Event event) const;
    // Makes the move `event` calls for.
    void move(Event event);
    // What entering `to` from `from` does; the one place a phase is set.
    void enter(Phase from, Phase to);
    // Every move out of LookingUp passes here.
    void leaveLookup();
    static bool isClosing(Phase phase) { return phase >= Phase::ClosingAsked && phase <= Phase::Finishing; }
    // Whether the server's frames are read for what they are.
    static bool readsFrames(Phase phase) { return phase >= Phase::Open && phase <= Phase::ClosingTimed; }
    // Whether the closing time runs, up to _closingDeadline.
    static bool isTimed(Phase phase) { return phase >= Phase::ClosingTimed && phase <= Phase::Finishing; }
    // Whether the end is an error that has yet to say why after the frame
    // begun.
    static bool closesAfterFrame(Phase phase) { return phase == Phase::Answering || phase == Phase::Failed; }
    // Whether the connection was still being made.
    static bool isBeingMade(Phase phase) { return phase >= Phase::LookingUp && phase <= Phase::Opening; }

    int handle(lws* wsi, int reason, void* in, size_t len);
    // Connects to the next address to try.
    void connect();
    // Fails the connection: `error` told to the script, `closeCode` to the
    // server once it is open.
    void fail(int error, int closeCode);
    // Reports the end, once: a failure if it was being made (unless the
    // script gave it up), told at once; a close once it has ended, after an
    // error if a message of the script's was not read.
    void reportEnd(Phase from);
    // As an error or the end is told: whether the script queued a message
    // that was not read and no error has told of. From now on none is
    // queued, and the caller's error tells of them.
    bool endSends();
    // The loop is done: it no longer reads or writes, reports the end and
    // lets the loop's hold go.
    void finish(Phase from);

    // Reading.
    // Takes the bytes the socket read.
    void readSocket(const char* bytes, size_t length);
    // Reads what the TLS session can decrypt, unless reading is paused.
    void readTls();
    // Takes the protocol's bytes: the server's answer, then its frames.
    void readProtocol(const char* bytes, size_t length);
    bool payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary) override;
    bool control(int opcode, const char* bytes, size_t length) override;
    bool paused() const override { return _readingPaused; }
    // Asks the inbox whether a message whose size its frame tells may begin
    // now, and pauses before it if not.
    void messageBegins(uint64_t frameLength, bool finalFrame) override;
    // Messages are no longer read, and nothing stops the socket's reading.
    void stopReadingMessages();
    // Reads and lets go of what the socket holds now, before it is closed.
    void drainSocket();
    // The closing time runs from now, for ClosingTime and `more`.
    void startClosingTime(std::chrono::steady_clock::duration more = {});
    void armClosingLook(std::chrono::microseconds in);
    // Looks at the closing: ends it once its time has run out, or once its
    // peer owes too much in taking what came before the script's close;
    // times it once that close has left.
    void closingTimer();
    // The closing ends as its time ran out: a message of the script's not
    // read is told as TIME_OUT.
    void closingRanOut();

    // The receive path's accounting.
    // Takes one piece of a message, `rest` bytes of its frame still to come
    // (its last frame when `finalFrame`); false when the message outgrows the
    // bound.
    bool receive(lws* wsi, const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary);
    // Follows the inbox's answer after a piece or a wake: stops reading, or
    // reads on (what the reader kept is read at the next wake or read).
    void follow(lws* wsi, WebSocketInbox::Reading reading);
    // Has the timer weigh the peer's progress, unless it is set: every open
    // connection that holds part of a message, a message's reserved room or
    // unsent bytes is watched.
    void watchPeer(lws* wsi);
    void armStallTimer(lws* wsi, long long microseconds);
    void stallTimer(lws* wsi);
    // The bytes that wait for it unread: in its socket, its TLS session and
    // its reader.
    size_t unreadBytes(lws* wsi) const;
    // The bytes its peer has taken from its socket in all: those written
    // that its socket's send queue no longer holds. The one reader of the
    // kernel's count, which the floor reader follows, and which publishes
    // what it saw for the main thread: when the kernel cannot tell, the
    // count it told last.
    uint64_t takenBytes();
    // As the server's close comes: the script's messages count as read if it
    // came after them all.
    void noteSendsRead();
    // Whether the peer's kernel has taken the stream up to `end`: written,
    // and no longer in the socket's send queue.
    bool tookUpTo(uint64_t end);
    void dropIncoming();

    // Writing.
    // Queues frames, a slice of one, or the opening request for the socket,
    // encrypted on wss://.
    void queueBytes(std::vector<unsigned char> bytes);
    // Queues a close frame (no frame is begun).
    void queueClose(int code);
    // The code of the close that answers the server's, or tells why the
    // connection fails.
    int answerCode() const { return _failCode ? _failCode : _closeCode; }
    // Queues what the TLS session has to send.
    void queueTlsOutput();
    // Frames the next slice of the frame begun (and, answering, the close
    // once it has ended), or else the next pong or message's first slice (or,
    // once the script's messages before its close are framed, the close),
    // when nothing else waits; false when there is none.
    bool frameNext();
    // Frames the next slice of the frame begun, and the close after its last
    // when `closes`.
    void frameOn(bool closes);
    // Frames the next slice of the first message waiting, its frame begun
    // with the first.
    void frameSlice();
    // Writes what the socket takes now; asks to be told when it takes more.
    void writeSocket();
    // As the socket is let go from `from`: writes what it takes now of what
    // is queued, the frame begun and the close that waits for it.
    void writeLast(Phase from);
    enum class Sent { Whole, Full, Broken };
    // Writes what the socket takes of the first piece queued: all of it, part
    // or none (the socket is full), or nothing because the stream broke.
    Sent sendFirst();
    // Whether something waits to be framed and written.
    bool writeDue();
    void askToWrite();
    void dropOutgoing();
    // Tells the inbox what the queue of unsent bytes holds.
    void noteUnsent();
    // The loop: it has asked to be told when the socket takes more (a
    // stretch of the peer's holding it back begins, unless one goes on); it
    // was told (the stretch ends).
    void waitForRoom();
    void socketHasRoom();

    void deliverClose();
    std::string hostHeader() const;

    Endpoint _endpoint;
    // Closed under _mutex as the end (or a failure) is told, so a message
    // the script queues is counted before that or not taken.
    std::atomic<int> _state;
    std::atomic<bool> _closeRequested{false};  // by the script, or as the socket went
    std::atomic<bool> _abandoned{false};       // the socket went
    std::atomic<bool> _sendRefused{false};     // a send found the bound of unsent bytes full
    std::atomic<bool> _added{false};

    std::mutex _mutex;
    // The script's messages not yet framed whole, and what they cost until
    // framed (their bytes, headers and slots not yet framed): guarded by
    // _mutex, but only the loop takes messages out, so it reads the first
    // one's bytes without it.
    std::deque<Outgoing> _outgoing;
    size_t _outgoingBytes = 0;
    // The script's messages, guarded by _mutex: those it sent while the
    // connection was open (refused ones too), and those of them known read
    // or told of by a failure's error.
    uint64_t _sendsQueued = 0;
    uint64_t _sendsSettled = 0;
    // The bytes queued for the socket (_unsent): the loop's, read for the
    // account under _mutex.
    std::atomic<size_t> _unsentBytes{0};

    // The wake list's (WebSocketService's lock).
    std::atomic<bool> _woken{false};
    std::shared_ptr<WebSocketConnection> _wakeHold;
    WebSocketConnection* _nextWoken = nullptr;

    // Until the resolver has told them (_prepared), guarded by _mutex; then
    // the loop's.
    std::vector<std::string> _addresses;
    std::atomic<bool> _prepared{false};

    // The loop's only.
    Phase _phase = Phase::Waiting;
    lws_context* _context = nullptr;
    std::shared_ptr<WebSocketConnection> _loopHold;  // from its start until it ends
    lws* _wsi = nullptr;
    size_t _nextAddress = 0;  // in _addresses
    int _failError = 0;       // what the script is told of a failure
    int _failCode = 0;        // what the server is told of it
    bool _closeDelivered = false;
    // What a reader of the floor (WebSocketTaking::FloorBytesPerSecond),
    // reading whenever it has something, would still hold unread of what the
    // peer's kernel has taken: each take counted from the look that saw it,
    // never sooner, so it holds no less than such a reader would.
    struct FloorReader {
        double unread = 0;
        std::chrono::steady_clock::time_point at{};
        void took(uint64_t bytes, std::chrono::steady_clock::time_point now);
        // The time it would still take, for at most MostCredit's worth.
        std::chrono::steady_clock::duration timeLeft(std::chrono::steady_clock::time_point now) const;
    };
    FloorReader _floorReader;
    // The closing's, as its phase says: what its peer owes in taking what
    // came before the script's close, as of its last look (ClosingAsked,
    // ClosingSent); when it ends (isTimed).
    WebSocketTaking _closingTaking;
    std::chrono::steady_clock::time_point _closingLookedAt{};
    std::chrono::steady_clock::time_point _closingDeadline{};
    // The receive path.
    WebSocketBytes _incoming;  // the message being assembled
    bool _readingPaused = false;
    bool _timerArmed = false;
    std::chrono::steady_clock::time_point _timerDue{};  // when the armed timer fires
    // The protocol.
    std::unique_ptr<WebSocketTls> _tls;  // a wss:// connection's, once connected
    WebSocketHandshake _handshake;
    WebSocketFrameReader _reader;
    int _closeCode = 0;     // the server's close code, which the answer sends back
    bool _pongDue = false;  // the last ping's answer waits to be framed
    std::string _pong;
    // The frame of the first message in _outgoing, once begun: framed to
    // its end before anything else, whatever comes meanwhile; _frameLeft of
    // the message's bytes still to frame (none: no frame is begun). A close
    // that answers waits for its end.
    WebSocketFrameWriter _framer;
    size_t _frameLeft = 0;
    // Frames or slices of one (on wss://, TLS records) on their way to the
    // socket; the first one written from _unsentOffset.
    std::deque<std::vector<unsigned char>> _unsent;
    size_t _unsentOffset = 0;
    // Into the socket, in all.
    uint64_t _written = 0;
    uint64_t _taken = 0;  // of it by the peer, as the kernel last told
    // How long the peer has held the socket back: from when the loop, with
    // something to write, asked to be told that the socket takes more, until
    // it was told (the kernel tells once the peer has taken much of what the
    // socket holds). The stretch going on now, from when it began on the
    // steady clock (0: none), and the stretches before it in all. The loop's
    // to write; the main thread reads them as the script sends.
    std::atomic<int64_t> _heldBackSince{0};
    std::atomic<int64_t> _heldBackBefore{0};
    // What the loop saw of its peer's taking at its last look at the
    // kernel's count, for the main thread, which judges a send by it: when
    // that look was (on the steady clock, 0: none yet), what the peer had
    // taken in all, and when a look first saw the peer's last take. Written
    // by the loop in this order, read by the main thread in the other.
    std::atomic<int64_t> _tookAt{0};
    std::atomic<uint64_t> _takenSeen{0};
    std::atomic<int64_t> _lookedAt{0};
    // Where the script's last frame ends in the stream: its last message's,
    // then its close's once that is queued (or where it would have, when it
    // could not be).
    uint64_t _sendsEnd = 0;
};

}  // namespace veng::network
