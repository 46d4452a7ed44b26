// What a connection waits for before the service loop can connect it, done
// off the loop so the loop never waits for it: the addresses of its host
// name, and, for the first wss:// connection, the TLS set-up (the CA bundle
// read).
//
// Names are looked up side by side on one thread of the resolver's, which
// drives a channel of c-ares (NameLookupLibrary.h) configured from the
// system's files as the system's resolver is (resolv.conf's name servers
// and options, nsswitch.conf's order of the hosts file and the name
// servers), so a name in the hosts file is answered at once, whatever
// lookups wait for a slow name server. An address needs no lookup. The TLS set-up is made on a
// thread of its own, started when a wss:// connection first needs it, so
// it holds back no lookup. A connection is told its addresses as soon as
// it has them (and, for wss://, the TLS set-up is made).
//
// A lookup can be abandoned (a socket closed or collected meanwhile): the
// resolver lets the connection go at once and never tells it; the name
// server's late answer is let go. The client's end waits for no lookup: it
// abandons them all and joins the thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct ares_channeldata;
struct ares_addrinfo;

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
    // Any thread not holding the loop's or the connection's own lock:
    // abandons the connection's lookup. Its hold is let go before this
    // returns and it is never told afterwards. Nothing for a connection the
    // resolver does not hold (never added, told or abandoned already).
    void cancel(WebSocketConnection* connection);
    // Main thread, at the client's end: abandons every lookup, stops the
    // thread and joins it, and answers the connections it had not told. It
    // waits for no name server; only a TLS set-up under way (a file read)
    // is finished first.
    std::vector<std::shared_ptr<WebSocketConnection>> stop();

    // For tests: while held, every lookup of a name waits before it starts
    // (the end still stops it).
    static void holdLookupsForTests(bool held);
    // Whether a lookup waits on the hold now.
    static bool holdingLookupForTests();
    // For tests: `lookUp` answers the lookups of names in place of c-ares;
    // null restores c-ares.
    using Lookup = std::vector<std::string> (*)(const std::string& host);
    static void answerLookupsForTests(Lookup lookUp);
    // For tests: names are asked of the name servers in `servers` (as
    // "127.0.0.1:5353,[::1]:5353") in place of the system's; empty restores
    // the system's. Lookups under way start again with the servers given.
    static void useNameServersForTests(const std::string& servers);
    // For tests: how many connections the resolver holds.
    static size_t connectionsHeldForTests();

private:
    struct Request {
        std::shared_ptr<WebSocketConnection> connection;
        std::string host;
        bool tls = false;
        bool asked = false;  // its lookup is under way
        bool found = false;  // its addresses are known (none when the lookup failed)
        std::vector<std::string> addresses;
    };

    WebSocketResolver() = default;
    void run();
    // The thread's steps, under the lock.
    void ask();
    void askOne(uint64_t serial, Request& request);
    bool makeChannel();
    void destroyChannel();
    void tellFound(uint64_t serial, Request& request);
    void tell(uint64_t serial);
    void prepareTls();
    void tlsPrepared();
    void abandonUnwantedQueries();
    int pollTimeoutMilliseconds();
    // Has the thread look at its work again. Any thread.
    void wakeThread();
    static void answered(void* serial, int status, int timeouts, ares_addrinfo* result);

    std::mutex _mutex;
    // Guarded by _mutex.
    std::map<uint64_t, Request> _requests;  // by serial: in the order they came
    std::unordered_map<WebSocketConnection*, uint64_t> _serials;
    std::deque<uint64_t> _unasked;  // in the order they came
    uint64_t _nextSerial = 1;
    // Connections let go under the lock, freed by the thread outside it.
    std::vector<std::shared_ptr<WebSocketConnection>> _letGo;
    bool _stop = false;
    bool _held = false;
    bool _holding = false;  // a lookup waits on the hold
    Lookup _lookUp = nullptr;
    std::string _testServers;
    bool _serversChanged = false;
    bool _tlsPreparing = false;  // on _tlsThread
    bool _tlsDone = false;       // _tlsThread has finished
    bool _tlsMade = false;       // and made the set-up
    std::thread _tlsThread;
    int _wakeFd = -1;
    std::thread _thread;

    // The thread's (under _mutex while it is not polling).
    ares_channeldata* _channel = nullptr;
    size_t _queries = 0;      // lookups c-ares has not answered yet
    size_t _liveQueries = 0;  // of which a connection still waits for
};

}  // namespace veng::network
