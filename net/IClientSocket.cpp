#include "net/IClientSocket.h"

#include <new>
#include <utility>

#include "net/CClientSocket.h"
#include "net/CNetStream.h"

IClientSocket::IClientSocket() : _impl(new (std::nothrow) CClientSocket()) {}

IClientSocket::~IClientSocket() { delete _impl; }

int IClientSocket::Connect(const char* host, uint16_t port, int timeoutSeconds, ConnectionCallbacks callbacks) {
    if (!_impl) return -1;
    return _impl->connect(host, port, timeoutSeconds, std::move(callbacks));
}

int IClientSocket::Close() { return _impl ? _impl->close() : -1; }

int IClientSocket::SendStream(CNetStream* stream) { return _impl ? _impl->sendStream(stream) : -1; }

int IClientSocket::process() {
    if (!_impl) return -1;
    ++_stepDepth;
    _impl->process();
    if (--_stepDepth == 0 && _destroyPending) delete this;
    return -1;
}

int IClientSocket::InitSockEnv() { return initSocketEnvironment(); }

void IClientSocket::UninitSockEnv() { releaseSocketEnvironment(); }

void IClientSocket::destroy() {
    if (_stepDepth == 0) {
        delete this;
        return;
    }
    // The step below us still uses the implementation: silence it now, free
    // it when the step returns. Its message stream dies with it, so a script
    // must not be able to reach it from a raw pointer in the meantime.
    if (_impl) {
        _impl->close();
        CNetStream::unregisterConnectionStream(_impl->messageStream());
    }
    _destroyPending = true;
}
