#include <cstdint>
#include <memory>
#include <optional>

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
#include "runtime/LuaHandler.h"
#include "runtime/LuaValueRef.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/LuaCallFunc.h"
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
    const LuaHandler* function = ScriptHandlerMgr::filed(owner(action), veng::HANDLER_CALL_FUNC);
    if (!function) return;
    // The action may run from inside a binding (a script calling execute):
    // that call's own slots stay where they are.
    LuaDelivery delivery(function->borrow());
    lua_State* L = delivery.state();
    if (!L) return;
    push_object_to_lua(L, "cc.Node", target);
    int argCount = 1;
    const bool pushedExtra = extra && extra->push(L);
    if (pushedExtra) {
        if (lua_istable(L, -1))
            argCount = 2;
        else
            lua_pop(L, 1);
    }
    delivery.call(argCount);
    if (pushedExtra) extra->reset();
}

}  // namespace

// The function id goes to the node's scheduler, which owns it from then on.
// An unreadable priority schedules nothing and keeps nothing.
int lua_veng_Node_scheduleUpdateWithPriorityLua(lua_State* L) {
    static constexpr binding::Binding b{"cc.Node:scheduleUpdateWithPriorityLua",
                                        "lua_veng_Node_scheduleUpdateWithPriorityLua",
                                        binding::Form::HandWritten, true, 2};
    return binding::method<veng::Node, binding::QuietCall>(L, b, [](binding::QuietCall& c, veng::Node* self) {
        return c.list<LuaHandler, std::int32_t>([self](LuaHandler& function, std::int32_t priority) {
            self->scheduleUpdateWithPriorityLua(function.release(), priority);
        });
    });
}

// scheduler:scheduleScriptFunc(function, interval, paused) -> entry id.
// The function id is handed to the scheduler, which owns it from then on; a
// value that is not a function gives id 0, which schedules nothing. Self is
// tested as in the generated methods, so a foreign or released object never
// reaches the engine.
int lua_veng_Scheduler_scheduleScriptFunc(lua_State* L) {
    static constexpr binding::Binding b{"cc.Scheduler:scheduleScriptFunc",
                                        "lua_veng_Scheduler_scheduleScriptFunc", binding::Form::HandWritten,
                                        true, 3};
    return binding::method<veng::Scheduler>(L, b, [](binding::Call& c, veng::Scheduler* self) {
        return c.list<LuaHandler, binding::Loose<float>, binding::Loose<bool>>(
            [self](LuaHandler& function, float interval, bool paused) {
                return self->scheduleScriptFunc(static_cast<unsigned int>(function.release()), interval,
                                                paused);
            });
    });
}

// scheduler:unscheduleScriptEntry(entryId): the id's low 32 bits after
// truncation, as the entry ids are unsigned 32-bit numbers.
int lua_veng_Scheduler_unscheduleScriptEntry(lua_State* L) {
    static constexpr binding::Binding b{"cc.Scheduler:unscheduleScriptEntry",
                                        "lua_veng_Scheduler_unscheduleScriptEntry",
                                        binding::Form::HandWritten, true, 1};
    return binding::method<veng::Scheduler, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::Scheduler* self) {
            return c.list<binding::Loose<std::uint32_t>>(
                [self](std::uint32_t entry) { self->unscheduleScriptEntry(entry); });
        });
}

// cc.CallFunc:create(function [, extra]): any extra value is referenced here;
// only a table is ever passed on.
int lua_veng_CallFunc_create(lua_State* L) {
    static constexpr binding::Binding b{"cc.CallFunc:create", "lua_veng_CallFunc_create",
                                        binding::Form::HandWritten, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<LuaHandler, std::optional<LuaValueRef>>([&](LuaHandler& function,
                                                                  std::optional<LuaValueRef> given) {
            CallFuncExtra extra;
            if (given) extra = std::make_shared<LuaValueRef>(std::move(*given));
            auto* action = new LuaCallFunc();
            // The callable keeps its own copy of the shared value: a run may
            // end the action that holds it.
            action->assignFunction(
                [extra](LuaCallFunc* running, veng::Node* target) { runCallFunc(extra, running, target); });
            action->autorelease();
            ScriptHandlerMgr::of(c.L).setHandler(owner(action), std::move(function), veng::HANDLER_CALL_FUNC);
            return static_cast<veng::CallFunc*>(action);
        });
    });
}
