#include "engine/network/WebSocketResolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <system_error>
#include <utility>

#include "engine/network/NameLookupLibrary.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketTls.h"

namespace veng::network {

namespace {

// The addresses a lookup found, in the order c-ares gives them (the
// system's preference), each once.
std::vector<std::string> addressesOf(const ares_addrinfo* found) {
    std::vector<std::string> addresses;
    for (const ares_addrinfo_node* node = found ? found->nodes : nullptr; node; node = node->ai_next) {
        char text[INET6_ADDRSTRLEN] = "";
        const void* address = nullptr;
        if (node->ai_family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr;
        else if (node->ai_family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6*>(node->ai_addr)->sin6_addr;
        if (!address || !inet_ntop(node->ai_family, address, text, sizeof text)) continue;
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.emplace_back(text);
    }
    return addresses;
}

}  // namespace

bool numericAddress(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Never destroyed: the end runs as the process exits.
WebSocketResolver& WebSocketResolver::instance() {
    static auto* resolver = new WebSocketResolver();
    return *resolver;
}

bool WebSocketResolver::add(const std::shared_ptr<WebSocketConnection>& connection, const std::string& host,
                            bool tls) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stop) return false;
    try {
        if (_wakeFd < 0) {
            _wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (_wakeFd < 0) return false;
        }
        if (!_thread.joinable()) _thread = std::thread(&WebSocketResolver::run, this);
        const uint64_t serial = _nextSerial++;
        const auto placed = _requests.emplace(serial, Request{connection, host, tls, false, false, {}});
        try {
            _serials.emplace(connection.get(), serial);
            _unasked.push_back(serial);
        } catch (const std::bad_alloc&) {
            _serials.erase(connection.get());
            _requests.erase(placed.first);
            throw;
        }
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    wakeThread();
    return true;
}

void WebSocketResolver::cancel(WebSocketConnection* connection) {
    std::shared_ptr<WebSocketConnection> hold;
    std::lock_guard<std::mutex> lock(_mutex);
    const auto serial = _serials.find(connection);
    if (serial == _serials.end()) return;
    const auto at = _requests.find(serial->second);
    if (at->second.asked && !at->second.found) {
        // The name server may still answer: the answer finds no request.
        --_liveQueries;
        wakeThread();
    }
    hold = std::move(at->second.connection);
    _requests.erase(at);
    _serials.erase(serial);
    // `hold` lets the connection go once the lock is released.
}

std::vector<std::shared_ptr<WebSocketConnection>> WebSocketResolver::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        wakeThread();
    }
    if (_thread.joinable()) _thread.join();
    // Nothing starts another set-up now.
    if (_tlsThread.joinable()) _tlsThread.join();
    std::vector<std::shared_ptr<WebSocketConnection>> left;
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& [serial, request] : _requests) left.push_back(std::move(request.connection));
    _requests.clear();
    _serials.clear();
    _unasked.clear();
    return left;
}

void WebSocketResolver::holdLookupsForTests(bool held) {
    WebSocketResolver& resolver = instance();
    std::lock_guard<std::mutex> lock(resolver._mutex);
    resolver._held = held;
    resolver.wakeThread();
}

bool WebSocketResolver::holdingLookupForTests() {
    WebSocketResolver& resolver = instance();
    std::lock_guard<std::mutex> lock(resolver._mutex);
    return resolver._holding;
}

void WebSocketResolver::answerLookupsForTests(Lookup lookUp) {
    WebSocketResolver& resolver = instance();
    std::lock_guard<std::mutex> lock(resolver._mutex);
    resolver._lookUp = lookUp;
}

void WebSocketResolver::useNameServersForTests(const std::string& servers) {
    WebSocketResolver& resolver = instance();
    std::lock_guard<std::mutex> lock(resolver._mutex);
    resolver._testServers = servers;
    resolver._serversChanged = true;
    resolver.wakeThread();
}

size_t WebSocketResolver::connectionsHeldForTests() {
    WebSocketResolver& resolver = instance();
    std::lock_guard<std::mutex> lock(resolver._mutex);
    return resolver._requests.size();
}

