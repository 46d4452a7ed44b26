// A hand-written WebSocket server on 127.0.0.1 for many clients at once, all
// served by one thread. It answers each client's handshake, then sends it
// `opening` once, and after that either `repeated` again and again as fast as
// the client takes it, or `trickleBytes` every `trickleEvery` (the rest of a
// frame that `opening` began), or nothing more. What the clients send is read and
// dropped. It serves until it goes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "tests/support/LoopbackListener.h"

namespace bindings_test {

class RawWebSocketCrowd {
public:
    struct Sending {
        std::string opening;
        std::string repeated;
        std::chrono::milliseconds trickleEvery{0};
        // Sends nothing after the handshakes until start().
        bool held = false;
        size_t trickleBytes = 1;
    };

    explicit RawWebSocketCrowd(Sending sending);
    ~RawWebSocketCrowd();
    RawWebSocketCrowd(const RawWebSocketCrowd&) = delete;
    RawWebSocketCrowd& operator=(const RawWebSocketCrowd&) = delete;

    // "ws://127.0.0.1:<port>/".
    std::string url() const;
    // Lets a held crowd send.
    void start() { _held = false; }
    // The clients whose handshakes have been answered.
    int answered() const { return _answered.load(); }

private:
    struct Client;
    void serve();
    // Sends what the client is owed now; false once it has gone.
    bool sendTo(Client& client, std::chrono::steady_clock::time_point now);

    const Sending _sending;
    test_support::LoopbackListener _listener;
    std::atomic<bool> _held;
    std::atomic<bool> _stop{false};
    std::atomic<int> _answered{0};
    std::thread _thread;
};

}  // namespace bindings_test
