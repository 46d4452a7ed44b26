#include "script/ScriptHandlerMgr.h"

#include <algorithm>
#include <cstdio>

#include <tolua++.h>

#include "engine/base/Ref.h"
#include "script/LuaEngine.h"
#include "script/conversions/NumberNarrowing.h"
#include "script/tolua_fix.h"

namespace {

ScriptHandlerMgr* g_manager = nullptr;

void releaseFunctionId(int functionId) {
    // Ids only mean something while the engine's state exists; during
    // shutdown there is nothing left to release them from.
    if (LuaEngine* engine = LuaEngine::existingInstance())
        engine->releaseHandler(functionId);
}

}  // namespace

ScriptHandlerMgr* ScriptHandlerMgr::instance() {
    if (!g_manager)
        g_manager = new ScriptHandlerMgr();
    return g_manager;
}

ScriptHandlerMgr::~ScriptHandlerMgr() {
    if (g_manager == this)
        g_manager = nullptr;
}

void ScriptHandlerMgr::setHandler(const void* object, int functionId, int kind) {
    if (!object)
        return;
    dropHandler(object, kind);
    _handlers[object].emplace_back(kind, functionId);
}

int ScriptHandlerMgr::allocateCustomKind(const void* object, int functionId) {
    if (!object)
        return 0;
    HandlerList& list = _handlers[object];
    // Never below the first custom kind, so a custom handler can never take
    // the place of a fixed kind the object also holds.
    int kind = kCustomKindFirst;
    for (const HandlerPair& pair : list)
        if (pair.first >= kind)
            kind = pair.first + 1;
    list.emplace_back(kind, functionId);
    return kind;
}

int ScriptHandlerMgr::findHandler(const void* object, int kind) const {
    if (!object)
        return 0;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end())
        return 0;
    for (const HandlerPair& pair : entry->second)
        if (pair.first == kind)
            return pair.second;
    return 0;
}

void ScriptHandlerMgr::dropHandler(const void* object, int kind) {
    if (!object)
        return;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end())
        return;
    HandlerList& list = entry->second;
    auto pair = std::find_if(list.begin(), list.end(),
                             [kind](const HandlerPair& p) { return p.first == kind; });
    if (pair == list.end())
        return;
    int functionId = pair->second;
    list.erase(pair);
    releaseFunctionId(functionId);
}

void ScriptHandlerMgr::dropAllHandlers(const void* object) {
    if (!object)
        return;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end())
        return;
    // Take the list out first: releasing may run code that touches the map.
    HandlerList list = std::move(entry->second);
    _handlers.erase(entry);
    for (const HandlerPair& pair : list)
        releaseFunctionId(pair.second);
}

const ScriptHandlerMgr::HandlerList* ScriptHandlerMgr::handlersOf(const void* object) const {
    auto entry = _handlers.find(object);
    return entry == _handlers.end() ? nullptr : &entry->second;
}

// The Lua class "ScriptHandlerMgr".
namespace {

// The manager a method is called on; null after raising the error that names
// the method's C function, as scripts have always been told.
ScriptHandlerMgr* selfManager(lua_State* L, const char* cFunction) {
    auto* manager = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!manager) {
        // A fixed buffer: the error unwinds past this frame.
        char message[160];
        std::snprintf(message, sizeof message, "invalid 'scriptHanlderMgr' in function '%s'\n", cFunction);
        tolua_error(L, message, nullptr);
    }
    return manager;
}

int tolua_Veng_ScriptHandlerMgr_getInstance00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &err);
        return 0;
    }
    tolua_pushusertype(L, ScriptHandlerMgr::instance(), "ScriptHandlerMgr");
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_registerScriptHandler00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &err) ||
        !toluafix_check_function(L, 3, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 4, 0, &err) || !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    auto* manager = selfManager(L, "tolua_Veng_ScriptHandlerMgr_registerScriptHandler00");
    if (!manager)
        return 0;
    auto* object = static_cast<veng::Ref*>(tolua_tousertype(L, 2, nullptr));
    int kind = luaconv::to_int32(tolua_tonumber(L, 4, 0));
    // No object (nil, or one already gone): storing the function would only
    // leave an id nobody releases.
    if (object) {
        int functionId = toluafix_ref_function(L, 3, 0);
        manager->setHandler(object, functionId, kind);
    }
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    auto* manager = selfManager(L, "tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00");
    if (!manager)
        return 0;
    auto* object = static_cast<veng::Ref*>(tolua_tousertype(L, 2, nullptr));
    manager->dropHandler(object, luaconv::to_int32(tolua_tonumber(L, 3, 0)));
    return 1;
}

int tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &err);
        return 0;
    }
    auto* manager = selfManager(L, "tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00");
    if (!manager)
        return 0;
    manager->dropAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 1;
}

}  // namespace

int lua_veng_ScriptHandlerMgr_define_class(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", tolua_Veng_ScriptHandlerMgr_getInstance00);
    tolua_function(L, "registerScriptHandler", tolua_Veng_ScriptHandlerMgr_registerScriptHandler00);
    tolua_function(L, "unregisterScriptHandler", tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00);
    tolua_function(L, "removeObjectAllHandlers", tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
