// LuaStack owns the one Lua state and every primitive used to talk to it:
// creating and filling the state, pushing values, protected calls with the
// "__G__TRACKBACK__" message handler and a call-depth count, running strings,
// files and globals, and the chunk cipher (script key and sign).
//
// Every call into Lua leaves the stack at the level it stood at before the
// function and its arguments were pushed: with the arguments pushed first,
//     stack->putInt(1); stack->putText("x");
//     stack->callHandler(functionId, 2);      // the two values are consumed
// callWithResults alone hands its results to a callback, which pops them.
// A handler kept by native code is called through its own state
// (runtime/LuaHandler.h, runtime/DeliveryFrame.h), whose deliveries this
// stack runs (runDelivery).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <lua.hpp>

#include "engine/base/Ref.h"
#include "engine/base/ScriptSupport.h"
#include "runtime/LuaHandler.h"
#include "script/LuaModuleLoader.h"
#include "script/ScriptValue.h"

namespace veng {
class __Array;
}

// Called with the state and the result count while the results lie on top of
// the stack; it pops them itself.
using LuaResultCallback = veng::ScriptResultCallback;

// It is its state's LuaHandlerCaller: owned handlers are called through it.
class LuaStack : public veng::Ref, public LuaHandlerCaller, public ChunkCompiler {
public:
    // A new stack with its state opened and filled, autoreleased.
    static LuaStack* newStack();

    // Creates the state, opens the libraries and reference maps, defines
    // print/release_print, runs the state openers in order, then defines the
    // handler registry's class and inserts the module loader.
    bool openState();

    // The module entries every state opened from now on runs, in order. The
    // host knows no module itself: the program that composes the client (and
    // a test that wants the engine's classes) hands it the list.
    static void setStateOpeners(std::vector<lua_CFunction> openers);
    lua_State* luaState() const { return _state; }

    // Compiles one chunk into `L` (0 and the function pushed, or the status
    // and the message pushed), deciphering it first when it carries the sign.
    int loadChunk(lua_State* L, const char* bytes, size_t length, const char* chunkName) override;

    // The calls into Lua running now, on every stack.
    static int callDepth();
    // A call that the nesting bound refuses marks the call depth at which
    // it was made. A caller that clears the mark, makes one call at depth d
    // and then finds the mark at d knows that its call was refused and its
    // function never ran: whatever a call that ran makes runs deeper, and a
    // refusal marks after its message handler has run.
    static void clearRefusalMark();
    static bool refusedAt(int depth);
    bool cipherEnabled() const { return _cipherEnabled; }

    // Virtual operations, in the order of the virtual table.
    ~LuaStack() override;
    virtual void appendModulePath(const char* directory);
    virtual void insertModuleLoader(lua_CFunction loader);
    virtual int reloadModule(const char* moduleName);
    virtual int forgetObject(veng::Ref* object);
    virtual void releaseHandler(int functionId);
    virtual int duplicateHandler(int functionId);
    virtual int runString(const char* code);
    virtual int runFile(const char* fileName);
    virtual int callGlobal(const char* globalName);
    virtual void resetStack();
    virtual void putInt(int32_t value);
    virtual void putFloat(float value);
    virtual void putLong(int32_t value);
    virtual void putBool(bool value);
    virtual void putBytes(const char* bytes, size_t length);
    virtual void putText(const char* text);
    virtual void putNil();
    virtual int putObject(veng::Ref* object, const char* luaTypeName);
    virtual void putValue(const ScriptValue& value);
    virtual void putValueDict(const ScriptValueDict& dict);
    virtual void putValueArray(const ScriptValueArray& array);
    virtual bool putHandler(int functionId);
    virtual int callWithResults(int functionId, int argCount, int resultCount,
                                const LuaResultCallback& callback);
    virtual int callFunction(int argCount);
    virtual int callHandler(int functionId, int argCount);
    virtual int callHandlerCollect(int functionId, int argCount, int resultCount, veng::__Array* results);
    virtual bool raiseScriptAssert(const char* text);
    virtual void setChunkCipher(const unsigned char* key, int keyLength, const unsigned char* sign,
                                int signLength);
    virtual void clearChunkCipher();

    // A plain (not reference counted) object of the class recorded under
    // `rttiName` is being destroyed: its userdata's pointer becomes null and
    // the object leaves tolua++'s box, so a later push of the same address
    // makes a new userdata. 0 done; -1 nothing to do; -2 never pushed.
    int forgetPlainObject(void* object, const char* rttiName);

    // The protected call of a delivery made on this stack's state (its
    // frame's message handler hands an error to "__G__TRACKBACK__" as it
    // stands when the error arrives), counted in the call depth.
    bool runDelivery(lua_State* L, int frame, int argCount, int resultCount) override;

    // Pushes the global `globalName` when it is a function and returns true;
    // otherwise pushes nothing. An error raised by the read is reported as a
    // script error.
    bool pushGlobalFunction(const char* globalName);

protected:
    LuaStack() = default;

private:
    // Pushes the message handler below the function that lies `argCount`
    // slots under the top; returns its index, or 0 when there is none.
    int pushMessageHandler(int argCount);
    // Pushes the message handler when the script has one; true when pushed.
    bool pushMessageHandlerOnTop();
    // `argCount` limited to the values above the lowest `below` slots.
    int clampArgCount(int argCount, int below) const;
    int protectedCall(int argCount, int resultCount, int handlerIndex);
    // Appends the value on top of the stack to `results` as an engine value.
    void appendResult(veng::__Array* results);

    lua_State* _state = nullptr;
    // The state's delivery slots (the runtime keeps them), read here once so
    // that each delivery reaches them without finding the state's record.
    int _tracebackName = LUA_NOREF;
    int _deliveryHandler = LUA_NOREF;
    bool _cipherEnabled = false;
    unsigned char* _key = nullptr;
    int32_t _keyLength = 0;
    unsigned char* _sign = nullptr;
    int32_t _signLength = 0;
};
