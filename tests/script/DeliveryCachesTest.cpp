// What the host may cache on its hot paths and what it must keep seeing:
// the message handler is read anew for every delivery, each state keeps its
// own functions and handler, and an object's Lua class follows every change
// of the type-name map.
#include <string>

#include "runtime/LuaHandler.h"
#include "runtime/LuaTypeNames.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

using DeliveryCachesTest = LuaHostTest;

TEST_F(DeliveryCachesTest, AReplacedMessageHandlerTakesEffectAtTheNextDelivery) {
    ASSERT_EQ(run("seen = {} function fail() error('boom', 0) end "
                  "__G__TRACKBACK__ = function(m) seen[#seen + 1] = 'first:' .. m return m end"),
              "");
    int id = storeGlobalFunction("fail");
    EXPECT_EQ(stack->callHandler(id, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("__G__TRACKBACK__ = function(m) seen[#seen + 1] = 'second:' .. m return m end"), "");
    EXPECT_EQ(stack->callHandler(id, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
    EXPECT_EQ(stack->callHandler(id, 0), 0);  // no handler: still no throw, no residue
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("assert(#seen == 2 and seen[1] == 'first:boom' and seen[2] == 'second:boom', "
                  "table.concat(seen, ','))"),
              "");
    stack->releaseHandler(id);
}

TEST_F(DeliveryCachesTest, AFunctionPushedBeforeItsArgumentsLeavesTheCallersSlots) {
    ASSERT_EQ(run("seen = {} function add(a, b) return a + b end function fail(a) error('bad ' .. a, 0) end "
                  "__G__TRACKBACK__ = function(m) seen[#seen + 1] = 'first:' .. m return m end"),
              "");
    const int add = storeGlobalFunction("add");
    const int fail = storeGlobalFunction("fail");
    const int released = storeGlobalFunction("add");
    stack->releaseHandler(released);
    struct Case {
        int id;
        int argCount;
        int result;
    };
    const Case cases[] = {{add, 2, 5}, {fail, 1, 0}, {released, 2, 0}};
    auto deliver = [&](const Case& c) {
        lua_pushstring(L, "caller's slot");
        {
            LuaDelivery delivery(LuaHandlerRef::stored(L, c.id));
            for (int i = 0; i < c.argCount; ++i) stack->putInt(2 + i);
            EXPECT_EQ(delivery.call(c.argCount), c.result) << "function " << c.id;
        }
        ASSERT_EQ(lua_gettop(L), 1) << "function " << c.id;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's slot");
        EXPECT_EQ(stack->callDepth(), 0);
        lua_settop(L, 0);
    };
    for (const Case& c : cases) deliver(c);
    // The message handler is read at each delivery: replaced, then gone.
    ASSERT_EQ(run("__G__TRACKBACK__ = function(m) seen[#seen + 1] = 'second:' .. m return m end"), "");
    deliver(cases[1]);
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
    deliver(cases[1]);
    EXPECT_EQ(run("assert(#seen == 2 and seen[1] == 'first:bad 2' and seen[2] == 'second:bad 2', "
                  "table.concat(seen, ','))"),
              "");
    stack->releaseHandler(add);
    stack->releaseHandler(fail);
}

TEST_F(DeliveryCachesTest, StrictGlobalsWithoutAMessageHandlerDoNotStopDelivery) {
    // A "strict" module raises on every read of an undefined global; the
    // delivery's own read of the message handler runs unprotected and must
    // not trip it. The handler's result still converts as before.
    ASSERT_EQ(run("answers = {} function answer(x) return answers[x] end "
                  "answers[1], answers[2], answers[3], answers[4] = 4, '5', true, {} "
                  "setmetatable(_G, {__index = function(_, k) error('undefined ' .. k, 2) end})"),
              "");
    int id = storeGlobalFunction("answer");
    const int expected[] = {4, 5, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        stack->putInt(i + 1);
        EXPECT_EQ(stack->callHandler(id, 1), expected[i]) << "answer " << i + 1;
        EXPECT_EQ(lua_gettop(L), 0);
    }
    stack->releaseHandler(id);
}

TEST_F(DeliveryCachesTest, TwoStatesKeepTheirFunctionsAndHandlersApart) {
    LuaStack* other = LuaStack::newStack();
    other->retain();
    lua_State* L2 = other->luaState();
    ASSERT_EQ(run("function which(x) return x + 1 end __G__TRACKBACK__ = function(m) mine = m end"), "");
    ASSERT_TRUE(test_support::runSnippet(L2, "function which(x) return x + 100 end").ok);
    int here = storeGlobalFunction("which");
    lua_getglobal(L2, "which");
    int there = toluafix_store_function(L2, -1, 0);
    lua_pop(L2, 1);
    ASSERT_NE(here, there);

    for (int round = 0; round < 3; ++round) {
        stack->putInt(1);
        EXPECT_EQ(stack->callHandler(here, 1), 2);
        other->putInt(1);
        EXPECT_EQ(other->callHandler(there, 1), 101);
        // An id of one state names nothing in the other.
        other->putInt(1);
        EXPECT_EQ(other->callHandler(here, 1), 0);
        stack->putInt(1);
        EXPECT_EQ(stack->callHandler(there, 1), 0);
        EXPECT_EQ(lua_gettop(L), 0);
        EXPECT_EQ(lua_gettop(L2), 0);
    }
    // The other state's failure never reaches this state's message handler.
    ASSERT_TRUE(test_support::runSnippet(L2, "function bad() error('there', 0) end").ok);
    lua_getglobal(L2, "bad");
    int bad = toluafix_store_function(L2, -1, 0);
    lua_pop(L2, 1);
    EXPECT_EQ(other->callHandler(bad, 0), 0);
    ASSERT_EQ(run("assert(mine == nil)"), "");

    stack->releaseHandler(here);
    other->releaseHandler(there);
    other->releaseHandler(bad);
    other->release();
}

// The deliveries' message handler is read from no global ahead of the call:
// it hands an error to "__G__TRACKBACK__" as that stands when the error
// arrives, in the globals the host reads, without a frame of its own in what
// the scripts' handler sees, and reports the error itself without one.
TEST_F(DeliveryCachesTest, AnErrorReachesTheScriptsHandlerAsItStandsWhenTheErrorArrives) {
    // The scripts' handler records the traceback it is shown; `reference`
    // is what a bare protected call with it as the message handler shows.
    ASSERT_EQ(run("record = function(m) seen = debug.traceback(m) end"), "");
    auto bareCallTraceback = [this] {
        run("seen = nil");
        lua_getglobal(L, "record");
        lua_getglobal(L, "fail");
        lua_pcall(L, 0, 0, 1);
        lua_settop(L, 0);
        lua_getglobal(L, "seen");
        std::string traceback = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return traceback;
    };
    struct Case {
        const char* name;
        const char* setup;  // run before the delivery
        const char* seen;   // `seen` after it; null: the bare call's traceback
        bool logged;        // "[LUA ERROR] <message>" reported by the host
    };
    const Case cases[] = {
        {"the handler in place", "__G__TRACKBACK__ = record", nullptr, false},
        {"set by the failing function itself",
         "__G__TRACKBACK__ = nil function fail() __G__TRACKBACK__ = record error('bad', 0) end", nullptr,
         false},
        {"gone", "__G__TRACKBACK__ = nil", "nil", true},
        {"not a function", "__G__TRACKBACK__ = 12", "nil", true},
        {"gone, under globals that raise on a missing name",
         "__G__TRACKBACK__ = nil setmetatable(_G, {__index = function(_, k) error('undefined ' .. k, 2) "
         "end})",
         "nil", true},
        {"failing itself", "__G__TRACKBACK__ = function(m) seen = 'ran' error('again', 0) end", "ran", false},
        {"in the globals of the thread that calls",
         "__G__TRACKBACK__ = nil "
         "setfenv(0, setmetatable({__G__TRACKBACK__ = function(m) seen = 'thread:' .. m end}, {__index = "
         "_G}))",
         "thread:bad", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run("function fail() error('bad', 0) end seen = nil"), "") << c.name;
        ASSERT_EQ(run(c.setup), "") << c.name;
        const int id = storeGlobalFunction("fail");
        lua_pushstring(L, "caller's slot");
        testing::internal::CaptureStderr();
        EXPECT_EQ(stack->callHandler(id, 0), 0) << c.name;
        const std::string out = testing::internal::GetCapturedStderr();
        ASSERT_EQ(lua_gettop(L), 1) << c.name;
        EXPECT_STREQ(lua_tostring(L, 1), "caller's slot") << c.name;
        lua_settop(L, 0);
        EXPECT_EQ(out.find("[LUA ERROR] bad") != std::string::npos, c.logged) << c.name << ": " << out;
        stack->releaseHandler(id);
        ASSERT_EQ(run("setmetatable(_G, nil) setfenv(0, _G)"), "") << c.name;
        lua_getglobal(L, "seen");
        const std::string seen = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        EXPECT_EQ(seen, c.seen ? std::string(c.seen) : bareCallTraceback()) << c.name;
    }
}

// Only an id that stored a function reaches one: no other number, below
// zero or not, names what else the registry keeps.
TEST_F(DeliveryCachesTest, OnlyAStoredIdReachesAFunction) {
    ASSERT_EQ(run("calls = 0 function count() calls = calls + 1 return 1 end"), "");
    lua_getglobal(L, "count");
    const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
    const int released = storeGlobalFunction("count");
    stack->releaseHandler(released);
    const int ids[] = {0, -1, -reference, released, toluafix_last_function_id() + 1};
    for (int id : ids) {
        EXPECT_FALSE(stack->putHandler(id)) << id;
        EXPECT_EQ(stack->callHandler(id, 0), 0) << id;
        {
            LuaDelivery delivery(LuaHandlerRef::stored(L, id));
            EXPECT_EQ(delivery.call(0), 0) << id;
        }
        EXPECT_EQ(lua_gettop(L), 0) << id;
    }
    EXPECT_EQ(run("assert(calls == 0, calls)"), "");
    const int stored = storeGlobalFunction("count");
    EXPECT_EQ(stack->callHandler(stored, 0), 1);
    stack->releaseHandler(stored);
    luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

class PushedThing : public veng::Ref {};

TEST_F(DeliveryCachesTest, AnObjectsLuaClassFollowsChangesOfTheTypeNameMap) {
    auto* thing = new PushedThing();
    auto className = [&] {
        stack->putObject(thing, "cc.Ref");
        lua_getglobal(L, "tolua");
        lua_getfield(L, -1, "type");
        lua_pushvalue(L, -3);
        lua_call(L, 1, 1);
        std::string name = lua_tostring(L, -1);
        lua_settop(L, 0);
        return name;
    };
    EXPECT_EQ(className(), "cc.Ref");  // not recorded: the default class
    record_lua_rtti_type<PushedThing>(L, "cc.Node");
    EXPECT_EQ(className(), "cc.Node");
    luaTypeByRttiName(L)[typeid(PushedThing).name()] = "cc.Component";
    EXPECT_EQ(className(), "cc.Component");
    luaTypeByRttiName(L).erase(typeid(PushedThing).name());
    thing->release();
}

}  // namespace
}  // namespace script_test
