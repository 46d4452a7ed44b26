// The call-function action that the Lua binding of cc.CallFunc makes: its
// callback is a native callable taking (the action, its target), and its
// Lua handler (kind 2 in ScriptHandlerMgr) travels with every clone.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

class LuaCallFunc : public veng::CallFunc {
public:
    using Callback = std::function<void(LuaCallFunc*, veng::Node*)>;

    // An action with no callback; the caller autoreleases it.
    LuaCallFunc() = default;

    // Replaces the callback by a copy of `callback`; always true.
    bool assignFunction(const Callback& callback);

    // With a callback, calls it with (this action, the target); without, runs
    // the engine's own call.
    void execute() override;

    // A copy carrying its own id for the same Lua function; without a Lua
    // handler (none given, or taken away) the copy holds none either.
    LuaCallFunc* clone() const override;

private:
    Callback _callback;
};
