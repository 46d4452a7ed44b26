// A WebSocket server on 127.0.0.1 (an ephemeral port, one client) written by
// hand, so it can send what a well-behaved server would not. It answers the
// handshake and sends one message: a whole text message, a binary message
// that never ends (fragments that never set FIN, or one frame whose header
// announces 2^62 bytes), or part of a binary frame (half, unless told how
// much), after which it waits; or it sends the bytes it is given. It
// stops sending when the client goes, after a number of payload bytes, or
// after a time cap from the client's connection, whichever comes first. It
// reads what the client sends meanwhile, and ends the connection once the
// client's close frame has come or the client has gone. It waits for its
// client for as long as the test does (until it goes or asks for the
// outcome).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/LoopbackListener.h"

namespace bindings_test {

// A server frame's header (no mask), its length in the shortest form.
std::string serverFrameHeader(unsigned char firstByte, uint64_t length);
// Reads a client's opening request on `peer` and accepts it; false when none
// came whole by `deadline`, or it had no key. The answer carries
// `extraHeaders` (lines ending in CRLF) and goes in two writes 100 ms apart
// when `firstWrite` is less than its length, its first `firstWrite` bytes
// first.
bool acceptWebSocketRequest(int peer, std::chrono::steady_clock::time_point deadline,
                            const std::string& extraHeaders = {}, size_t firstWrite = SIZE_MAX);
// The answer that accepts a client's whole opening request, carrying
// `extraHeaders`; empty when it has no key.
std::string webSocketAcceptance(const std::string& request, const std::string& extraHeaders = {});

class RawWebSocketServer {
public:
    enum class Message { WholeText, NeverFinalFragments, HugeFrame, HalfAFrame, Given };

    // `payload`: the text message's length, the cap of an endless one, or
    // the length the part-sent frame's header announces; `partSent`: how
    // much of that frame is sent (0: half).
    RawWebSocketServer(Message message, size_t payload,
                       std::chrono::seconds timeCap = std::chrono::seconds(30), size_t partSent = 0,
                       std::string given = {});
    // Sends `frames` as they stand.
    explicit RawWebSocketServer(const std::string& frames)
        : RawWebSocketServer(Message::Given, frames.size(), std::chrono::seconds(30), 0, frames) {}
    ~RawWebSocketServer();
    RawWebSocketServer(const RawWebSocketServer&) = delete;
    RawWebSocketServer& operator=(const RawWebSocketServer&) = delete;

    // "ws://127.0.0.1:<port>/".
    std::string url() const;
    int port() const { return _listener.port(); }

    // Waits for the connection to end (or the time cap; a client that has
    // not connected by now never will), then tells the
    // status code of the client's close frame (0 when none came) and how
    // many payload bytes it had taken up for sending.
    int closeCode();
    size_t payloadSent();

private:
    void serve();
    // The next bytes to send: a frame header with its payload, or payload.
    void nextPiece(std::string& piece);
    // The client's close code once its close frame is in `received`, else 0.
    static int closeCodeIn(const std::string& received);
    void finish();
    int millisecondsLeft() const;

    Message _message;
    std::string _given;
    size_t _payload;
    size_t _sendLimit;  // the payload bytes it sends at most
    std::chrono::seconds _timeCap;
    std::chrono::steady_clock::time_point _deadline;  // the serving thread's, from the connection
    std::atomic<bool> _awaited{false};                // it goes, or the test asked for the outcome
    test_support::LoopbackListener _listener;
    std::thread _thread;
    // The serving thread's until it has been joined.
    size_t _payloadSent = 0;
    bool _headerSent = false;
    int _closeCode = 0;
};

}  // namespace bindings_test
