// The engine's WebSocket client (libwebsockets). One service loop on one
// thread serves every socket (WebSocketService), ws:// and wss:// alike, the
// protocol and its TLS being the client's own; host names are looked up,
// side by side, and TLS is set up off the loop (WebSocketResolver). Sends
// go through a locked queue that the loop drains, and every event (open,
// message, close, error) reaches the delegate on the main thread, through
// the scheduler the director runs.
//
// The ready state moves 0 connecting -> 1 open -> 2 closing -> 3 closed (a
// failed connection goes straight to 3). A failure is reported as an error
// followed by a close, so a delegate always sees a close last. A socket that
// cannot be set up (no memory, no thread for the loop) fails the same way.
//
// A message longer than MaxMessageSize fails the connection: the socket tells
// the server why (close code 1009) and the delegate gets the error and the
// close. Nothing of such a message is kept past the bound, and a frame whose
// header announces more is refused as its first bytes arrive.
//
// Received messages wait for the main thread in bounded number and bytes
// (MaxWaitingMessages, MaxWaitingBytes), and all sockets together within the
// bound of all (WebSocketInbox, which keeps the one account and decides when
// a connection stops reading, when it reads again, and when a peer stalled in
// the middle of a message is failed). A frame that tells its size reserves
// its message's room as it begins: while no socket waits to begin a message,
// a reservation holds no one back and fails no one; while one does, a server
// that sends too little of what it announced in the patience
// (WebSocketInbox::StallPatience) is failed (TIME_OUT), so no socket waits
// for good. A stopped socket's further messages wait in the connection.
// Nothing is dropped and each socket's order is kept: a peer that sends
// faster than the delegate takes its messages is slowed down, not buffered
// for. A socket that does not read answers no ping meanwhile. After the
// script's own close() no message reaches the delegate, and every socket's
// delegate hears its close once.
//
// Closing follows the protocol: the client's close frame goes out after the
// messages the script sent before its close(), the server's close is awaited
// and then the end of its stream, the socket being read meanwhile. While the
// server takes what was sent before the close frame at least at the floor
// of a reader (below), the closing waits for it; once the close frame has
// left the socket's send queue, the connection ends, and its close is posted
// to the delegate, within WebSocketConnection::ClosingTime (3 s) and the time
// a reader at the floor would still take to read what the server's kernel
// took (at most 12 s), whatever the server does; once the server's close has
// come after the client's, within ClosingTime of it. A server that stops
// taking ends it as it would fail an open connection, within
// WebSocketTaking::LongestStall (32 s) of the time it stops. An end that is
// an error, the server's close coming first or a failure (a refused send, a
// stalled peer, a forbidden frame), sends nothing after the frame in
// progress but the close that answers or tells why, and comes within
// ClosingTime. Once the server's close has come or the connection has
// failed, a socket deleted lets its connection go at once.
// The messages the script sent count as read only when the server's close
// comes after them all, and once the script has closed, after the client's
// close has reached the server: any other end (the server's close first, a
// reset, the stream's end, the closing time run out) gives the delegate an
// error before that close (TIME_OUT when the time ran out, else
// CONNECTION_FAILURE), never a clean close alone, unless the script sent
// nothing. That is as much as the client can know: that the server's close
// came after the server's kernel had the sends, and after the client's close
// when the script closed. It cannot know the server read them: what the
// server's kernel acknowledged may never be read, and a server that reads
// nothing and closes cleanly once the client's close is in its kernel looks
// the same as one that read it all. The server's close is
// answered before the socket is let go, even when the end of its stream comes
// with it. Nothing the server sends after its close frame reaches the
// delegate, and a close frame carrying a code no endpoint may send fails the
// connection (1002) as any other forbidden frame does.
//
// What the script sends waits in the connection until the server takes it,
// and the socket reads on meanwhile; a message is framed, masked and
// encrypted a slice at a time, so a small message goes out within a bounded
// delay beside any other socket's bulk. What all sockets hold unsent has a
// bound of its own (WebSocketInbox::MaxUnsentBytes), apart from what they
// hold to be read, each message counted with its framing, so empty ones
// count too: a message sent while it is full, by a socket that holds unsent
// bytes itself past its share of the bound with it, 2 MiB
// (WebSocketInbox::UnsentShare), is refused when the socket's server falls
// behind what it holds, or when the socket would hold more than the longest
// message with its framing (WebSocketInbox::BurstBytes); the socket then
// fails (CONNECTION_FAILURE, then the close within the closing time; its
// server hears 1008), reading closing from the refusal on. A server falls
// behind, as the loop last looked at its socket (a send reads what the loop
// saw, and never waits: the loop looks at the kernel's count at least every
// WebSocketInbox::RoomLook, 100 ms, while the socket holds unsent bytes),
// when:
//   - it has held the socket back taking nothing, since the stretch of
//     holding it back began or since its last take, for 600 ms on end
//     (WebSocketInbox::StoppedPeerTime) while it has never taken more than
//     its kernel's first filling of its receive buffer
//     (WebSocketTaking::LargestStep, 192 KiB), or for a second on end once it
//     has: a young connection's server that pauses a few hundred
//     milliseconds as the first bytes come is kept, and one that never
//     reads is refused within about a second;
//   - or, since the socket came past its share, it has held the socket back
//     for more than a second in all (WebSocketInbox::RampTime) and taken
//     less than a share a second of what passed that: one that ramps up as
//     TCP's slow start does, over round trips of up to 200 ms, is kept, and
//     one that reads 8 to 256 KiB a second is refused.
// A socket that sends little, holds a few frames of its own traffic, or
// sends a burst to a server that keeps up, is never refused for what the
// others hold. A message sent while the ready state reads
// open goes out or is not read: one sent once the connection has ended, before the delegate has heard it,
// gives the delegate an error before its close. While that bound is full, a server is judged by what it takes
// of what its socket sends (WebSocketTaking), the same on ws:// and wss://: it owes
// WebSocketTaking::FloorBytesPerSecond (16 KiB a second, the floor) for the
// time the bound is full, less what it takes, and is failed (TIME_OUT) once
// it owes more than a pause of 8 s and the kernel's largest step (320 KiB in
// all). A reader that takes at least the floor, steadily, in bursts or with
// pauses of up to 8 s, keeps its connection: the kernel shows what it takes
// only in steps, as its receive window reopens (over loopback with the
// kernel's default buffers 93 to 160 KiB at a time), and what it takes ahead
// of the floor is credit, up to 192 KiB, which covers a step. A server that
// stops taking is failed within WebSocketTaking::LongestStall (32 s) of time
// the bound was full from its kernel's last take, give or take the loop's
// look that sees it (WebSocketInbox::RoomLook, 100 ms; should the bound have
// room as that time runs out, at most a RoomLook after it is full again);
// one that took less ahead of the floor sooner, and one that reads below
// the floor later, the slower the sooner. That is while open.
//
// Which peers these rules judge: the refusal, a socket holding past its
// share as the script sends while the bound is full; the floor, a socket
// holding unsent bytes in its own queue while the bound is full, and one
// closing until its close frame has left its socket's send queue. They
// judge what the client holds, not what the kernel does: a peer that stops
// while every byte it has not taken sits in the client's kernel's send
// queue (TCP's zero-window persist), none in the connection's own, is
// judged by none of them while the connection is open. Such a socket waits,
// as any TCP connection does, until the script sends (what it then holds is
// judged) or closes, or the peer ends it.
// Through the close the promise is narrower: a reader keeps its connection
// when, from the first byte it is sent, it reads at least the floor whenever
// it has something to read, falling behind such a reader by no more than the
// closing time, and its kernel, as the close frame leaves, holds at most
// WebSocketTaking::MostCredit (192 KiB) that such a reader would not have
// read yet: a steady reader at the floor with the kernel's default buffers.
// A reader in bursts or in large pieces, whose kernel grows its buffer ahead
// of it, may hear an error as the script closes (one of 256 KiB every 8 s
// did, in 3 of 4 runs after 1 MiB).
//
// Deleting a socket is safe at any moment (main thread): its connection is
// closed by the loop, and every event still queued for the delegate is
// dropped. The client's end stops the loop and joins its thread before the
// libraries the loop uses are torn down (stopAll).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/WebSocketInbox.h"

