#include "script/LuaStack.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/StackRoom.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/Numbers.h"
#include "engine/deprecated/String.h"
#include "engine/platform/FileUtils.h"
#include "runtime/CollectorPause.h"
#include "runtime/DeliveryFrame.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/Messages.h"
#include "runtime/OwnedObjects.h"
#include "runtime/StackGuard.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"
#include "script/LibraryNesting.h"
#include "script/LuaCallRoom.h"
#include "script/LuaModuleLoader.h"
#include "script/ScriptErrorLog.h"
#include "script/Xxtea.h"

namespace {

// The text print and release_print build from their arguments.
std::string printText(lua_State* L) {
    std::string text;
    int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) text += '\t';
        switch (lua_type(L, i)) {
            case LUA_TTABLE:
                text += "table";
                break;
            case LUA_TNIL:
                text += "nil";
                break;
            case LUA_TBOOLEAN:
                text += lua_toboolean(L, i) ? "true" : "false";
                break;
            case LUA_TFUNCTION:
                text += "function";
                break;
            case LUA_TLIGHTUSERDATA:
                text += "lightuserdata";
                break;
            case LUA_TTHREAD:
                text += "thread";
                break;
            case LUA_TNUMBER:
            case LUA_TSTRING: {
                size_t length = 0;
                const char* s = lua_tolstring(L, i, &length);
                text.append(s, length);
                break;
            }
            default:
                text += lua_typename(L, lua_type(L, i));
                break;
        }
    }
    return text;
}

// Lua's print writes nothing in this client.
int script_print(lua_State* /*L*/) { return 0; }

int script_release_print(lua_State* L) {
    veng::log(binding::message_format(binding::Message::ScriptPrint), printText(L).c_str());
    return 0;
}

int reportUnhandledError(lua_State* L) {
    logScriptError(L, 1);
    return 0;
}

// The delivery paths' steps, kept here rather than as members so that the
// compiler can fold them into their callers: the members are exported, and
// calls between exported functions of a shared library stay calls.

// How deep calls into Lua may nest, over every state and coroutine: a
// handler that raises an event runs the next handler on the same C stack,
// below the frames of the dispatch, the binding and (for a handler that is a
// coroutine) the resume. Lua's own limit counts only the Lua stack of one
// coroutine, so it stops nothing when each level is a coroutine of its own,
// and in the sanitizer build the C stack runs out before it. This bound uses
// a fraction of the C stack in every build and leaves room for the message
// handler that reports the refusal.
constexpr int32_t kMaxNestedCalls = 200;
// Calls that a refusal's message handler may make in turn, each refused
// again, before a refusal runs no handler at all.
constexpr int32_t kRefusalHandlerLevels = 8;

// The calls into Lua running now, on every stack: the call depth.
int32_t s_nestedCalls = 0;
// The C stack a call into Lua leaves for what it may start (LuaCallRoom.h):
// the bound keeps nesting to 200 calls, but 200 walks, each started from an
// event of the one before, would not fit any stack, so a call is also
// refused as one past the bound when the room left is too little.
using script_room::kLeastRefusalRoom;
using script_room::kLeastRoom;

// The call depth at which the bound last refused a call (-1: none since the
// mark was cleared).
int32_t s_refusedAt = -1;

// A call into Lua, counted in the call depth for as long as it runs.
struct CountedCall {
    CountedCall() { ++s_nestedCalls; }
    ~CountedCall() { --s_nestedCalls; }
    CountedCall(const CountedCall&) = delete;
    CountedCall& operator=(const CountedCall&) = delete;
};

// The message table's text names the bound.
static_assert(kMaxNestedCalls == 200, "the message names the bound");

int raiseTooDeep(lua_State* L) {
    lua_pushstring(L, binding::message_format(binding::Message::NestedTooDeep));
    return lua_error(L);
}

// A call past the bound: its function and arguments are dropped, and it
// fails as a call raising a stack overflow would, through its message
// handler, so the error is reported as every other handler's is.
[[gnu::noinline, gnu::cold]] int refuseTooDeep(lua_State* L, int argCount, int resultCount,
                                               int handlerIndex) {
    const int32_t depth = s_nestedCalls;
    if (handlerIndex < 0) handlerIndex = lua_gettop(L) + handlerIndex + 1;
    lua_pop(L, argCount + 1);
    if (s_nestedCalls >= kMaxNestedCalls + kRefusalHandlerLevels || veng::stackRoom() < kLeastRefusalRoom) {
        // The message handler itself keeps raising events, or may not start
        // a walk here: report and stop.
        lua_pushstring(L, binding::message_format(binding::Message::NestedTooDeep));
        if (handlerIndex != 0) logScriptError(L, -1);
        s_refusedAt = depth;
        return LUA_ERRRUN;
    }
    lua_pushcfunction(L, raiseTooDeep);
    int status;
    {
        const CountedCall counted;
        status = lua_pcall(L, 0, resultCount, handlerIndex);
    }
    // Marked last, after whatever the message handler ran.
    s_refusedAt = depth;
    return status;
}

