// What the host may cache on its hot paths and what it must keep seeing:
// the message handler is read anew for every delivery, each state keeps its
// own functions and handler, and an object's Lua class follows every change
// of the type-name map.
#include <string>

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
        const int level = stack->openDelivery(c.id);
        for (int i = 0; i < c.argCount; ++i) stack->putInt(2 + i);
        EXPECT_EQ(stack->closeDelivery(level, c.argCount), c.result) << "function " << c.id;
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
    ASSERT_EQ(luaL_dostring(L2, "function which(x) return x + 100 end"), 0);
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
    ASSERT_EQ(luaL_dostring(L2, "function bad() error('there', 0) end"), 0);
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
