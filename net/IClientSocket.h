// The engine object through which scripts talk to the game server: it owns
// one CClientSocket and forwards to it. Its two statics start and stop the
// process-wide socket environment (the shell calls them at launch and exit).
#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "net/ConnectionCallbacks.h"

class CClientSocket;
class CNetStream;

class IClientSocket : public veng::Ref {
public:
    IClientSocket();
    ~IClientSocket() override;

    // Each returns -1 and does nothing without an implementation (Connect
    // then drops the callbacks on return).
    int Connect(const char* host, uint16_t port, int timeoutSeconds, ConnectionCallbacks callbacks);
    int Close();
    int SendStream(CNetStream* stream);
    // Runs one step; always -1.
    int process();

    static int InitSockEnv();
    static void UninitSockEnv();

    // Destroys the object now, or, when called from one of its own callbacks,
    // closes it now and destroys it once the running step has returned.
    void destroy();

    CClientSocket* implementation() const { return _impl; }

private:
    CClientSocket* _impl;
    int _stepDepth = 0;
    bool _destroyPending = false;
};
