// The connection to the game server: one non-blocking IPv4 TCP socket,
// driven by a per-frame step that the scripts call, reporting to four
// callbacks (connected, timed out, closed, message).
//
// The frames themselves are ClientFrame (sent) and FrameDecoder (received),
// which touch no socket: this class reads into the decoder and lends each
// message it yields to the message stream. Frames split over several reads
// are reassembled; a frame announcing more than MaxFrameSize bytes fails the
// connection. A send the socket takes only partly resumes where it stopped.
// Callbacks may reconnect or close the socket: the running step notices and
// leaves the new connection alone.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "net/ClientFrame.h"
#include "net/ConnectionCallbacks.h"
#include "net/FrameDecoder.h"

class CNetStream;

enum class ConnectionState : int {
    Connecting = 1,
    ConnectedPending = -102,
    Open = 0,
    Failed = -1,
    TimedOut = -2,
    Closed = -100,
};

// The process-wide socket environment: a start/clean-up counter kept for the
// scripts and the shell. 1 on start.
int initSocketEnvironment();
void releaseSocketEnvironment();
int socketEnvironmentCount();

class CClientSocket {
public:
    static constexpr uint32_t MaxFrameSize = FrameDecoder::MaxFrameSize;
    static constexpr int ReceiveSize = FrameDecoder::ReadSize;
    static constexpr int SendSize = 65536;

    CClientSocket();
    ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    // 1 when an attempt was made (its outcome is reported by the next
    // steps), -1 when it cannot start (reported through onClosed). Blocks up
    // to `timeoutSeconds` for the connection. The callbacks replace those of
    // the previous connection.
    int connect(const char* host, uint16_t port, int timeoutSeconds, ConnectionCallbacks callbacks);
    // One step: report a new connection, receive once, probe, send once or
    // report the end of the connection.
    void process();
    // 0 when an open socket was closed, -1 otherwise. No report follows.
    int close();

    // Queues a copy of the stream's bytes as one frame; -1 for null/empty.
    int sendStream(const CNetStream* stream);
    int enqueuePacket(int length, const void* payload);
    // Sends (the rest of) the first queued frame: 1 done or nothing to send,
    // -1 when the socket took less. The first send that blocks prints its
    // line; the next line waits until a packet has gone through.
    int sendOne();
    // One read, then every complete frame in hand is delivered; a partial
    // frame is kept for the next read. -1 when not open or the read failed.
    int receive();

    ConnectionState state() const { return _state; }
    uint32_t sequence() const { return _sequence; }
    size_t queuedPackets() const { return _queue.size(); }
    CNetStream* messageStream() const { return _stream; }
    uint32_t inflateCapacity() const { return _decoder.inflateCapacity(); }

    // The frame key: VELTRINE_FRAME_KEY (decimal or 0x hex), 0 by default.
    static uint32_t frameKeyFromEnvironment();

private:
    using SendPacket = ClientFrame;

    void reset();
    void waitConnected();
    void checkAlive();
    void closeSocket();
    void report(std::function<void()> ConnectionCallbacks::*which);
    // Delivers every whole frame in hand; -1 when the connection failed or
    // a callback changed it.
    int deliverFrames();
    void deliver(const unsigned char* message, uint32_t capacity, uint32_t length);

    // Shared with the report running, which keeps them alive however the
    // callback changes the connection.
    std::shared_ptr<const ConnectionCallbacks> _callbacks;
    int _socket = -1;
    uint32_t _address = 0;
    uint16_t _port = 0;
    int _timeout = 20;
    ConnectionState _state = ConnectionState::Failed;

    FrameDecoder _decoder;

    CNetStream* _stream = nullptr;
    std::deque<SendPacket> _queue;
    uint32_t _headSent = 0;           // bytes of the first packet already sent
    bool _sendBlockReported = false;  // since the last packet went through
    uint32_t _sequence = 0;
    uint32_t _frameKey = 0;

    // Bumped whenever the connection is reset or closed, so a step that has
    // called back knows whether it still owns the connection it had.
    uint32_t _generation = 0;
    bool _inStep = false;
};
