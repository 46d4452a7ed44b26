// What a game-server connection reports, as C++ callbacks. An empty callback
// is no handler: its report is dropped.
#pragma once

#include <functional>

class CNetStream;

struct ConnectionCallbacks {
    std::function<void()> connected;
    std::function<void()> timedOut;
    // The connection failed or the peer went away.
    std::function<void()> closed;
    // One whole message, lent in the connection's message stream for the
    // call only: the stream gives the bytes back when the callback returns.
    std::function<void(CNetStream* stream)> message;
};