// The protected call every operation that runs Lua makes, counted in the
// call depth for its time. An error is left to the message handler at
// `handlerIndex`; with none (0) the caller logs it.
inline int runHandled(lua_State* L, int argCount, int resultCount, int handlerIndex) {
    if (s_nestedCalls >= kMaxNestedCalls || veng::stackRoom() < kLeastRoom)
        return refuseTooDeep(L, argCount, resultCount, handlerIndex);
    // Keeps the count in memory between the test and the increment: each is
    // then one instruction on it, with no copy in a register to write back.
    asm volatile("" ::: "memory");
    const CountedCall counted;
    return lua_pcall(L, argCount, resultCount, handlerIndex);
}

// The same with the message handler at `handlerIndex`, or with none (0):
// then the error is logged here.
inline int runProtected(lua_State* L, int argCount, int resultCount, int handlerIndex) {
    int status = runHandled(L, argCount, resultCount, handlerIndex);
    if (status != 0 && handlerIndex == 0) logScriptError(L, -1);
    return status;
}

// Calls the function of the frame that push_delivery_frame put above `frame`
// with the `argCount` values above it (exactly those), answers its first
// result as an integer (0 on an error or without a function) and leaves the
// stack at `level`.
inline int callFrame(lua_State* L, int frame, int argCount, int level) {
    const StackGuard restore(L, level);
    if (delivery_function_found(L, frame + 2) && runHandled(L, argCount, 1, frame + 1) == 0)
        return delivery_result(L, -1);
    return 0;
}

bool endsWith(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::vector<lua_CFunction>& stateOpeners() {
    static std::vector<lua_CFunction> openers;
    return openers;
}

}  // namespace

void LuaStack::setStateOpeners(std::vector<lua_CFunction> openers) { stateOpeners() = std::move(openers); }

LuaStack* LuaStack::newStack() {
    auto* stack = new LuaStack();
    stack->openState();
    stack->autorelease();
    return stack;
}

bool LuaStack::openState() {
    _state = luaL_newstate();
    // The state's owned handlers are called through this stack.
    const std::shared_ptr<LuaStateLink>& link = LuaRuntime::of(_state).link();
    link->state = _state;
    link->caller = this;
    const binding::CollectorPause registering(_state);
    luaL_openlibs(_state);
    bound_library_nesting(_state);
    toluafix_open_maps(_state);
    // tolua++'s opener with the host's additions, ahead of any registration
    // (the registrations' own tolua_open calls then find it done).
    toluafix_open_tolua(_state);
    // The deliveries' registry slots, read on every call.
    const DeliverySlots slots = open_delivery_slots(_state, reportUnhandledError);
    _tracebackName = slots.tracebackName;
    _deliveryHandler = slots.messageHandler;

    static const luaL_Reg printFunctions[] = {
        {"print", script_print},
        {"release_print", script_release_print},
        {nullptr, nullptr},
    };
    luaL_register(_state, "_G", printFunctions);
    lua_pop(_state, 1);

    // The state's type-name maps start empty: its registrations fill them.
    for (lua_CFunction open : stateOpeners()) open(_state);
    toluafix_guard_classes(_state);
    set_module_compiler(_state, this);
    insertModuleLoader(lua_module_loader);
    return true;
}

int LuaStack::loadChunk(lua_State* L, const char* bytes, size_t length, const char* chunkName) {
    if (_cipherEnabled && bytes && length >= static_cast<size_t>(_signLength) &&
        std::memcmp(bytes, _sign, static_cast<size_t>(_signLength)) == 0) {
        size_t plainLength = 0;
        unsigned char* plain = xxtea_decode_buffer(
            reinterpret_cast<const unsigned char*>(bytes) + _signLength,
            length - static_cast<size_t>(_signLength), _key, static_cast<size_t>(_keyLength), &plainLength);
        int status =
            luaL_loadbuffer(L, plain ? reinterpret_cast<const char*>(plain) : "", plainLength, chunkName);
        std::free(plain);
        return status;
    }
    return luaL_loadbuffer(L, bytes ? bytes : "", bytes ? length : 0, chunkName);
}

