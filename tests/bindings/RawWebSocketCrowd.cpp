/*
 * Serves a crowd of WebSocket clients from one background thread that the constructor starts and
 * the destructor stops and joins. Each round of the loop accepts waiting connections, polls the
 * sockets, drops what arrives, and passes each client that can be written to or is due a trickle
 * to sendTo. The progress of each client lives in its own record, touched by the serving thread
 * alone. The atomics carry the stop and hold flags in and the handshake count out.
 */
#include "tests/bindings/RawWebSocketCrowd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tests/bindings/RawWebSocketServer.h"

namespace bindings_test {

struct RawWebSocketCrowd::Client {
    int fd = -1;
    size_t openingSent = 0;
    // Offset in `repeated` where the next send resumes; it stays below the size of `repeated`.
    size_t repeatedAt = 0;
    std::chrono::steady_clock::time_point nextTrickle{};
};

RawWebSocketCrowd::RawWebSocketCrowd(Sending sending)
    : _sending(std::move(sending)), _listener(1024), _held(_sending.held) {
    _thread = std::thread(&RawWebSocketCrowd::serve, this);
}

RawWebSocketCrowd::~RawWebSocketCrowd() {
    _stop = true;
    _thread.join();
}

std::string RawWebSocketCrowd::url() const {
    return "ws://127.0.0.1:" + std::to_string(_listener.port()) + "/";
}

void RawWebSocketCrowd::serve() {
    using Clock = std::chrono::steady_clock;
    std::vector<Client> clients;
    std::vector<pollfd> ready;
    while (!_stop) {
        // A client's request comes as it connects.
        for (int fd; (fd = _listener.accept(0)) >= 0;) {
            if (!acceptWebSocketRequest(fd, Clock::now() + std::chrono::seconds(5))) {
                close(fd);
                continue;
            }
            // With one thread for the whole crowd, a send to a client that reads slowly must fail
            // with EAGAIN rather than block the others.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            clients.emplace_back();
            clients.back().fd = fd;
            clients.back().nextTrickle = Clock::now() + _sending.trickleEvery;
            ++_answered;
        }
        const auto now = Clock::now();
        const bool sending = !_held;
        int timeoutMs = 10;
        ready.clear();
        for (const Client& client : clients) {
            // POLLOUT is asked for only while bytes are ready to go: an idle socket is nearly
            // always writable, so poll would return at once and the loop would spin.
            const bool more =
                sending && (client.openingSent < _sending.opening.size() || !_sending.repeated.empty());
            ready.push_back({client.fd, static_cast<short>(POLLIN | (more ? POLLOUT : 0)), 0});
            // The wait shrinks to the nearest trickle: one due in 3 ms gives 3, one overdue gives
            // 0, one due in 50 ms leaves 10.
            if (sending && _sending.trickleEvery.count() > 0)
                timeoutMs = std::min<int>(
                    timeoutMs,
                    static_cast<int>(std::max<long long>(
                        0, std::chrono::duration_cast<std::chrono::milliseconds>(client.nextTrickle - now)
                               .count())));
        }
        if (poll(ready.data(), ready.size(), timeoutMs) < 0) break;
        const auto polled = Clock::now();
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            bool gone = (ready[i].revents & (POLLERR | POLLHUP)) != 0;
            if (!gone && (ready[i].revents & POLLIN)) {
                char buffer[4096];
                gone = recv(client.fd, buffer, sizeof buffer, 0) == 0;
            }
            const bool trickleDue = _sending.trickleEvery.count() > 0 && polled >= client.nextTrickle;
            if (!gone && sending && ((ready[i].revents & POLLOUT) || trickleDue))
                gone = !sendTo(client, polled);
            if (gone) {
                close(client.fd);
                client.fd = -1;
            }
        }
        // Erased only after the loop, since ready[i] must match clients[i] throughout it.
        clients.erase(
            std::remove_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd < 0; }),
            clients.end());
    }
    for (const Client& client : clients) close(client.fd);
}

bool RawWebSocketCrowd::sendTo(Client& client, std::chrono::steady_clock::time_point now) {
    const std::string& opening = _sending.opening;
    const std::string& repeated = _sending.repeated;
    ssize_t sent = 0;
    if (client.openingSent < opening.size()) {
        sent = send(client.fd, opening.data() + client.openingSent, opening.size() - client.openingSent,
                    MSG_NOSIGNAL);
        if (sent > 0) client.openingSent += static_cast<size_t>(sent);
    } else if (!repeated.empty()) {
        sent = send(client.fd, repeated.data() + client.repeatedAt, repeated.size() - client.repeatedAt,
                    MSG_NOSIGNAL);
        // A partial send resumes mid-message: at 7 of 10 bytes, sending 3 wraps to 0.
        if (sent > 0) client.repeatedAt = (client.repeatedAt + static_cast<size_t>(sent)) % repeated.size();
    } else if (_sending.trickleEvery.count() > 0 && now >= client.nextTrickle) {
        const std::string trickle(_sending.trickleBytes, 'x');
        sent = send(client.fd, trickle.data(), trickle.size(), MSG_NOSIGNAL);
        client.nextTrickle = now + _sending.trickleEvery;
    }
    // With nothing due, sent stays 0 and the client is kept; errno is read only after a failed
    // send.
    return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace bindings_test