void WebSocketResolver::wakeThread() {
    if (_wakeFd < 0) return;
    const uint64_t one = 1;
    // A full counter is a wake already due.
    [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof one);
}

void WebSocketResolver::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    pollfd polled[1 + ARES_GETSOCK_MAXNUM];
    while (!_stop) {
        if (_serversChanged) {
            _serversChanged = false;
            // The lookups under way are asked again of the servers given.
            destroyChannel();
        }
        if (_tlsDone) tlsPrepared();
        ask();
        abandonUnwantedQueries();

        nfds_t count = 0;
        polled[count++] = {_wakeFd, POLLIN, 0};
        if (_channel) {
            ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
            const int bits = nameLookups().ares_getsock(_channel, sockets, ARES_GETSOCK_MAXNUM);
            for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
                const short events = static_cast<short>((ARES_GETSOCK_READABLE(bits, i) ? POLLIN : 0) |
                                                        (ARES_GETSOCK_WRITABLE(bits, i) ? POLLOUT : 0));
                if (events) polled[count++] = {sockets[i], events, 0};
            }
        }
        const int timeout = pollTimeoutMilliseconds();
        std::vector<std::shared_ptr<WebSocketConnection>> letGo;
        letGo.swap(_letGo);
        lock.unlock();
        letGo.clear();
        const int ready = ::poll(polled, count, timeout);
        if (ready > 0 && polled[0].revents) {
            uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t read = ::read(_wakeFd, &wakes, sizeof wakes);
        }
        lock.lock();
        if (_stop || !_channel) continue;
        // The sockets c-ares asked to watch, then its timeouts.
        bool processed = false;
        for (nfds_t i = 1; ready > 0 && i < count; ++i) {
            const short events = polled[i].revents;
            if (!events) continue;
            processed = true;
            nameLookups().ares_process_fd(
                _channel, events & (POLLIN | POLLERR | POLLHUP) ? polled[i].fd : ARES_SOCKET_BAD,
                events & POLLOUT ? polled[i].fd : ARES_SOCKET_BAD);
        }
        if (!processed) nameLookups().ares_process_fd(_channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    }
    // The end: every lookup is abandoned, answered or not.
    destroyChannel();
    std::vector<std::shared_ptr<WebSocketConnection>> letGo;
    letGo.swap(_letGo);
    lock.unlock();
}

void WebSocketResolver::ask() {
    _holding = false;
    size_t kept = 0;
    for (size_t i = 0; i < _unasked.size(); ++i) {
        const uint64_t serial = _unasked[i];
        const auto at = _requests.find(serial);
        if (at == _requests.end()) continue;  // abandoned
        if (_held && !numericAddress(at->second.host)) {
            _unasked[kept++] = serial;
            _holding = true;
            continue;
        }
        askOne(serial, at->second);
    }
    _unasked.resize(kept);
}

void WebSocketResolver::askOne(uint64_t serial, Request& request) {
    const bool address = numericAddress(request.host);
    if (address || _lookUp || (!_channel && !makeChannel())) {
        // Answered here: an address is its own, a test's lookup answers at
        // once, and a name with no channel to ask has no address.
        request.found = true;
        try {
            if (address)
                request.addresses.push_back(request.host);
            else if (_lookUp)
                request.addresses = _lookUp(request.host);
        } catch (const std::bad_alloc&) {
            request.addresses.clear();
        }
        tellFound(serial, request);
        return;
    }
    request.asked = true;
    ++_queries;
    ++_liveQueries;
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A name in the hosts file is answered inside the call; the request is
    // not touched after it.
    nameLookups().ares_getaddrinfo(_channel, request.host.c_str(), nullptr, &hints, answered,
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(serial)));
}

