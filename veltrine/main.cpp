// The client's process entry: one running instance at a time, the shell, and
// the shutdown in its order. SIGINT and SIGTERM end the main loop like a
// closed window (a second one, or a main loop that does not end soon after
// the first, ends the process at once); a script's os.exit still runs the
// shutdown on the way out.
//
// This is also where the program is composed: the script host gets the
// engine modules every state opens, the launch the modules and client
// classes it opens (the lists live in bindings/module_openers.h and
// bindings/app/lua_client_classes.h).
#include "app/AppShell.h"
#include "bindings/app/lua_client_classes.h"
#include "bindings/module_openers.h"
#include "engine/veng.h"
#include "platform/InstanceLock.h"
#include "platform/TerminationSignals.h"
#include "script/LuaStack.h"
#include "veltrine/AppDelegate.h"

#include <cstdlib>
#include <iterator>

namespace {
constexpr const char* kInstanceMutexName = "tarnek_Veltrinegame_mutex_release";

void composeRegistrations() {
    LuaStack::setStateOpeners({std::begin(bindings::kStateOpeners), std::end(bindings::kStateOpeners)});
    AppDelegate::setRegistrations({std::begin(bindings::kLaunchOpeners), std::end(bindings::kLaunchOpeners)},
                                  {std::begin(bindings::kClientClasses), std::end(bindings::kClientClasses)});
}

void shutdownAtExit() { AppShell::getInstance()->shutdown(); }
}  // namespace

int main() {
    composeRegistrations();
    // Before any thread exists, so every thread inherits the blocked mask.
    platform::blockTerminationSignals();

    platform::InstanceLock lock;
    if (lock.acquire(kInstanceMutexName) == platform::InstanceLock::Result::AlreadyHeld) {
        veng::MessageBox("游戏大厅已经启动！", "提示");
    } else {
        std::atexit(shutdownAtExit);
        platform::watchTerminationSignals([](int) { AppShell::requestStop(); });
        // The engine's application, kept until the process ends.
        AppShell::getInstance()->run(*new AppDelegate());
        platform::terminationAnswered();
    }
    lock.close();
    return AppShell::getInstance()->shutdown();
}
