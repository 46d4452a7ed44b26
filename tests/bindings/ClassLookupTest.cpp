// How `obj.key` is answered on objects of declared classes: the object's
// peer (tolua.setpeer) first, then the methods of its class and its bases,
// C variables where a class declares them, and tolua++'s own answer for
// class tables and numeric keys. The lookup is compiled by LuaJIT inside the
// caller's loops, so some cases run long enough for that to happen and change
// what they look up while they run.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include "lua.h"
}

#include "runtime/BindingFrame.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/generated/probe/probe.h"

using bindings_test::LuaCase;

namespace {

// A hierarchy deeper than any written out level by level: cc.LookupLevel0
// (with a method and a C variable) up to cc.LookupLevel11, known to Lua as
// the globals level0, level1 and level11.
constexpr int kDeepestLevel = 11;
int g_lookupObjects[3] = {};

int answer(lua_State* L) {
    lua_pushinteger(L, 42);
    return 1;
}

int readField(lua_State* L) {
    lua_pushstring(L, "field value");
    return 1;
}

void declareLookupClasses(lua_State* L) {
    static const luaL_Reg rootMethods[] = {{"answer", answer}, {nullptr, nullptr}};
    static const luaL_Reg noMethods[] = {{nullptr, nullptr}};
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    std::string base;
    for (int level = 0; level <= kDeepestLevel; ++level) {
        const std::string plain = "LookupLevel" + std::to_string(level);
        const std::string lua = "cc." + plain;
        binding::declare_class(L, plain.c_str(), lua.c_str(), base.c_str(), nullptr,
                               level == 0 ? rootMethods : noMethods);
        if (level == 0) {
            tolua_beginmodule(L, plain.c_str());
            tolua_variable(L, "field", readField, nullptr);
            tolua_endmodule(L);
        }
        base = lua;
    }
    tolua_endmodule(L);
    lua_pop(L, 1);
}

class ClassLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = bindings_test::openState();
        declareLookupClasses(L);
        // One object per class: tolua++ keeps one userdata per pointer.
        int* object = g_lookupObjects;
        for (int level : {0, 1, kDeepestLevel}) {
            tolua_pushusertype(L, object++, ("cc.LookupLevel" + std::to_string(level)).c_str());
            lua_setglobal(L, ("level" + std::to_string(level)).c_str());
        }
    }

    std::string run(const std::string& code) {
        return bindings_test::run(L, "local p = cc.Probe:new()\n" + code);
    }

    void expectTable(const std::vector<LuaCase>& cases) {
        for (const LuaCase& c : cases) EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
    }

    lua_State* L = nullptr;
};

TEST_F(ClassLookupTest, PeersAnswerFirstAndFollowTheirOwnMetatables) {
    expectTable({
        {"tolua.setpeer(p, {getInt = function() return 'peer' end}) return p:getInt()", "peer"},
        {"tolua.setpeer(p, {tag = 3}) return p.tag, p:setInt(5):getInt()", "3, 5"},
        // A Lua class extending an engine class keeps its methods behind the
        // peer's metatable.
        {"local cls = {hello = function(self) return 'hi ' .. self:getInt() end}\n"
         "tolua.setpeer(p, setmetatable({}, {__index = cls})) return p:hello()",
         "hi 0"},
        {"local t = {} tolua.setpeer(p, t) return rawequal(tolua.getpeer(p), t)", "true"},
        {"tolua.setpeer(p, {tag = 1}) tolua.setpeer(p, nil) return p.tag, tolua.getpeer(p)", "nil, nil"},
        {"return tolua.getpeer(p), p.tag", "nil, nil"},
        {"return err(tolua.setpeer, 1, {})", "Invalid argument #1 to setpeer: userdata expected."},
        {"return err(tolua.setpeer, p, 5), tolua.getpeer(p)",
         "Invalid argument #2 to setpeer: table expected., nil"},
    });
}