namespace veng::network {

class WebSocket {
public:
    enum class State : int { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
    enum class ErrorCode : int { TIME_OUT = 0, CONNECTION_FAILURE = 1, UNKNOWN = 2 };

    // The longest message taken, the same bound as a game-server frame's.
    static constexpr size_t MaxMessageSize = 16u << 20;
    // Received messages waiting for the main thread before the socket stops
    // reading: their number (small ones cost more than their bytes) and the
    // bytes they hold. One message of MaxMessageSize always gets through.
    static constexpr size_t MaxWaitingMessages = 1024;
    static constexpr size_t MaxWaitingBytes = 16u << 20;

    // A received message: its bytes (valid during the call) and whether it
    // came as a binary message.
    struct Data {
        const char* bytes = nullptr;
        ssize_t len = 0;
        bool isBinary = false;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void notifyOpen(WebSocket* socket) = 0;
        virtual void notifyMessage(WebSocket* socket, const Data& data) = 0;
        virtual void notifyClose(WebSocket* socket) = 0;
        virtual void notifyError(WebSocket* socket, ErrorCode error) = 0;
    };

    WebSocket();
    virtual ~WebSocket();

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting to a "ws://" or "wss://" URL, offering `protocols`
    // (none when null or empty). wss verifies the server's certificate. A URL
    // that cannot be used (a control character such as CR or LF, anywhere in
    // it, makes it unusable, and so does one in a protocol name), a second
    // init, or no main loop to report to gives
    // false; the delegate (when there is a main loop) then gets the error and
    // the close. Main thread.
    bool init(Delegate& delegate, const std::string& url,
              const std::vector<std::string>* protocols = nullptr);

