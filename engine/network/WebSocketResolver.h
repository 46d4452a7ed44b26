// What a connection waits for before the service loop can connect it, done
// on a thread of its own so the loop never waits for it: the addresses of
// its host name (the system's resolver may take seconds) and, for the first
// wss:// connection, the TLS set-up (the CA bundle read). One thread,
// started with the first connection that needs it, takes the connections in
// the order they come; a slow lookup holds back the lookups after it, never
// the loop and the sockets it serves. A connection given up meanwhile is
// let go once its lookup returns. The client's end stops the thread and
// joins it (a lookup under way ends first).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veng::network {

class WebSocketConnection;

// Whether `host` is an IPv4 or IPv6 address rather than a name.
bool numericAddress(const std::string& host);

class WebSocketResolver {
public:
    static WebSocketResolver& instance();

    // The loop's: has the connection's host looked up (unless it is an
    // address) and, for `tls`, the TLS set-up made; the connection is then
    // told the addresses to try (none when either failed) and woken. False
    // when no thread can be had or the client has ended.
    bool add(const std::shared_ptr<WebSocketConnection>& connection, const std::string& host, bool tls);
    // Main thread, at the client's end: stops the thread and joins it;
    // answers the connections it had not told.
    std::vector<std::shared_ptr<WebSocketConnection>> stop();

    // For tests: while held, every lookup of a name waits before it starts
    // (the end still stops it).
    static void holdLookupsForTests(bool held);
    // Whether a lookup waits on the hold now.
    static bool holdingLookupForTests();
    // For tests: `lookUp` answers the lookups of names in place of the
    // system's resolver; null restores the system's.
    using Lookup = std::vector<std::string> (*)(const std::string& host);
    static void answerLookupsForTests(Lookup lookUp);

private:
    struct Request {
        std::shared_ptr<WebSocketConnection> connection;
        std::string host;
        bool tls = false;
    };

    WebSocketResolver() = default;
    void run();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Request> _requests;  // the first is the one being worked on
    bool _held = false;
    bool _holding = false;  // a lookup waits on the hold
    Lookup _lookUp = nullptr;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace veng::network