LuaStack::~LuaStack() {
    // Null the state first: objects whose destructors run while it closes
    // report to the engine, which must then leave the state alone.
    lua_State* state = _state;
    _state = nullptr;
    if (state) {
        LuaRuntime::of(state).link()->caller = nullptr;
        lua_close(state);
    }
    clearChunkCipher();
}

void LuaStack::appendModulePath(const char* directory) {
    if (!directory) return;
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "path");
        const char* oldPath = lua_tostring(_state, -1);
        lua_pushfstring(_state, "%s;%s/?.lua", oldPath ? oldPath : "", directory);
        lua_setfield(_state, -3, "path");
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
}

void LuaStack::insertModuleLoader(lua_CFunction loader) {
    if (!loader) return;
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "loaders");
        if (lua_istable(_state, -1)) {
            int count = static_cast<int>(lua_objlen(_state, -1));
            for (int i = count + 1; i >= 3; --i) {
                lua_rawgeti(_state, -1, i - 1);
                lua_rawseti(_state, -2, i);
            }
            lua_pushcfunction(_state, loader);
            lua_rawseti(_state, -2, 2);
        }
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
}

int LuaStack::reloadModule(const char* moduleName) {
    if (!moduleName || !*moduleName) return 1;
    lua_getglobal(_state, "package");
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, "loaded");
        if (lua_istable(_state, -1)) {
            lua_getfield(_state, -1, moduleName);
            bool loaded = !lua_isnil(_state, -1);
            lua_pop(_state, 1);
            if (loaded) {
                lua_pushnil(_state);
                lua_setfield(_state, -2, moduleName);
            }
        }
        lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
    // The name travels as an argument, never spliced into source text, so a
    // name holding quotes cannot change what runs.
    if (luaL_loadstring(_state, "require((...))") != 0) {
        lua_pop(_state, 1);
        return 0;
    }
    lua_pushstring(_state, moduleName);
    return callFunction(1);
}

int LuaStack::forgetObject(veng::Ref* object) {
    if (!object || !_state) return -1;
    return toluafix_remove_ref_object(_state, object->_luaID);
}

int LuaStack::forgetPlainObject(void* object, const char* rttiName) {
    if (!object || !_state || !rttiName) return -1;
    const char* luaName = lua_type_name_for_rtti(_state, rttiName);
    if (!luaName) return -1;
    lua_State* L = _state;
    // The box its userdata lives in: the class's own, else tolua++'s global one.
    luaL_getmetatable(L, luaName);  // mt
    lua_pushnil(L);
    if (lua_istable(L, -2)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }  // mt box
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return -1;
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);  // mt box ud
    const bool boxed = lua_type(L, -1) == LUA_TUSERDATA;
    // The userdata forgets the object as one whose object Lua deleted does:
    // a null pointer (its calls fail the self test), out of the box (a new
    // object at the address gets a new userdata) and off the collector's
    // list, so an object Lua made with "new" is not destroyed a second time.
    if (boxed) binding::forget_deleted_object(L, -1, object);
    lua_pop(L, 3);
    tolua_root_remove(L, object);
    return boxed ? 0 : -2;
}

// The engine owns the ids it holds (LuaHandler::storeForEngine); it hands
// them back here, to be released or stored again.
void LuaStack::releaseHandler(int functionId) { LuaHandler::adopt(_state, functionId).reset(); }

int LuaStack::duplicateHandler(int functionId) {
    if (!putHandler(functionId)) return -1;
    return LuaHandler::storeForEngine(_state, lua_gettop(_state));
}

int LuaStack::runString(const char* code) {
    luaL_loadstring(_state, code ? code : "");
    return callFunction(0);
}

int LuaStack::runFile(const char* fileName) {
    if (!fileName) return 0;
    std::string name = fileName;
    size_t cut = name.rfind(luaBytecodeExtension);
    if (cut != std::string::npos)
        name.resize(cut);
    else if (endsWith(name, luaSourceExtension))
        name.resize(name.size() - std::strlen(luaSourceExtension));

    auto* files = veng::FileUtils::getInstance();
    std::string chosen = name + luaSourceExtension;
    if (!files->isFileExist(chosen)) {
        chosen = name + luaBytecodeExtension;
        if (!files->isFileExist(chosen)) chosen = name;
    }
    std::string fullPath = files->fullPathForFilename(chosen);
    if (fullPath.empty()) return 0;
    veng::Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) return 0;
    if (loadChunk(_state, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                  fullPath.c_str()) != 0) {
        logScriptError(_state, -1);
        lua_pop(_state, 1);
        return 0;
    }
    return callFunction(0);
}

