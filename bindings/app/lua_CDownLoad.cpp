#include "bindings/app/lua_CDownLoad.h"

#include "bindings/app/app_binding_support.h"
#include "download/CDownLoad.h"
#include "script/tolua_fix.h"

using app_binding::argInt32;

namespace {

// Argument 1 as the service, after the argument tests have passed.
CDownLoad* self(lua_State* L) { return static_cast<CDownLoad*>(tolua_tousertype(L, 1, nullptr)); }

// The same, null after raising selfError when there is no service.
CDownLoad* selfOrError(lua_State* L, const char* selfError) {
    CDownLoad* service = self(L);
    if (!service) tolua_error(L, selfError, nullptr);
    return service;
}

// Tests self and that nothing follows; raises the method's error otherwise.
CDownLoad* checkSelfOnly(lua_State* L, const char* argumentError, const char* selfError) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CDownLoad", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, argumentError, &err);
        return nullptr;
    }
    return selfOrError(L, selfError);
}

int lua_CDownLoad_getInstance(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CDownLoad", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &err);
        return 0;
    }
    // No collector: the service lives until the stop at exit, never by Lua.
    tolua_pushusertype(L, CDownLoad::getInstance(), "CDownLoad");
    return 1;
}

int lua_CDownLoad_registerCallFunc(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CDownLoad", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        tolua_isvaluenil(L, 3, &err) || !toluafix_check_function(L, 3, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerCallFunc'.", &err);
        return 0;
    }
    CDownLoad* service = self(L);
    const int32_t kind = argInt32(L, 2);
    const int functionId = toluafix_store_function(L, 3, 0);
    if (!service) {
        // Nothing will ever call or release the id: drop it before raising.
        toluafix_release_function(L, functionId);
        tolua_error(L, "invalid 'self' in function 'registerCallFunc'", nullptr);
        return 0;
    }
    const int result = service->registerCallFunc(kind, functionId);
    // A refused kind keeps no handler, so its function is not kept either.
    if (result != 1) toluafix_release_function(L, functionId);
    lua_pushnumber(L, result);
    return 1;
}

int lua_CDownLoad_sumbitTask(lua_State* L) {
    tolua_Error err;
    bool ok = tolua_isusertype(L, 1, "CDownLoad", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
              tolua_isstring(L, 3, 0, &err) && tolua_isstring(L, 4, 0, &err) && tolua_isnumber(L, 5, 0, &err);
    for (int i = 6; ok && i <= 8; ++i) ok = tolua_isstring(L, i, 0, &err);
    if (!ok || !tolua_isnoobj(L, 9, &err)) {
        tolua_error(L, "#ferror in function 'sumbitTask'.", &err);
        return 0;
    }
    CDownLoad* service = selfOrError(L, "invalid 'self' in function 'sumbitTask'");
    if (!service) return 0;
    // A nil string reads as a null text; the service decides what that means.
    auto text = [L](int index) { return tolua_tostring(L, index, nullptr); };
    lua_pushnumber(L, service->sumbitTask(text(2), text(3), text(4), argInt32(L, 5), text(6), text(7), text(8)));
    return 1;
}

int lua_CDownLoad_terminateCurrentTask(lua_State* L) {
    CDownLoad* service = checkSelfOnly(L, "#ferror in function 'terminateCurrentTask'.",
                                       "invalid 'self' in function 'terminateCurrentTask'");
    if (!service) return 0;
    lua_pushnumber(L, service->terminateCurrentTask());
    return 1;
}

int lua_CDownLoad_terminateTask(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CDownLoad", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'terminateTask'.", &err);
        return 0;
    }
    CDownLoad* service = selfOrError(L, "invalid 'self' in function 'terminateTask'");
    if (!service) return 0;
    lua_pushnumber(L, service->terminateTask(tolua_tostring(L, 2, nullptr)));
    return 1;
}

int lua_CDownLoad_terminateAllTask(lua_State* L) {
    CDownLoad* service = checkSelfOnly(L, "#ferror in function 'terminateAllTask'.",
                                       "invalid 'self' in function 'terminateAllTask'");
    if (!service) return 0;
    lua_pushnumber(L, service->terminateAllTask());
    return 1;
}

}  // namespace

int lua_CDownLoad_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CDownLoad");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CDownLoad", "CDownLoad", "", nullptr);
    tolua_beginmodule(L, "CDownLoad");
    tolua_function(L, "getInstance", lua_CDownLoad_getInstance);
    tolua_function(L, "registerCallFunc", lua_CDownLoad_registerCallFunc);
    tolua_function(L, "sumbitTask", lua_CDownLoad_sumbitTask);
    tolua_function(L, "terminateCurrentTask", lua_CDownLoad_terminateCurrentTask);
    tolua_function(L, "terminateTask", lua_CDownLoad_terminateTask);
    tolua_function(L, "terminateAllTask", lua_CDownLoad_terminateAllTask);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