TEST_F(ClassLookupTest, MethodsComeFromTheClassAndItsBases) {
    expectTable({
        {"local c = cc.ProbeChild:new() return c:setInt(2):getInt(), c:getDepth(), c.getInt == "
         "cc.Probe.getInt",
         "2, 0, true"},
        {"return p.noSuchMethod, p.getDepth", "nil, nil"},
        {"rawset(cc.Probe, 'extra', function(self) return 'added' end)\n"
         "local r = cc.ProbeChild:new():extra() rawset(cc.Probe, 'extra', nil) return r, p.extra",
         "added, nil"},
        {"return level0:answer(), level1:answer(), level11:answer()", "42, 42, 42"},
        {"return level11.nothing", "nil"},
    });
}

TEST_F(ClassLookupTest, VariablesClassTablesAndNumericKeysAnswerAsBefore) {
    expectTable({
        {"return level0.field, level1.field, level11.field", "field value, field value, field value"},
        {"return p[1], p['2']", "nil, nil"},
        // Class tables find what they lack in their bases, at any depth,
        // and their own entries hide the bases'.
        {"return type(cc.ProbeChild.new), cc.LookupLevel11.answer == cc.LookupLevel0.answer, "
         "rawget(cc.LookupLevel11, 'answer'), cc.ProbeChild.getInt == cc.Probe.getInt, "
         "cc.LookupLevel5.nothing",
         "function, true, nil, true, nil"},
        {"rawset(cc.LookupLevel5, 'answer', function() return 5 end)\n"
         "local r = {cc.LookupLevel11.answer(), cc.LookupLevel4.answer(level0)} rawset(cc.LookupLevel5, "
         "'answer', nil)\n"
         "return r[1], r[2], level11:answer()",
         "5, 42, 42"},
        // Keys of other kinds find nothing, where the library's handler
        // passed the read from base to base without end.
        {"return cc.LookupLevel5[print], cc.ProbeChild[{}], cc.Probe[true], "
         "cc.Probe[coroutine.create(print)]",
         "nil, nil, nil, nil"},
        {"return rawget(cc.ProbeChild, '__index')(cc.ProbeChild, print)", "nil"},
        {"local mt = debug.getregistry()['const cc.ProbeChild'] return rawget(mt, '__index')(mt, print)",
         "nil"},
    });
}

TEST_F(ClassLookupTest, CompiledLoopsSeePeersAndMethodsChange) {
    expectTable({
        // The peer arrives half-way through a loop that is compiled by then.
        {"local s = 0\n"
         "for i = 1, 400 do\n"
         "  if i == 200 then tolua.setpeer(p, {getInt = function() return 1000 end}) end\n"
         "  s = s + p:setInt(i):getInt()\n"
         "end\n"
         "return s",
         "220900"},
        {"local s = 0\n"
         "tolua.setpeer(p, {getInt = function() return 1000 end})\n"
         "for i = 1, 400 do\n"
         "  if i == 200 then tolua.setpeer(p, nil) end\n"
         "  s = s + p:setInt(i):getInt()\n"
         "end\n"
         "return s",
         "259300"},
        {"local c, s = cc.ProbeChild:new(), 0\n"
         "for i = 1, 400 do\n"
         "  if i == 200 then rawset(cc.ProbeChild, 'getInt', function() return 1 end) end\n"
         "  s = s + c:setInt(i):getInt()\n"
         "end\n"
         "rawset(cc.ProbeChild, 'getInt', nil)\n"
         "return s, c:getInt()",
         "20101, 400"},
    });
}