void WebSocketResolver::answered(void* serial, int status, int /*timeouts*/, ares_addrinfo* result) {
    // On the thread, under the lock, inside a call to c-ares.
    WebSocketResolver& resolver = instance();
    --resolver._queries;
    const auto at = resolver._requests.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(serial)));
    if (at != resolver._requests.end() && !at->second.found) {
        Request& request = at->second;
        --resolver._liveQueries;
        request.asked = false;
        if (status == ARES_EDESTRUCTION) {
            // The channel went: at the end nothing more is asked; for new
            // test servers the lookup is asked again.
            try {
                resolver._unasked.push_front(at->first);
            } catch (const std::bad_alloc&) {
                request.found = true;
                resolver.tellFound(at->first, request);
            }
        } else {
            request.found = true;
            try {
                if (status == ARES_SUCCESS) request.addresses = addressesOf(result);
            } catch (const std::bad_alloc&) {
                request.addresses.clear();
            }
            resolver.tellFound(at->first, request);
        }
    }
    if (result) nameLookups().ares_freeaddrinfo(result);
}

bool WebSocketResolver::makeChannel() {
    if (!loadNameLookupLibrary()) return false;
    const NameLookupFunctions& ares = nameLookups();
    ares_channel channel = nullptr;
    if (ares.ares_init(&channel) != ARES_SUCCESS) return false;
    if (!_testServers.empty() &&
        ares.ares_set_servers_ports_csv(channel, _testServers.c_str()) != ARES_SUCCESS) {
        ares.ares_destroy(channel);
        return false;
    }
    _channel = channel;
    return true;
}

void WebSocketResolver::destroyChannel() {
    if (!_channel) return;
    // Each lookup under way is answered with its end inside the call.
    nameLookups().ares_destroy(_channel);
    _channel = nullptr;
}

void WebSocketResolver::abandonUnwantedQueries() {
    // Lookups only abandoned connections wanted end now rather than when
    // their name servers answer or time out. ares_cancel ends every lookup
    // of the channel, so only when no other is under way.
    if (_channel && _queries > 0 && _liveQueries == 0) nameLookups().ares_cancel(_channel);
}

int WebSocketResolver::pollTimeoutMilliseconds() {
    if (!_channel || _queries == 0) return -1;
    timeval left{};
    const timeval* next = nameLookups().ares_timeout(_channel, nullptr, &left);
    if (!next) return -1;
    return static_cast<int>(next->tv_sec * 1000 + (next->tv_usec + 999) / 1000);
}

void WebSocketResolver::tellFound(uint64_t serial, Request& request) {
    // A wss:// connection waits for the TLS set-up, unless it has nowhere
    // to connect.
    if (request.tls && !request.addresses.empty() && !WebSocketTls::prepared()) {
        prepareTls();
        return;
    }
    tell(serial);
}

void WebSocketResolver::tell(uint64_t serial) {
    const auto at = _requests.find(serial);
    std::shared_ptr<WebSocketConnection> hold = std::move(at->second.connection);
    _serials.erase(hold.get());
    hold->prepared(std::move(at->second.addresses));
    _requests.erase(at);
    try {
        _letGo.push_back(std::move(hold));
    } catch (const std::bad_alloc&) {
        // Let go here, under the lock.
    }
}

void WebSocketResolver::prepareTls() {
    if (_tlsPreparing) return;
    _tlsPreparing = true;
    try {
        _tlsThread = std::thread([this] {
            const bool made = WebSocketTls::prepare();
            std::lock_guard<std::mutex> lock(_mutex);
            _tlsDone = true;
            _tlsMade = made;
            wakeThread();
        });
    } catch (const std::system_error&) {
        // No thread for it: the connections waiting for it fail.
        _tlsDone = true;
        _tlsMade = false;
        wakeThread();
    }
}

void WebSocketResolver::tlsPrepared() {
    if (_tlsThread.joinable()) _tlsThread.join();  // it has finished
    _tlsPreparing = false;
    _tlsDone = false;
    for (auto at = _requests.begin(); at != _requests.end();) {
        const auto next = std::next(at);
        if (at->second.found && at->second.tls) {
            // Without the set-up, a failed one is tried again by the next.
            if (!_tlsMade) at->second.addresses.clear();
            tell(at->first);
        }
        at = next;
    }
}

}  // namespace veng::network