    // Queues a text or a binary message; ignored unless the ready state
    // reads open; refused past the bound of unsent bytes, which fails the
    // socket. One the connection can no longer take, as it has ended before
    // the delegate heard it, is not read: the delegate hears an error before
    // the close.
    void send(const std::string& message);
    void send(std::string&& message);  // takes the text's bytes, copying none
    void send(const unsigned char* binary, unsigned int length);
    // Starts the closing handshake (or abandons a connection being made).
    // Whatever the loop has done: once the connection has ended there,
    // before the delegate has heard it, the ready state reads closing all
    // the same, no message reaches the delegate, and the end it hears is the
    // one the connection had.
    void close();

    // The state as the delegate has been told it: open once the open event
    // is delivered, closed once the error or the close is, closing from a
    // close asked for or a send refused. The connection's own state runs
    // ahead of it on the service thread.
    State getReadyState() const { return static_cast<State>(_readyState.load()); }

    // The bytes all sockets hold now: received messages not yet delivered,
    // messages being assembled, and what the script sent that the servers
    // have not taken yet.
    static size_t heldBytesOfAll();

    // The client's end (main thread): stops the resolver and the service
    // loop, which drops every connection, and joins their threads, whatever
    // they are doing (looking a name up, loading the CA bundle, connecting,
    // reading); sockets made afterwards do not connect. Runs by itself when
    // the process exits, before the TLS library's own clean-up.
    static void stopAll();

private:
    friend class WebSocketInbox;

    void queue(std::string bytes, bool binary);
    // Main thread: hands one event to the delegate (the inbox's drain).
    void dispatch(WebSocketEvent& event);
    // Reports a socket that will not connect: the error, then the close.
    void fail(ErrorCode error);

    Delegate* _delegate = nullptr;
    std::shared_ptr<WebSocketConnection> _connection;
    std::atomic<int> _readyState{static_cast<int>(State::CONNECTING)};  // the delegate's
    bool _enrolled = false;
    bool _closeRequested = false;
};

}  // namespace veng::network