// Objects without fields find methods through a table __index of their own
// (the class table); one that gets a field moves to its class's metatable,
// which reads its peer, and back when it loses the peer. Either way it is an
// object of its class.
TEST_F(ClassLookupTest, MethodsAddedOrReplacedInABaseAfterObjectsExistAreSeen) {
    expectTable({
        {"local c = cc.ProbeChild:new()\n"
         "function cc.Ref:kind() return 'ref ' .. tolua.type(self) end\n"
         "local r = {p:kind(), c:kind(), cc.ProbeChild.kind == cc.Ref.kind} cc.Ref.kind = nil\n"
         "return r[1], r[2], r[3], c.kind",
         "ref cc.Probe, ref cc.ProbeChild, true, nil"},
        // Replaced in the base half-way through a compiled loop over an
        // object of a derived class, by assignment and then raw.
        {"local c, s, saved = cc.ProbeChild:new(), 0, cc.Probe.getInt\n"
         "for i = 1, 400 do\n"
         "  if i == 200 then cc.Probe.getInt = function() return 1 end end\n"
         "  if i == 300 then rawset(cc.Probe, 'getInt', function() return 2 end) end\n"
         "  s = s + c:setInt(i):getInt()\n"
         "end\n"
         "cc.Probe.getInt = saved\n"
         "return s, c:getInt(), p:setInt(3):getInt()",
         "20202, 400, 3"},
        // A class's own method shadows the base's replacement.
        {"function cc.Probe:getDepth() return 'base' end\n"
         "local r = {cc.ProbeChild:new():getDepth(), p:getDepth()} cc.Probe.getDepth = nil\n"
         "return r[1], r[2], p.getDepth",
         "0, base, nil"},
    });
}

TEST_F(ClassLookupTest, AFieldStoredOnAnObjectIsRead) {
    expectTable({
        {"p.tag = 3 return p.tag, tolua.getpeer(p).tag, p:setInt(4):getInt(), p.other", "3, 3, 4, nil"},
        {"local c = cc.ProbeChild:new() c.note = 'n' return c.note, c:setInt(2):getInt(), c:getDepth()",
         "n, 2, 0"},
        // The field arrives half-way through a compiled loop, and hides the
        // class's method from then on.
        {"local s = 0\n"
         "for i = 1, 400 do\n"
         "  if i == 200 then p.getInt = function() return 1000 end end\n"
         "  s = s + p:setInt(i):getInt()\n"
         "end\n"
         "return s",
         "220900"},
    });
}

TEST_F(ClassLookupTest, AnObjectMovingBetweenItsMetatablesKeepsItsClass) {
    // What an object is, as a script and the bindings see it.
    ASSERT_EQ(
        "",
        bindings_test::run(
            L,
            "function describe(o, class)\n"
            "  return table.concat({tostring(getmetatable(o) == class), tolua.type(o),\n"
            "    tostring(tolua.iskindof(o, 'cc.Probe')), tostring(rawequal(tolua.cast(o, 'cc.Ref'), o)),\n"
            "    tostring(tolua.cast(o, 'cc.ProbeOwned')), tostring(o:setInt(5):getInt()),\n"
            "    tostring(tolua.isnull(o))}, ' ')\n"
            "end"));
    expectTable({
        {"return describe(p, cc.Probe), describe(cc.ProbeChild:new(), cc.ProbeChild)",
         "false cc.Probe true true nil 5 false, false cc.ProbeChild true true nil 5 false"},
        // Without a field, with one, and without again.
        {"local c = cc.ProbeChild:new()\n"
         "local r = {describe(c, cc.ProbeChild)}\n"
         "c.tag = 1 r[2] = describe(c, cc.ProbeChild)\n"
         "tolua.setpeer(c, nil) r[3] = describe(c, cc.ProbeChild)\n"
         "tolua.setpeer(c, {tag = 2}) r[4] = describe(c, cc.ProbeChild) .. ' ' .. c.tag\n"
         "return table.concat(r, ' | ')",
         "false cc.ProbeChild true true nil 5 false | true cc.ProbeChild true true nil 5 false | "
         "false cc.ProbeChild true true nil 5 false | true cc.ProbeChild true true nil 5 false 2"},
        // Pushed again by a binding, in either metatable: the same object.
        {"local a, b = cc.Node:create(), cc.Node:create() b.tag = 'b'\n"
         "p:setNode(a) local ra = p:getNode() p:setNode(b) local rb = p:getNode()\n"
         "return rawequal(ra, a), rawequal(rb, b), rb.tag, getmetatable(ra) == cc.Node, getmetatable(rb) == "
         "cc.Node",
         "true, true, b, false, true"},
        // The self cache of a base's method sees the base's objects and the
        // derived ones, in both metatables, in turn in one compiled loop.
        {"local c, q = cc.ProbeChild:new(), cc.Probe:new() q.tag = 1\n"
         "local s = 0\n"
         "for i = 1, 300 do\n"
         "  for _, o in ipairs({p, c, q}) do s = s + o:setInt(i):getInt() end\n"
         "  if i == 100 then c.tag = 1 end\n"
         "  if i == 200 then tolua.setpeer(q, nil) end\n"
         "end\n"
         "return s",
         "135450"},
        // An event first stored in a class table reaches the objects of
        // both kinds.
        {"local q = cc.Probe:new() q.tag = 1\n"
         "cc.Probe.__len = function(o) return o:getInt() end\n"
         "return #p:setInt(6), #q:setInt(7)",
         "6, 7"},
    });
}

