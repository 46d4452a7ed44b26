// The engine's text console. The real one serves commands on a TCP port;
// an open port here would take commands from anyone who can reach it with
// no login, so this console never listens: the listen calls answer false.
// Its log lines go to the engine log.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace veng {

class Console : public Ref {
public:
    // A command: its name, its help text and what runs it, given the
    // descriptor of the connection it came from and the argument text.
    struct Command {
        std::string name;
        std::string help;
        std::function<void(int, const std::string&)> callback;
    };

    Console() = default;

    // A command of the same name replaces the earlier one; an empty name is
    // refused.
    void addCommand(const Command& command);
    bool hasCommand(const std::string& name) const { return _commands.count(name) != 0; }
    // Runs one command line from connection `fd`: its first word names the
    // command, the rest (after the blanks that follow it) is the argument
    // text. False when no command has that name. Commands run on the
    // thread that calls this, which must be the main thread.
    bool runCommandLine(int fd, const std::string& line);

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
    std::map<std::string, Command> _commands;
};

}  // namespace veng
