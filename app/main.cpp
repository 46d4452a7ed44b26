// The client's process entry: one running instance at a time, the shell, and
// the shutdown in its order. SIGINT and SIGTERM end the main loop like a
// closed window; a script's os.exit still runs the shutdown on the way out.
//
// This is also where the program is composed: the only file that names the
// Lua registrations. The script host gets the engine modules every state
// opens, the launch the modules and client classes it opens.
#include "app/AppDelegate.h"
#include "app/AppShell.h"
#include "bindings/app/lua_CBitop.h"
#include "bindings/app/lua_CDownLoad.h"
#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CGamePackge.h"
#include "bindings/app/lua_CLong.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "bindings/app/lua_LinkLabelEx.h"
#include "bindings/app/lua_RichTextUI.h"
#include "bindings/app/lua_Tools.h"
#include "bindings/app/lua_WindModule.h"
#include "bindings/module_openers.h"
#include "engine/veng.h"
#include "platform/InstanceLock.h"
#include "platform/TerminationSignals.h"
#include "script/LuaStack.h"

#include <cstdlib>
#include <iterator>

namespace {
constexpr const char* kInstanceMutexName = "tarnek_Veltrinegame_mutex_release";

// The client's own Lua classes, in the order the launch defines them.
constexpr AppDelegate::Registration kClientClasses[] = {
    lua_WindModule_define_classes, lua_CNetStream_define_classes,  lua_IClientSocket_define_classes,
    lua_CLong_define_classes,      lua_CBitop_define_classes,      lua_CGamePackge_define_classes,
    lua_CFileTools_define_classes, lua_CDownLoad_define_classes,   lua_Tools_define_classes,
    lua_RichTextUI_define_classes, lua_LinkLabelEx_define_classes,
};

void composeRegistrations() {
    LuaStack::setStateOpeners({std::begin(bindings::kStateOpeners), std::end(bindings::kStateOpeners)});
    AppDelegate::setRegistrations({std::begin(bindings::kLaunchOpeners), std::end(bindings::kLaunchOpeners)},
                                  {std::begin(kClientClasses), std::end(kClientClasses)});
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
        AppShell::getInstance()->run();
    }
    lock.close();
    return AppShell::getInstance()->shutdown();
}
