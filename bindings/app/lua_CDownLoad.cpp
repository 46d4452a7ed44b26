#include "bindings/app/lua_CDownLoad.h"

#include "bindings/runtime/ToluaStyle.h"
#include "download/CDownLoad.h"

BINDING_LUA_CLASS(CDownLoad, "CDownLoad", true);

namespace {

using binding::push_number;
using binding::tolua_text;
using binding::ToluaArgs;

int lua_CDownLoad_getInstance(lua_State* L) {
    ToluaArgs::static_call(L, "CDownLoad", "getInstance").check();
    // No collector: the service lives until the stop at exit, never by Lua.
    tolua_pushusertype(L, CDownLoad::getInstance(), "CDownLoad");
    return 1;
}

int lua_CDownLoad_registerCallFunc(lua_State* L) {
    auto* service =
        ToluaArgs::method<CDownLoad>(L, "registerCallFunc").number().value_function().self<CDownLoad>();
    // A refused kind keeps no handler, so its function is released at once.
    return push_number(L, service->registerCallFunc(binding::tolua_int32(L, 2), binding::tolua_handler(L, 3)));
}

int lua_CDownLoad_sumbitTask(lua_State* L) {
    auto* service = ToluaArgs::method<CDownLoad>(L, "sumbitTask")
                        .text()
                        .text()
                        .text()
                        .number()
                        .text()
                        .text()
                        .text()
                        .self<CDownLoad>();
    // A nil string reads as a null text; the service decides what that means.
    return push_number(L, service->sumbitTask(tolua_text(L, 2), tolua_text(L, 3), tolua_text(L, 4),
                                              binding::tolua_int32(L, 5), tolua_text(L, 6), tolua_text(L, 7),
                                              tolua_text(L, 8)));
}

int lua_CDownLoad_terminateCurrentTask(lua_State* L) {
    auto* service = ToluaArgs::method<CDownLoad>(L, "terminateCurrentTask").self<CDownLoad>();
    return push_number(L, service->terminateCurrentTask());
}

int lua_CDownLoad_terminateTask(lua_State* L) {
    auto* service = ToluaArgs::method<CDownLoad>(L, "terminateTask").text().self<CDownLoad>();
    return push_number(L, service->terminateTask(tolua_text(L, 2)));
}

int lua_CDownLoad_terminateAllTask(lua_State* L) {
    auto* service = ToluaArgs::method<CDownLoad>(L, "terminateAllTask").self<CDownLoad>();
    return push_number(L, service->terminateAllTask());
}

}  // namespace

int lua_CDownLoad_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"getInstance", lua_CDownLoad_getInstance},
        {"registerCallFunc", lua_CDownLoad_registerCallFunc},
        {"sumbitTask", lua_CDownLoad_sumbitTask},
        {"terminateCurrentTask", lua_CDownLoad_terminateCurrentTask},
        {"terminateTask", lua_CDownLoad_terminateTask},
        {"terminateAllTask", lua_CDownLoad_terminateAllTask},
        {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "CDownLoad", "", nullptr, methods);
    return 1;
}
