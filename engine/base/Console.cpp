/*
 * Keeps commands by name and runs them from text lines. Both listen calls refuse, so lines come in
 * through runCommandLine.
 */
#include "engine/base/Console.h"

#include "engine/base/Log.h"

namespace veng {

bool Console::listenOnTCP(int /*port*/) { return false; }

bool Console::listenOnFileDescriptor(int /*fd*/) { return false; }

void Console::addCommand(const Command& command) {
    if (!command.name.empty()) _commands[command.name] = command;
}

bool Console::runCommandLine(int fd, const std::string& line) {
    // For "  fps  on off", start is 2, end 5 and argsStart 7, giving "on off". Only spaces
    // separate: a tab stays in the word.
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const size_t end = line.find(' ', start);
    const std::string name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto found = _commands.find(name);
    if (found == _commands.end()) return false;
    std::string args;
    if (end != std::string::npos) {
        const size_t argsStart = line.find_first_not_of(' ', end);
        if (argsStart != std::string::npos) args = line.substr(argsStart);
    }
    // The command may replace itself while it runs.
    const auto callback = found->second.callback;
    // A command with an empty callback still counts as found.
    if (callback) callback(fd, args);
    return true;
}

void Console::log(const char* text) {
    if (text) veng::log("%s", text);
}

}  // namespace veng
