#include "engine/network/WebSocketResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketTls.h"

namespace veng::network {

namespace {

// The host's addresses, in the order the system prefers them; none when the
// lookup fails.
std::vector<std::string> lookUp(const std::string& host) {
    std::vector<std::string> addresses;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
    try {
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            char text[INET6_ADDRSTRLEN] = "";
            const void* address = nullptr;
            if (entry->ai_family == AF_INET)
                address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            else if (entry->ai_family == AF_INET6)
                address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
            if (!address || !inet_ntop(entry->ai_family, address, text, sizeof text)) continue;
            if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
                addresses.emplace_back(text);
        }
    } catch (const std::bad_alloc&) {
        addresses.clear();
    }
    freeaddrinfo(found);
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
        if (!_thread.joinable()) _thread = std::thread(&WebSocketResolver::run, this);
        _requests.push_back({connection, host, tls});
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    _changed.notify_all();
    return true;
}

std::vector<std::shared_ptr<WebSocketConnection>> WebSocketResolver::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
    std::vector<std::shared_ptr<WebSocketConnection>> left;
    for (Request& request : _requests) left.push_back(std::move(request.connection));
    _requests.clear();
    return left;
}

void WebSocketResolver::holdLookupsForTests(bool held) {
    WebSocketResolver& resolver = instance();
    {
        std::lock_guard<std::mutex> lock(resolver._mutex);
        resolver._held = held;
    }
    resolver._changed.notify_all();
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

void WebSocketResolver::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stop || !_requests.empty(); });
        if (_stop) return;
        const bool name = !numericAddress(_requests.front().host);
        if (name) {
            _holding = true;
            _changed.wait(lock, [this] { return _stop || !_held; });
            _holding = false;
        }
        if (_stop) return;
        std::vector<std::string> addresses;
        try {
            const std::string host = _requests.front().host;
            const bool tls = _requests.front().tls;
            const Lookup answer = _lookUp ? _lookUp : lookUp;
            lock.unlock();
            if (!tls || WebSocketTls::prepare())
                addresses = name ? answer(host) : std::vector<std::string>{host};
        } catch (const std::bad_alloc&) {
            addresses.clear();
        }
        if (!lock.owns_lock()) lock.lock();
        // Stopped meanwhile: the request stays for the end to report.
        if (_stop) return;
        std::shared_ptr<WebSocketConnection> connection = std::move(_requests.front().connection);
        _requests.pop_front();
        lock.unlock();
        connection->prepared(std::move(addresses));
        connection.reset();
        lock.lock();
    }
}

}  // namespace veng::network