namespace {

int readGlobal(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

}  // namespace

bool LuaStack::pushGlobalFunction(const char* globalName) {
    // The read runs protected: a "strict" module's __index raising for a
    // missing global would otherwise abort the process.
    lua_pushcfunction(_state, readGlobal);
    lua_pushstring(_state, globalName ? globalName : "");
    int handler = pushMessageHandler(1);
    const bool read = protectedCall(1, 1, handler) == 0;
    if (handler) lua_remove(_state, handler);
    if (read && lua_isfunction(_state, -1)) return true;
    lua_pop(_state, 1);
    return false;
}

int LuaStack::callGlobal(const char* globalName) {
    return pushGlobalFunction(globalName) ? callFunction(0) : 0;
}

void LuaStack::resetStack() { lua_settop(_state, 0); }

void LuaStack::putInt(int32_t value) { lua_pushinteger(_state, value); }

void LuaStack::putFloat(float value) { lua_pushnumber(_state, static_cast<double>(value)); }

void LuaStack::putLong(int32_t value) { lua_pushnumber(_state, static_cast<double>(value)); }

void LuaStack::putBool(bool value) { lua_pushboolean(_state, value); }

void LuaStack::putBytes(const char* bytes, size_t length) {
    lua_pushlstring(_state, bytes ? bytes : "", bytes ? length : 0);
}

void LuaStack::putText(const char* text) {
    if (text)
        lua_pushstring(_state, text);
    else
        lua_pushnil(_state);
}

void LuaStack::putNil() { lua_pushnil(_state); }

int LuaStack::putObject(veng::Ref* object, const char* luaTypeName) {
    return push_script_object(_state, object, luaTypeName);
}

void LuaStack::putValue(const ScriptValue& value) { push_script_value(_state, value); }

void LuaStack::putValueDict(const ScriptValueDict& dict) { push_script_value_dict(_state, dict); }

void LuaStack::putValueArray(const ScriptValueArray& array) { push_script_value_array(_state, array); }

bool LuaStack::putHandler(int functionId) {
    toluafix_push_stored_function(_state, functionId);
    if (lua_type(_state, -1) != LUA_TFUNCTION) {
        lua_pop(_state, 1);
        return false;
    }
    return true;
}

int LuaStack::clampArgCount(int argCount, int below) const {
    // A count beyond what lies on the stack would move values from outside
    // it; the callers' arguments can only be what is there.
    int available = lua_gettop(_state) - below;
    if (argCount > available) argCount = available;
    return argCount < 0 ? 0 : argCount;
}

bool LuaStack::pushMessageHandlerOnTop() { return push_script_traceback(_state, _tracebackName); }

int LuaStack::pushMessageHandler(int argCount) {
    if (!pushMessageHandlerOnTop()) return 0;
    lua_insert(_state, -(argCount + 2));
    return lua_gettop(_state) - argCount - 1;
}

int LuaStack::protectedCall(int argCount, int resultCount, int handlerIndex) {
    return runProtected(_state, argCount, resultCount, handlerIndex);
}

int LuaStack::callFunction(int argCount) {
    argCount = clampArgCount(argCount, 1);
    if (!lua_isfunction(_state, -(argCount + 1))) {
        lua_pop(_state, argCount + 1);
        return 0;
    }
    int handler = pushMessageHandler(argCount);
    if (protectedCall(argCount, 1, handler) != 0) {
        lua_pop(_state, 1);
        if (handler) lua_remove(_state, handler);
        return 0;
    }
    int result = delivery_result(_state, -1);
    lua_pop(_state, 1);
    if (handler) lua_remove(_state, handler);
    return result;
}

bool LuaStack::runDelivery(lua_State* L, int frame, int argCount, int resultCount) {
    return runHandled(L, argCount, resultCount, frame) == 0;
}

int LuaStack::callHandler(int functionId, int argCount) {
    // Every event a script receives whose arguments were pushed before the
    // call comes through here. They are consumed in every case, and the
    // stack goes back to the level found below them: an event delivered
    // while a binding runs (a scroll during setContentOffset, a physics
    // query's callback) leaves the binding's own slots where they were.
    // The function goes above them and they are copied after it, which
    // costs less than moving them up to make room beneath.
    const int top = lua_gettop(_state);
    // A count beyond what lies on the stack would reach values outside it.
    if (argCount > top) argCount = top;
    if (argCount < 0) argCount = 0;
    const int base = top - argCount;
    push_delivery_frame(_state, _deliveryHandler, functionId);
    for (int i = 1; i <= argCount; ++i) lua_pushvalue(_state, base + i);
    return callFrame(_state, top, argCount, base);
}

int LuaStack::callWithResults(int functionId, int argCount, int resultCount,
                              const LuaResultCallback& callback) {
    argCount = clampArgCount(argCount, 0);
    if (resultCount < 0) resultCount = 0;
    if (!putHandler(functionId)) return 1;
    if (argCount > 0) lua_insert(_state, -(argCount + 1));
    int handler = pushMessageHandler(argCount);
    if (protectedCall(argCount, resultCount, handler) != 0) {
        lua_pop(_state, 1);
        if (handler) lua_remove(_state, handler);
        return 0;
    }
    if (resultCount > 0 && callback) callback(_state, resultCount);
    if (handler) lua_remove(_state, handler);
    return 1;
}

int LuaStack::callHandlerCollect(int functionId, int argCount, int resultCount, veng::__Array* results) {
    argCount = clampArgCount(argCount, 0);
    // The arguments are consumed in every case: restoring the top taken
    // with them still on it would refill their slots with nils.
    const StackGuard restore(_state, lua_gettop(_state) - argCount);
    if (!putHandler(functionId)) return 1;
    if (argCount > 0) lua_insert(_state, -(argCount + 1));
    int handler = pushMessageHandler(argCount);
    int wanted = resultCount > 0 ? resultCount : 0;
    if (protectedCall(argCount, wanted, handler) != 0 || wanted == 0) return 0;
    for (int i = 0; i < wanted; ++i) {
        appendResult(results);
        lua_pop(_state, 1);
    }
    return 1;
}

int LuaStack::callDepth() { return s_nestedCalls; }

void LuaStack::clearRefusalMark() { s_refusedAt = -1; }

bool LuaStack::refusedAt(int depth) { return s_refusedAt == depth; }

bool LuaStack::raiseScriptAssert(const char* text) {
    // Raised only where a protected call of this state's is running to
    // catch it.
    lua_Debug running;
    if (s_nestedCalls == 0 || !lua_getstack(_state, 0, &running)) return false;
    binding::raise_script_assert(_state, text ? text : "unknown");
    return true;
}

void LuaStack::setChunkCipher(const unsigned char* key, int keyLength, const unsigned char* sign,
                              int signLength) {
    clearChunkCipher();
    if (!key || keyLength <= 0 || !sign || signLength <= 0) {
        _cipherEnabled = false;
        return;
    }
    _key = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(keyLength)));
    std::memcpy(_key, key, static_cast<size_t>(keyLength));
    _keyLength = keyLength;
    _sign = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(signLength)));
    std::memcpy(_sign, sign, static_cast<size_t>(signLength));
    _signLength = signLength;
    _cipherEnabled = true;
}

