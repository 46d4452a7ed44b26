#pragma once
// The client's application class: the engine calls it once to launch the
// scripts, and when the client goes to the background and comes back.
#include <vector>

#include "engine/platform/Application.h"

struct lua_State;

class AppDelegate : public veng::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    using Registration = int (*)(lua_State*);
    // What launch() opens: the engine modules after the script engine is
    // installed, the client's own Lua classes after the script key, each in
    // order. The program names them (veltrine/main.cpp) before the shell
    // runs, so the client's services know none of their bindings.
    static void setRegistrations(std::vector<Registration> engineModules,
                                 std::vector<Registration> clientClasses);

    // Frame interval, script engine, engine modules, script key, the client's
    // own Lua classes, "extern.pkg", then "platform/main.lua". False exactly
    // when the start script returns a non-zero number or true.
    bool launch();
    void enterBackground();
    void enterForeground();
    void initContextAttributes();

    // The engine's names for the same hooks.
    bool applicationDidFinishLaunching() override { return launch(); }
    void applicationDidEnterBackground() override { enterBackground(); }
    void applicationWillEnterForeground() override { enterForeground(); }
    void initGLContextAttrs() override { initContextAttributes(); }
};
