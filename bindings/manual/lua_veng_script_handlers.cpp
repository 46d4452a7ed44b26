#include <memory>

#include <tolua++.h>

#include "bindings/auto/core/actions_base.h"
#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/menus.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/scheduler.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"
#include "engine/base/Scheduler.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaValueRef.h"
#include "runtime/StackGuard.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ScalarConversions.h"
#include "script/HandlerKinds.h"
#include "script/LuaCallFunc.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// Handlers are filed under the object's engine identity, the address the
// engine reports events and deaths with.
const void* owner(veng::Ref* object) { return object; }

// The extra value given to "cc.CallFunc:create" is one reference that the
// action and all its clones share. The first run that finds a handler passes
// it (when it is a table) and releases it for all of them; one that no run
// released goes with the last of them.
using CallFuncExtra = std::shared_ptr<LuaValueRef>;

// One run of a call-function action: its handler gets the target (nil
// without one) and, on the first run only, a table extra value.
void runCallFunc(CallFuncExtra extra, LuaCallFunc* action, veng::Node* target) {
    const int functionId = ScriptHandlerMgr::findEngineHandler(owner(action), veng::HANDLER_CALL_FUNC);
    if (functionId == 0) return;
    LuaStack* stack = LuaEngine::existingStack();
    if (!stack) return;
    lua_State* L = stack->luaState();
    // The action may run from inside a binding (a script calling execute):
    // that call's own slots stay where they are.
    const StackGuard restore(L);
    if (target)
        stack->putObject(target, "cc.Node");
    else
        stack->putNil();
    int argCount = 1;
    const bool pushedExtra = extra && extra->push(L);
    if (pushedExtra) {
        if (lua_istable(L, -1))
            argCount = 2;
        else
            lua_pop(L, 1);
    }
    if (stack->putHandler(functionId)) {
        lua_insert(L, restore.level() + 1);
        stack->callFunction(argCount);
    }
    if (pushedExtra) extra->reset();
}

}  // namespace

// The function id goes to the node's scheduler, which owns it from then on.
// An unreadable priority schedules nothing and stores nothing.
int lua_veng_Node_scheduleUpdateWithPriorityLua(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.Node:scheduleUpdateWithPriorityLua", "lua_veng_Node_scheduleUpdateWithPriorityLua", 2);
    veng::Node* self = binding::checked_self_and_count<veng::Node>(L, b);
    std::int32_t priority = 0;
    if (read_int32_from_lua(L, 3, &priority, b.luaName))
        self->scheduleUpdateWithPriorityLua(LuaHandler::storeForEngine(L, 2), priority);
    return 0;
}

// scheduler:scheduleScriptFunc(function, interval, paused) -> entry id.
// The function id is handed to the scheduler, which owns it from then on; a
// value that is not a function gives id 0, which schedules nothing.
int lua_veng_Scheduler_scheduleScriptFunc(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.Scheduler:scheduleScriptFunc", "lua_veng_Scheduler_scheduleScriptFunc", 3);
    // Self is tested as in the generated methods, so a foreign or released
    // object never reaches the engine.
    veng::Scheduler* self = binding::checked_self_and_count<veng::Scheduler>(L, b);
    const int handler = LuaHandler::storeForEngine(L, 2);
    const float interval = luaconv::to_float(lua_tonumber(L, 3));
    const bool paused = lua_toboolean(L, 4) != 0;
    const unsigned int entry = self->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused);
    lua_pushnumber(L, static_cast<lua_Number>(entry));
    return 1;
}

// scheduler:unscheduleScriptEntry(entryId): the id's low 32 bits after
// truncation, as the entry ids are unsigned 32-bit numbers.
int lua_veng_Scheduler_unscheduleScriptEntry(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.Scheduler:unscheduleScriptEntry", "lua_veng_Scheduler_unscheduleScriptEntry", 1);
    veng::Scheduler* self = binding::checked_self_and_count<veng::Scheduler>(L, b);
    self->unscheduleScriptEntry(luaconv::to_uint32(lua_tonumber(L, 2)));
    return 0;
}

// cc.CallFunc:create(function [, extra]): any extra value is referenced here;
// only a table is ever passed on.
int lua_veng_CallFunc_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.CallFunc:create", "lua_veng_CallFunc_create", 1);
    binding::check_count(L, b, 2);
    LuaHandler function = LuaHandler::store(L, 2);
    CallFuncExtra extra;
    if (lua_gettop(L) == 3) extra = std::make_shared<LuaValueRef>(LuaValueRef::store(L, 3));
    auto* action = new LuaCallFunc();
    // The callable keeps its own copy of the shared value: a run may end the
    // action that holds it.
    action->assignFunction(
        [extra](LuaCallFunc* running, veng::Node* target) { runCallFunc(extra, running, target); });
    action->autorelease();
    ScriptHandlerMgr::of(L).setHandler(owner(action), std::move(function), veng::HANDLER_CALL_FUNC);
    binding::push_result(L, static_cast<veng::CallFunc*>(action));
    return 1;
}
