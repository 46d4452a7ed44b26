// The Lua class "ScriptHandlerMgr": scripts file handlers of engine objects
// with their state's handler registry.
#include "bindings/auto/scripthandlers/handlers.h"
#include "engine/base/Ref.h"
#include "runtime/ToluaStyle.h"
#include "runtime/tolua_fix.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using binding::ToluaArgs;

// The manager a method on an object's handlers is called on, tested as its
// other arguments are, and that object (argument 2, which every such method
// takes first); the self error names the method's C function, as scripts have
// always been told.
ToluaArgs handlersCall(lua_State* L, const char* function, const char* cFunction) {
    return ToluaArgs::method<ScriptHandlerMgr>(L, function)
        .self_named("scriptHanlderMgr", cFunction)
        .object("cc.Ref");
}

}  // namespace

int tolua_Veng_ScriptHandlerMgr_getInstance00(lua_State* L) {
    ToluaArgs::static_call(L, "ScriptHandlerMgr", "getInstance").check();
    tolua_pushusertype(L, &ScriptHandlerMgr::of(L), "ScriptHandlerMgr");
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_registerScriptHandler00(lua_State* L) {
    auto* manager =
        handlersCall(L, "registerScriptHandler", "tolua_Veng_ScriptHandlerMgr_registerScriptHandler00")
            .function()
            .number()
            .self<ScriptHandlerMgr>();
    // No object (nil, or one already gone): storing the function would only
    // leave an id nobody releases. The kind is truncated toward zero.
    if (auto* object = binding::tolua_object<veng::Ref>(L, 2))
        manager->setHandler(object, binding::tolua_handler(L, 3), binding::tolua_number<std::int32_t>(L, 4));
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00(lua_State* L) {
    auto* manager =
        handlersCall(L, "unregisterScriptHandler", "tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00")
            .number()
            .self<ScriptHandlerMgr>();
    manager->dropHandler(binding::tolua_object<veng::Ref>(L, 2), binding::tolua_number<std::int32_t>(L, 3));
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00(lua_State* L) {
    auto* manager =
        handlersCall(L, "removeObjectAllHandlers", "tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00")
            .self<ScriptHandlerMgr>();
    manager->dropAllHandlers(binding::tolua_object<veng::Ref>(L, 2));
    return 1;
}
