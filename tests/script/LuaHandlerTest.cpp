// The owned Lua handler: one owner of a function id, released when replaced,
// reset or destroyed, and called with the caller's stack left where it was.
#include "script/ScriptTestSupport.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/DeliveryFrame.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"
#include "runtime/LuaValueRef.h"

namespace {

// A caller of a state no host made: it records what it is asked, calls
// nothing and answers `answer` for every result asked for.
struct RecordingCaller final : LuaHandlerCaller {
    std::vector<std::tuple<int, int, int>> calls;  // (frame, argument count, result count)
    int answer = 7;
    bool runDelivery(lua_State* L, int frame, int argCount, int resultCount) override {
        calls.emplace_back(frame, argCount, resultCount);
        lua_settop(L, frame);  // the function and its arguments are consumed
        for (int i = 0; i < resultCount; ++i) lua_pushinteger(L, answer);
        return true;
    }
};

// The handler called with the integers pushed after its function, reading
// its result.
int callWithIntegers(const LuaHandler& handler, std::initializer_list<int> integers) {
    LuaDelivery delivery(handler.borrow());
    if (!delivery) return 0;
    for (int value : integers) lua_pushinteger(delivery.state(), value);
    return delivery.call(static_cast<int>(integers.size()));
}

class LuaHandlerTest : public script_test::LuaHostTest {
protected:
    // A handler for the function the chunk `code` returns.
    LuaHandler make(const std::string& code) {
        luaL_loadstring(L, code.c_str());
        lua_call(L, 0, 1);
        LuaHandler handler = LuaHandler::store(L, -1);
        lua_pop(L, 1);
        return handler;
    }
    // Whether the function table still holds an id.
    bool stored(int id) {
        toluafix_push_function(L, id);
        const bool present = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return present;
    }
    double globalNumber(const char* name) {
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(LuaHandlerTest, OneMeaningOfNoHandler) {
    const int none[] = {-1, 0};
    for (int id : none) {
        LuaHandler handler = LuaHandler::adopt(L, id);
        EXPECT_FALSE(handler) << id;
        EXPECT_EQ(handler.id(), 0) << id;
    }
    lua_pushnumber(L, 5);
    LuaHandler notAFunction = LuaHandler::store(L, -1);
    lua_pop(L, 1);
    EXPECT_FALSE(notAFunction);

    // Calling nothing still consumes the arguments.
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    EXPECT_EQ(notAFunction.call(2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(callWithIntegers(notAFunction, {1, 2}), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaHandlerTest, ReleasesItsIdWhenReplacedResetOrDestroyed) {
    int first = 0;
    int second = 0;
    {
        LuaHandler handler = make("return function() end");
        first = handler.id();
        ASSERT_GT(first, 0);
        handler = make("return function() end");
        second = handler.id();
        EXPECT_FALSE(stored(first)) << "the replaced id is released";
        EXPECT_TRUE(stored(second));

        LuaHandler moved = std::move(handler);
        EXPECT_FALSE(handler);
        EXPECT_EQ(moved.id(), second);
        EXPECT_TRUE(stored(second)) << "a move releases nothing";

        // The same id handed over again stays held.
        moved = LuaHandler::adopt(L, second);
        EXPECT_TRUE(stored(second));
    }
    EXPECT_FALSE(stored(second)) << "destroyed with its owner";

    LuaHandler kept = make("return function() end");
    const int id = kept.id();
    EXPECT_EQ(kept.release(), id);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(stored(id)) << "release hands the id on";
    LuaHandler::adopt(L, id).reset();
    EXPECT_FALSE(stored(id));
}

TEST_F(LuaHandlerTest, CallsLeaveTheCallersSlotsAsTheyWere) {
    struct Case {
        const char* function;
        int result;
    };
    const Case cases[] = {
        {"return function(a, b) sum = a + b return 7 end", 7},
        {"return function(a, b) sum = a * b return 1, 2, 3 end", 1},
        {"return function(a, b) sum = a - b error('boom') end", 0},
        {"return function(a, b) sum = a / b end", 0},
    };
    const double sums[] = {5, 6, -1, 2.0 / 3.0};
    int i = 0;
    for (const Case& c : cases) {
        LuaHandler handler = make(c.function);
        lua_pushstring(L, "caller's slot");
        lua_pushnumber(L, 2);
        lua_pushnumber(L, 3);
        EXPECT_EQ(handler.call(2), c.result) << c.function;
        ASSERT_EQ(lua_gettop(L), 1) << c.function;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's slot");
        EXPECT_DOUBLE_EQ(globalNumber("sum"), sums[i]) << c.function;
        // The same with the integers pushed after the function.
        run("sum = nil");
        EXPECT_EQ(callWithIntegers(handler, {2, 3}), c.result) << c.function;
        ASSERT_EQ(lua_gettop(L), 1) << c.function;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's slot");
        lua_pop(L, 1);
        EXPECT_DOUBLE_EQ(globalNumber("sum"), sums[i++]) << c.function;
    }
}

// Integers delivered for a caller that reads no result: they reach the
// function, an error reaches the scripts' handler, and the caller's slots
// stay, also when the function is gone.
TEST_F(LuaHandlerTest, IntegersDeliveredWithoutAResultLeaveTheCallersSlots) {
    ASSERT_EQ(run("__G__TRACKBACK__ = function(m) errors = (errors or '') .. m return m end"), "");
    struct Case {
        const char* function;
        bool gone;
        const char* seen;  // sum and errors after the delivery
    };
    const Case cases[] = {
        {"return function(a, b, c) sum = a + b + c return 7 end", false, "9|"},
        {"return function(a, b, c) sum = a * b * c error('boom', 0) end", false, "24|boom"},
        {"return function(a, b, c) sum = -1 end", true, "nil|"},
    };
    for (const Case& c : cases) {
        LuaHandler handler = make(c.function);
        if (c.gone) {
            const int id = handler.id();
            handler.reset();
            handler = LuaHandler::adopt(L, id);
        }
        ASSERT_EQ(run("sum, errors = nil, nil"), "");
        lua_pushstring(L, "caller's slot");
        handler.deliverIntegers({2, 3, 4});
        ASSERT_EQ(lua_gettop(L), 1) << c.function;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's slot");
        lua_pop(L, 1);
        ASSERT_EQ(run("seen = tostring(sum) .. '|' .. (errors or '')"), "");
        lua_getglobal(L, "seen");
        EXPECT_STREQ(lua_tostring(L, -1), c.seen) << c.function;
        lua_pop(L, 1);
        EXPECT_EQ(stack->callDepth(), 0);
    }
    // The scripts' handler is the one standing when the next error comes.
    LuaHandler failing = make("return function() error('again', 0) end");
    ASSERT_EQ(run("errors = nil __G__TRACKBACK__ = function(m) errors = 'replaced ' .. m return m end"), "");
    failing.deliverIntegers({1});
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "errors");
    EXPECT_STREQ(lua_tostring(L, -1), "replaced again");
    lua_pop(L, 1);
    run("__G__TRACKBACK__ = nil sum, errors, seen = nil, nil, nil");
}

// A handler may drop its own owner: the call uses nothing of it afterwards.
TEST_F(LuaHandlerTest, AHandlerMayReplaceItselfWhileItRuns) {
    static LuaHandler* owner = nullptr;
    auto replace = [](lua_State*) -> int {
        *owner = LuaHandler();
        return 0;
    };
    lua_pushcfunction(L, replace);
    lua_setglobal(L, "dropOwner");
    auto held = std::make_unique<LuaHandler>(make("return function() dropOwner() ran = 1 return 4 end"));
    owner = held.get();
    const int id = held->id();
    EXPECT_EQ(held->call(0), 4);
    EXPECT_FALSE(*held);
    EXPECT_FALSE(stored(id));
    EXPECT_EQ(globalNumber("ran"), 1);
    run("dropOwner = nil ran = nil sum = nil");
}

// A handler is called and released in the state its function came from, and
// one that outlives that state neither calls nor releases anything.
TEST_F(LuaHandlerTest, AHandlerKeepsToTheStateItCameFrom) {
    LuaStack* other = LuaStack::newStack();
    other->retain();
    lua_State* L2 = other->luaState();
    ASSERT_TRUE(test_support::runSnippet(L2, "function which(x) return x + 100 end").ok);
    lua_getglobal(L2, "which");
    LuaHandler there = LuaHandler::store(L2, -1);
    lua_pop(L2, 1);
    LuaHandler here = make("return function(x) return x + 1 end");
    EXPECT_EQ(there.state(), L2);
    EXPECT_EQ(here.state(), L);

    lua_pushnumber(L2, 1);
    EXPECT_EQ(there.call(1), 101);
    lua_pushnumber(L, 1);
    EXPECT_EQ(here.call(1), 2);
    EXPECT_EQ(lua_gettop(L2), 0);

    // A duplicate has an id of its own in the same state.
    LuaHandler copy = there.duplicate();
    EXPECT_EQ(copy.state(), L2);
    EXPECT_NE(copy.id(), there.id());
    const int thereId = there.id();
    there.reset();
    toluafix_push_function(L2, thereId);
    EXPECT_TRUE(lua_isnil(L2, -1)) << "released in its own state";
    lua_pop(L2, 1);
    lua_pushnumber(L2, 2);
    EXPECT_EQ(copy.call(1), 102);

    other->release();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();  // the state closes
    EXPECT_EQ(copy.state(), nullptr);
    EXPECT_EQ(copy.call(0), 0);
    copy.reset();  // nothing left to release
    EXPECT_TRUE(stored(here.id()));
}

// The runtime asks of a host only what the host hands it: a state that no
// host made calls its handlers through the caller its record names, takes an
// empty handler's arguments from its own stack, and keeps what the host adds
// to its record (the extension) until it closes.
TEST_F(LuaHandlerTest, AStateCallsThroughTheCallerAndKeepsTheExtensionItIsGiven) {
    static std::vector<const void*> dying;
    static int destroyed = 0;
    struct Notes final : LuaStateExtension {
        ~Notes() override { ++destroyed; }
        void objectDying(const void* object) override { dying.push_back(object); }
    };
    dying.clear();
    destroyed = 0;

    lua_State* bare = luaL_newstate();
    toluafix_open_maps(bare);
    RecordingCaller caller;
    LuaRuntime::of(bare).link()->caller = &caller;
    LuaRuntime::of(bare).extension([] { return std::unique_ptr<LuaStateExtension>(new Notes()); });

    ASSERT_EQ(luaL_loadstring(bare, "return 1"), 0);
    LuaHandler handler = LuaHandler::store(bare, -1);
    lua_pop(bare, 1);
    lua_pushnumber(bare, 1);
    lua_pushnumber(bare, 2);
    EXPECT_EQ(handler.call(2), 7);
    caller.answer = 8;
    EXPECT_EQ(callWithIntegers(handler, {4, 5, 6}), 8);
    // The arguments pushed first are copied above the frame; the integers go
    // above it straight away.
    const std::vector<std::tuple<int, int, int>> expected = {{3, 2, 1}, {1, 3, 1}};
    EXPECT_EQ(caller.calls, expected);
    EXPECT_EQ(lua_gettop(bare), 0);

    // An empty handler's arguments leave the state they were pushed on, and
    // that state only: the engine's stack keeps its own values.
    lua_pushboolean(L, 1);
    lua_pushnumber(bare, 3);
    LuaHandler empty = LuaHandler::store(bare, -1);
    lua_pushnumber(bare, 4);
    EXPECT_EQ(empty.call(2), 0);
    EXPECT_EQ(lua_gettop(bare), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
    EXPECT_EQ(caller.calls.size(), expected.size()) << "nothing to call reaches no caller";

    int object = 0;
    LuaRuntime::dropObjectHandlers(&object);
    EXPECT_EQ(dying, std::vector<const void*>{&object});
    EXPECT_EQ(destroyed, 0);

    lua_close(bare);
    EXPECT_EQ(destroyed, 1) << "the extension goes with its state";
    EXPECT_EQ(handler.state(), nullptr);
    EXPECT_EQ(handler.call(0), 0);
}

// Integers delivered without a result reach the caller through its one
// delivery, asking for no result; their frame is counted from the top.
TEST_F(LuaHandlerTest, IntegersReachTheCallerThroughItsOneDelivery) {
    lua_State* bare = luaL_newstate();
    toluafix_open_maps(bare);
    RecordingCaller caller;
    LuaRuntime::of(bare).link()->caller = &caller;
    ASSERT_EQ(luaL_loadstring(bare, "return 1"), 0);
    LuaHandler handler = LuaHandler::store(bare, -1);
    lua_pop(bare, 1);
    handler.deliverIntegers({4, 5});
    const std::vector<std::tuple<int, int, int>> expected = {{-4, 2, 0}};
    EXPECT_EQ(caller.calls, expected);
    EXPECT_EQ(lua_gettop(bare), 0);
    lua_close(bare);
}

// A kept value of any type: pushed only into its own state, released once
// (by reset, by a move over it, or by its end), and inert once its state
// has closed.
TEST_F(LuaHandlerTest, AKeptValueBelongsToItsStateAndIsReleasedOnce) {
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    toluafix_open_maps(bare);
    // A value whose collection the script sees: released means collectable.
    auto collectedAfterGc = [bare] {
        lua_gc(bare, LUA_GCCOLLECT, 0);
        lua_getglobal(bare, "collected");
        const bool collected = lua_toboolean(bare, -1) != 0;
        lua_pop(bare, 1);
        return collected;
    };
    ASSERT_EQ(luaL_dostring(bare,
                            "local p = newproxy(true) getmetatable(p).__gc = function() collected = true end "
                            "return setmetatable({answer = 42}, {proxy = p})"),
              0);
    LuaValueRef kept = LuaValueRef::store(bare, -1);
    lua_pop(bare, 1);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept.push(L)) << "another state's value is not pushed";
    ASSERT_TRUE(kept.push(bare));
    lua_getfield(bare, -1, "answer");
    EXPECT_EQ(lua_tointeger(bare, -1), 42);
    lua_pop(bare, 2);
    EXPECT_FALSE(collectedAfterGc()) << "a kept value stays";

    LuaValueRef moved = std::move(kept);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(collectedAfterGc()) << "a move hands the value over";
    lua_pushnil(bare);
    EXPECT_FALSE(LuaValueRef::store(bare, -1)) << "nil keeps nothing";
    lua_pop(bare, 1);
    moved = LuaValueRef();
    EXPECT_TRUE(collectedAfterGc()) << "a move over the holder released the value";

    lua_pushboolean(bare, 1);
    LuaValueRef outlives = LuaValueRef::store(bare, -1);
    lua_pop(bare, 1);
    lua_close(bare);
    EXPECT_FALSE(outlives);
    EXPECT_FALSE(outlives.push(bare));
    outlives.reset();  // nothing left to release, and nothing touched
}

// The delivery frame on a state with no host: its slots are made once per
// state, and its message handler hands an error to the scripts' handler as
// it stands when the error arrives, or to the report function without one.
TEST_F(LuaHandlerTest, ADeliveryFrameReadsTheScriptsHandlerWhenAnErrorArrives) {
    static std::vector<std::string> reported;
    reported.clear();
    const lua_CFunction report = [](lua_State* state) {
        reported.emplace_back(lua_tostring(state, 1));
        return 0;
    };
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    toluafix_open_maps(bare);
    const DeliverySlots slots = open_delivery_slots(bare, report);
    const DeliverySlots again = open_delivery_slots(bare, report);
    EXPECT_EQ(again.messageHandler, slots.messageHandler);
    EXPECT_EQ(again.tracebackName, slots.tracebackName);
    EXPECT_NE(open_delivery_slots(L, report).messageHandler, LUA_NOREF) << "the host's state has its own";

    ASSERT_EQ(luaL_loadstring(bare, "error('boom', 0)"), 0);
    LuaHandler failing = LuaHandler::store(bare, -1);
    lua_pop(bare, 1);
    // What the message handler answers is the error the call leaves.
    auto deliver = [&] {
        push_delivery_frame(bare, slots.messageHandler, failing.id());
        EXPECT_NE(lua_pcall(bare, 0, 1, 1), 0);
        std::string left = lua_tostring(bare, -1) ? lua_tostring(bare, -1) : "";
        lua_settop(bare, 0);
        return left;
    };
    EXPECT_EQ(deliver(), "boom");
    EXPECT_EQ(reported, std::vector<std::string>{"boom"});

    ASSERT_TRUE(test_support::runSnippet(bare, "__G__TRACKBACK__ = function(m) return 'seen: ' .. m end").ok);
    EXPECT_TRUE(push_script_traceback(bare, slots.tracebackName));
    lua_pop(bare, 1);
    EXPECT_EQ(deliver(), "seen: boom");
    EXPECT_EQ(reported.size(), 1u) << "a script handler takes the error instead of the report";
    lua_close(bare);
}

}  // namespace
