// The engine's text console. The real one serves commands on a TCP port;
// an open port here would take commands from anyone who can reach it with
// no login, so this console never listens: the listen calls answer false.
// Its log lines go to the engine log.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace veng {

class Console : public Ref {
public:
    Console() = default;

    // Refused: no socket is opened (see above).
    bool listenOnTCP(int port);
    bool listenOnFileDescriptor(int fd);
    void stop() {}

    void setBindAddress(const std::string& address) { _bindAddress = address; }
    const std::string& getBindAddress() const { return _bindAddress; }

    // One line to the engine log; a null text logs nothing.
    void log(const char* text);

private:
    std::string _bindAddress;
};

}  // namespace veng
