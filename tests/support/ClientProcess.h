// The real `veltrine` executable, started as a user starts it: on a work
// directory of the test's own with a lock directory of its own, headless or
// with a window on a display.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>

namespace test_support {

// The client the build made.
inline const std::string kClientBinary = VELTRINE_BINARY_DIR "/veltrine";

// How the client is started.
struct ClientLaunch {
    std::string name = "run";  // the output goes to <work directory><name>.out
    std::string program = kClientBinary;
    std::string display;  // a window on this display; headless when empty
    // The sanitizer's leak report at the client's end. Off unless asked for:
    // a client that a script ends does not give back what Lua owns.
    bool leakReport = false;
};

class ClientProcess {
public:
    ClientProcess(const std::string& workDir, const std::string& lockDir, const ClientLaunch& launch = {});
    // Kills the client if it still runs.
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    // Waits up to `limit` for the exit; false while it still runs.
    bool waitExit(std::chrono::milliseconds limit);
    bool exitedNormally() const;
    int exitCode() const;
    // The signal that ended the client; 0 when it exited or still runs.
    int endingSignal() const;
    // Sends `sig` once the client has blocked its termination signals (a
    // signal before that would kill the process before main runs); sends
    // nothing once the client is seen to have ended meanwhile.
    void signal(int sig);
    std::string output() const;
    // Waits until a thread of the client has taken the signal sent to it
    // (it is no longer pending for the process); false when time runs out
    // or the client ends first.
    bool waitSignalTaken(int sig, std::chrono::milliseconds limit);

private:
    bool terminationSignalsBlocked() const;
    // A signal mask of the client's /proc status ("SigBlk:", "ShdPnd:").
    unsigned long long statusMask(const char* field) const;

    pid_t _pid = -1;
    bool _exited = false;
    int _status = 0;
    std::string _outPath;
};

// Waits for `path` while the client runs; false when it ends first or time runs out.
bool waitForFile(ClientProcess& client, const std::string& path, std::chrono::milliseconds limit);
// Waits for `text` in the client's output; false when it ends first or time runs out.
bool waitForOutput(ClientProcess& client, const std::string& text, std::chrono::milliseconds limit);
// Waits until `holds` of the client's output so far; false when it ends first or time runs out.
bool waitForOutput(ClientProcess& client, const std::function<bool(const std::string&)>& holds,
                   std::chrono::milliseconds limit);

}  // namespace test_support
