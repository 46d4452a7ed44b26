// The client's process entry: one running instance at a time, the shell, and
// the shutdown in its order. SIGINT and SIGTERM end the main loop like a
// closed window; a script's os.exit still runs the shutdown on the way out.
#include "app/AppShell.h"
#include "engine/veng.h"
#include "platform/InstanceLock.h"
#include "platform/TerminationSignals.h"

#include <cstdlib>

namespace {
constexpr const char* kInstanceMutexName = "tarnek_Veltrinegame_mutex_release";

void shutdownAtExit() { AppShell::getInstance()->shutdown(); }
}  // namespace

int main() {
    // Before any thread exists, so every thread inherits the blocked mask.
    platform::blockTerminationSignals();

    platform::InstanceLock lock;
    if (lock.acquire(kInstanceMutexName) == platform::InstanceLock::Result::AlreadyHeld) {
        veng::MessageBox("游戏大厅已经启动！", "提示");
    } else {
        std::atexit(shutdownAtExit);
        platform::watchTerminationSignals([](int) { AppShell::requestStop(); });
        AppShell::getInstance()->run();
    }
    lock.close();
    return AppShell::getInstance()->shutdown();
}
