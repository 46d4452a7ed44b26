#include "net/IClientSocket.h"

#include <new>
#include <utility>

#include "net/CClientSocket.h"
#include "net/CNetStream.h"

IClientSocket::IClientSocket() : m_impl(new (std::nothrow) CClientSocket()) {}

IClientSocket::~IClientSocket() { delete m_impl; }

int IClientSocket::Connect(const char* host, uint16_t port, int timeoutSeconds, int onConnected,
                           int onTimeout, int onClosed, int onMessage) {
    return Connect(host, port, timeoutSeconds, LuaHandler::adopt(onConnected), LuaHandler::adopt(onTimeout),
                   LuaHandler::adopt(onClosed), LuaHandler::adopt(onMessage));
}

int IClientSocket::Connect(const char* host, uint16_t port, int timeoutSeconds, LuaHandler onConnected,
                           LuaHandler onTimeout, LuaHandler onClosed, LuaHandler onMessage) {
    if (!m_impl) return -1;
    return m_impl->connect(host, port, timeoutSeconds, std::move(onConnected), std::move(onTimeout),
                           std::move(onClosed), std::move(onMessage));
}

int IClientSocket::Close() { return m_impl ? m_impl->close() : -1; }

int IClientSocket::SendStream(CNetStream* stream) { return m_impl ? m_impl->sendStream(stream) : -1; }

int IClientSocket::process() {
    if (!m_impl) return -1;
    ++m_stepDepth;
    m_impl->process();
    if (--m_stepDepth == 0 && m_destroyPending) delete this;
    return -1;
}

int IClientSocket::InitSockEnv() { return initSocketEnvironment(); }

void IClientSocket::UninitSockEnv() { releaseSocketEnvironment(); }

void IClientSocket::destroy() {
    if (m_stepDepth == 0) {
        delete this;
        return;
    }
    // The step below us still uses the implementation: silence it now, free
    // it when the step returns. Its message stream dies with it, so a script
    // must not be able to reach it from a raw pointer in the meantime.
    if (m_impl) {
        m_impl->close();
        CNetStream::unregisterConnectionStream(m_impl->messageStream());
    }
    m_destroyPending = true;
}
