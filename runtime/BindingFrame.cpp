#include "runtime/BindingFrame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ClassEvents.h"
#include "runtime/ClassMetatables.h"
#include "runtime/TwinMetatables.h"

namespace binding {

namespace {

Message wrong_count_entry(Form form) {
    switch (form) {
        case Form::Static:
            return Message::CountOfStatic;
        case Form::StaticOverloaded:
            return Message::CountOfOverloadedStatic;
        case Form::HandWritten:
            return Message::CountOfHandWritten;
        case Form::HandWrittenTerse:
            return Message::CountOfHandWrittenTerse;
        case Form::HandWrittenIndented:
            return Message::CountOfHandWrittenIndented;
        default:
            break;
    }
    return Message::CountOfMethod;
}

// "ccui.CheckBox:addEventListener" names the method "addEventListener" of
// the class "CheckBox" (or of the description's count class). Plain
// buffers, as the raise does not return.
struct NamedMethod {
    const char* method;
    char classText[128];
};

NamedMethod named_method(const Binding& b) {
    NamedMethod named{};
    const char* colon = std::strchr(b.luaName, ':');
    named.method = colon ? colon + 1 : b.luaName;
    const char* classStart = b.luaName;
    for (const char* p = b.luaName; p < named.method; ++p)
        if (*p == '.') classStart = p + 1;
    const char* classText = b.countClass ? b.countClass : classStart;
    const std::size_t available = b.countClass ? std::strlen(b.countClass) : colon ? colon - classStart : 0;
    const std::size_t length = std::min<std::size_t>(available, sizeof named.classText - 1);
    std::memcpy(named.classText, classText, length);
    named.classText[length] = '\0';
    return named;
}

}  // namespace

void raise_wrong_count(lua_State* L, const Binding& b, int argc) {
    switch (b.form) {
        case Form::MethodOfClass: {
            const NamedMethod named = named_method(b);
            raise_method_of_class_count(L, named.method, named.classText, argc, b.expected);
        }
        case Form::MethodOfClassHas: {
            const NamedMethod named = named_method(b);
            raise_method_of_class_has_count(L, named.method, named.classText, argc, b.expected);
        }
        case Form::FunctionOfClass: {
            const NamedMethod named = named_method(b);
            raise_function_of_class_count(L, b.luaName, named.classText, argc, b.expected);
        }
        case Form::FunctionInNode:
            raise_function_in_node_count(L, b.luaName, argc, b.expected);
        case Form::CountInFunction:
            raise_count_in_function(L, named_method(b).method, b.nativeName, argc, b.expected);
        case Form::BareCreate:
            raise_bare_create_count(L, argc, b.expected);
        default:
            raise_count_message(L, wrong_count_entry(b.form), b.luaName, argc, b.expected);
    }
}

void raise_invalid_arguments(lua_State* L, const Binding& b) { raise_naming(L, b.unreadable, b.nativeName); }

bool class_table(lua_State* L, const char* luaClass) {
    tolua_Error error;
    return tolua_isusertable(L, 1, luaClass, 0, &error) != 0;
}

bool object_or_nil(lua_State* L, const char* luaClass) {
    tolua_Error error;
    return tolua_isusertype(L, 1, luaClass, 0, &error) != 0;
}

void raise_invalid_self(lua_State* L, const Binding& b) { raise_invalid_self_of(L, b.nativeName); }

namespace {

// The __index of every declared class, in Lua so that LuaJIT compiles the
// method lookup into the caller's trace (a C __index stops the compiler at
// every `obj:method()`). It answers as tolua++'s own does: the object's peer
// first (read from the peer mirror, as Lua cannot see a userdata's
// environment), then each class from the object's up to its last base, where
// a method is returned and a C variable of that class (".get") is left to
// tolua++'s handler. A class table finds entries of its bases the same way.
// Everything unusual (numeric keys, class variables) goes to that handler,
// `fallback`, as well. Objects without peers mostly do not come here: their
// metatable is the class's direct twin (see tolua_fix.h), whose __index is
// the class table, and only what the class table lacks reaches the base's
// __index, as a class table read.
//
// The walk up the bases is written out for the first levels: a loop inside
// a metamethod keeps LuaJIT from compiling the caller's loop, and deeper
// hierarchies than that are rare enough for the loop that follows.
constexpr int kUnrolledLevels = 8;

std::string index_event_factory() {
    std::string code =
        "local peers, fallback = ...\n"
        "local type, rawget, getmetatable, tonumber = type, rawget, getmetatable, tonumber\n"
        // One class: found (and what), or not found and the next class.
        "local function step(class, obj, key)\n"
        "  local v = rawget(class, key)\n"
        "  if v ~= nil then return true, v end\n"
        "  local get = rawget(class, '.get')\n"
        "  if type(get) == 'table' and rawget(get, key) ~= nil then return true, fallback(obj, key) end\n"
        "  return false, nil, getmetatable(class)\n"
        "end\n"
        "local function miss(obj, key)\n"
        "  if tonumber(key) ~= nil then return fallback(obj, key) end\n"
        "  return nil\n"
        "end\n"
        // A class table: what its own table lacks is found in its Lua bases,
        // as for its objects, so a class without "new" builds an object of
        // the nearest base that has one. C variables and numeric keys are
        // tolua++'s; any other key finds nothing (tolua++ would hand such a
        // read from base to base until the stack overflows).
        "local function class_walk(base, class, key)\n"
        "  while type(base) == 'table' do\n"
        "    local v = rawget(base, key)\n"
        "    if v ~= nil then return v end\n"
        "    base = getmetatable(base)\n"
        "  end\n"
        "  return fallback(class, key)\n"
        "end\n"
        "local function class_entry(class, key)\n"
        "  local kind = type(key)\n"
        "  if kind ~= 'string' then\n"
        "    if kind == 'number' then return fallback(class, key) end\n"
        "    return nil\n"
        "  end\n"
        "  local base, v = getmetatable(class)\n";
    // Objects that use their class's direct twin find inherited methods
    // here (the class table misses, its base's __index runs): written out
    // as the objects' walk is.
    for (int level = 0; level < kUnrolledLevels; ++level)
        code +=
            "  if type(base) ~= 'table' then return fallback(class, key) end\n"
            "  v = rawget(base, key)\n"
            "  if v ~= nil then return v end\n"
            "  base = getmetatable(base)\n";
    code +=
        "  return class_walk(base, class, key)\n"
        "end\n"
        "local function walk(class, obj, key)\n"
        "  local found, v\n"
        "  while type(class) == 'table' do\n"
        "    found, v, class = step(class, obj, key)\n"
        "    if found then return v end\n"
        "  end\n"
        "  return miss(obj, key)\n"
        "end\n"
        "return function(obj, key)\n"
        "  if type(obj) == 'table' then return class_entry(obj, key) end\n"
        "  if type(key) ~= 'string' or type(obj) ~= 'userdata' then return fallback(obj, key) end\n"
        "  local peer = peers[obj]\n"
        "  if peer ~= nil then\n"
        "    local v = peer[key]\n"
        "    if v ~= nil then return v end\n"
        "  end\n"
        "  local class, found, v = getmetatable(obj)\n";
    for (int level = 0; level < kUnrolledLevels; ++level)
        code +=
            "  if type(class) ~= 'table' then return miss(obj, key) end\n"
            "  found, v, class = step(class, obj, key)\n"
            "  if found then return v end\n";
    code +=
        "  return walk(class, obj, key)\n"
        "end\n";
    return code;
}

// Where a state keeps the compiled factory of the Lua __index.
char index_factory_key;

// Pushes a Lua __index with `fallback` (at the top, popped) as tolua++'s
// handler; pushes nothing and returns false when the state has no peer
// mirror (not opened by the script host) or the factory does not load.
bool push_lua_index_event(lua_State* L) {
    if (!toluafix_push_peer_index(L)) return false;  // fallback peers
    lua_pushlightuserdata(L, &index_factory_key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        const std::string factory = index_event_factory();
        if (luaL_loadbuffer(L, factory.data(), factory.size(), "=class __index") != 0) {
            lua_pop(L, 2);
            return false;
        }
        lua_pushlightuserdata(L, &index_factory_key);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }                   // fallback peers factory
    lua_insert(L, -3);  // factory fallback peers
    lua_insert(L, -2);  // factory peers fallback
    lua_call(L, 2, 1);  // __index
    return true;
}

// The same lookup in C, for states without the peer mirror.
int index_event(lua_State* L) {
    const int objectType = lua_type(L, 1);
    if ((objectType == LUA_TUSERDATA || objectType == LUA_TTABLE) && lua_type(L, 2) == LUA_TSTRING) {
        if (objectType == LUA_TUSERDATA) {
            lua_getfenv(L, 1);
            if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
                lua_pushvalue(L, 2);
                lua_gettable(L, -2);
                if (!lua_isnil(L, -1)) return 1;
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        if (lua_getmetatable(L, 1)) {
            for (;;) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (!lua_isnil(L, -1)) return 1;
                lua_pop(L, 1);
                if (!lua_getmetatable(L, -1)) break;
                lua_remove(L, -2);
            }
        }
        lua_settop(L, 2);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// The Lua __index made last, with the handler it falls back on. Guarded
// classes share one handler (the checked entry), so they share one __index
// instead of each compiling its own.
char last_index_key;

// As push_lua_index_event, reusing the last __index made when its handler is
// the one at the top.
bool push_shared_lua_index_event(lua_State* L) {
    lua_pushlightuserdata(L, &last_index_key);
    lua_rawget(L, LUA_REGISTRYINDEX);  // fallback last
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        const bool same = lua_rawequal(L, -1, -3) != 0;
        lua_pop(L, 1);
        if (same) {
            lua_rawgeti(L, -1, 2);  // fallback last index
            lua_replace(L, -3);
            lua_pop(L, 1);  // index
            return true;
        }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, -1);  // fallback fallback
    if (!push_lua_index_event(L)) {
        lua_pop(L, 1);
        return false;
    }  // fallback index
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, -3);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 2);  // fallback index last
    lua_pushlightuserdata(L, &last_index_key);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_replace(L, -2);  // index
    return true;
}

void install_lua_index_event(lua_State* L, const char* luaName) {
    lua_getfield(L, LUA_REGISTRYINDEX, luaName);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // Only tolua++'s handler is replaced: a class declared again already has
    // ours, a Lua function.
    lua_getfield(L, -1, "__index");
    if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != index_event) {
        lua_pushvalue(L, -1);
        if (push_shared_lua_index_event(L)) {
            lua_setfield(L, -3, "__index");
            lua_pop(L, 1);
        } else {
            lua_pop(L, 1);
            lua_pushcclosure(L, index_event, 1);
            lua_setfield(L, -2, "__index");
        }
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}  // namespace

void install_index_event(lua_State* L, const char* luaName, bool guarded) {
    if (!guarded) toluafix_guard_class(L, luaName);
    install_lua_index_event(L, luaName);
}

void declare_class(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                   lua_CFunction collector, const luaL_Reg* methods, const Variable* variables) {
    int methodCount = 0;
    while (methods[methodCount].name) ++methodCount;
    const bool guarded = make_class_metatables(L, luaName, luaBase, methodCount, variables && variables->name,
                                               collector != nullptr);
    tolua_usertype(L, luaName);
    tolua_cclass(L, plainName, luaName, luaBase, collector);
    tolua_beginmodule(L, plainName);
    for (const Variable* v = variables; v && v->name; ++v) tolua_variable(L, v->name, v->getter, v->setter);
    for (const luaL_Reg* m = methods; m->name; ++m) tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    install_index_event(L, luaName, guarded);
    class_declared(L);
}

void register_functions(lua_State* L, const char* path, const ModuleFunction* functions) {
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    int opened = 1;
    for (const char* part = std::strcmp(path, "_G") == 0 ? nullptr : path; part; ++opened) {
        const char* end = std::strchr(part, '.');
        const std::string name = end ? std::string(part, end) : std::string(part);
        tolua_module(L, name.c_str(), 0);
        tolua_beginmodule(L, name.c_str());
        part = end ? end + 1 : nullptr;
    }
    for (const ModuleFunction* f = functions; f->name; ++f) {
        if (!f->upvalue) {
            tolua_function(L, f->name, f->function);
            continue;
        }
        lua_pushstring(L, f->name);
        lua_pushstring(L, f->upvalue);
        lua_pushcclosure(L, f->function, 1);
        lua_rawset(L, -3);
    }
    while (opened-- > 0) tolua_endmodule(L);
}

}  // namespace binding