void LuaStack::clearChunkCipher() {
    // Without a sign nothing can be recognised as enciphered.
    _cipherEnabled = false;
    std::free(_key);
    _key = nullptr;
    _keyLength = 0;
    std::free(_sign);
    _sign = nullptr;
    _signLength = 0;
}

void LuaStack::appendResult(veng::__Array* results) {
    if (!results) return;
    switch (lua_type(_state, -1)) {
        case LUA_TBOOLEAN:
            results->addObject(veng::__Bool::create(lua_toboolean(_state, -1) != 0));
            break;
        case LUA_TNUMBER:
            results->addObject(veng::__Double::create(lua_tonumber(_state, -1)));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(_state, -1, &length);
            results->addObject(veng::__String::create(std::string(text, length)));
            break;
        }
        default: {
            // Only a live engine object goes in: nil, tables, dead objects and
            // userdata of other kinds would be null or foreign pointers.
            // tolua++'s test needs an absolute index, and leaves values behind
            // when it answers no for a userdata of a foreign kind.
            const int top = lua_gettop(_state);
            bool isObject = false;
            {
                const StackGuard restore(_state);
                tolua_Error err;
                isObject = lua_isuserdata(_state, top) && tolua_isusertype(_state, top, "cc.Ref", 0, &err);
            }
            if (isObject) {
                if (auto* object = static_cast<veng::Ref*>(tolua_tousertype(_state, top, nullptr)))
                    results->addObject(object);
            }
            break;
        }
    }
}