TEST_F(ClassLookupTest, CollectorsAndDestroyedObjectsInEitherMetatable) {
    const int before = veng::ProbeOwned::alive;
    EXPECT_EQ("false, true, false, 21",
              run("local a, b, c = cc.ProbeOwned:new(), cc.ProbeOwned:new(), cc.ProbeOwned:new()\n"
                  "b.x = 1 c.x = 1 tolua.setpeer(c, nil)\n"
                  "return getmetatable(a) == cc.ProbeOwned, getmetatable(b) == cc.ProbeOwned, "
                  "getmetatable(c) == cc.ProbeOwned, a:getValue() + b:getValue() + c:getValue()"));
    EXPECT_EQ("", run("collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, veng::ProbeOwned::alive);

    EXPECT_EQ("", bindings_test::run(L,
                                     "_G.plain = cc.Probe:new():retain() _G.moved = cc.Probe:new():retain() "
                                     "moved.tag = 5"));
    bindings_test::drainPool();
    EXPECT_EQ(
        "true, true, nil, invalid 'self' in function 'lua_veng_Probe_getInt', "
        "invalid 'self' in function 'lua_veng_Probe_getInt'",
        bindings_test::run(L,
                           "plain:release() moved:release()\n"
                           "return tolua.isnull(plain), tolua.isnull(moved), moved.tag, "
                           "err(plain.getInt, plain), err(moved.getInt, moved)"));
}

TEST_F(ClassLookupTest, ADestroyedObjectLosesItsPeer) {
    EXPECT_EQ("5", bindings_test::run(
                       L, "_G.q = cc.Probe:new() q:retain() tolua.setpeer(q, {tag = 5}) return q.tag"));
    bindings_test::drainPool();
    EXPECT_EQ("5, true, nil, nil, nil",
              bindings_test::run(L,
                                 "local tag = q.tag q:release()\n"
                                 "return tag, tolua.isnull(q), q.tag, tolua.getpeer(q), "
                                 "debug.getregistry().toluafix_peer_index[q]"));
    EXPECT_EQ("invalid 'self' in function 'lua_veng_Probe_getInt'",
              bindings_test::run(L, "return err(q.getInt, q)"));
}

TEST_F(ClassLookupTest, AnObjectReferencedOnlyByItsOwnPeerIsCollected) {
    const int before = veng::ProbeOwned::alive;
    EXPECT_EQ("7", run("local o = cc.ProbeOwned:new() tolua.setpeer(o, {me = o}) return o.me:getValue()"));
    EXPECT_EQ("", run("collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, veng::ProbeOwned::alive);
}

}  // namespace
