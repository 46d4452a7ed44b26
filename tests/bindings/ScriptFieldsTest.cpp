// What scripts keep on engine objects and classes: fields and methods stored
// on an object (in its peer, however the peer came to be), on objects of
// derived classes, kept while the engine holds the object through frames and
// collections; and methods assigned to a class table, found by the objects
// of the class and of the classes derived from it.
#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/node.h"
#include "engine/2d/MenuItem.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

const char* kScriptFieldsPrelude =
    "local node = cc.Node:create()\n"
    "local other = cc.Node:create()\n";

// `parent` (a cc.Node) and `item` (a cc.MenuItem, derived from cc.Node) are
// held by the engine side for the whole case.
class ScriptFieldsTest : public bindings_test::LuaCallTest {
protected:
    ScriptFieldsTest() : LuaCallTest(kScriptFieldsPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        parent_ = veng::Node::create();
        item_ = veng::MenuItem::create();
        pushGlobal(parent_, "parent");
        pushGlobal(static_cast<veng::Node*>(item_), "item");
    }
    void TearDown() override {
        run("parent = nil item = nil");
        LuaCallTest::TearDown();
    }

    // One frame's end and a full collection.
    void frameAndCollection() {
        bindings_test::drainPool();
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }

    veng::Node* parent_ = nullptr;
    veng::MenuItem* item_ = nullptr;
};

TEST_F(ScriptFieldsTest, FieldsAndMethodsStoredOnAnObjectAreReadBack) {
    expectTable({
        // No tolua.setpeer: the first store makes the peer.
        {"node.foo = 5 return node.foo", "5"},
        {"function node:twice(x) return 2 * x end return node:twice(4)", "8"},
        {"node.foo = 5 return other.foo, tolua.getpeer(node).foo", "nil, 5"},
        {"node.foo = 5 return node:getChildrenCount(), node.foo", "0, 5"},
        {"node.getTag = function() return 'own' end return node:getTag(), other:getTag()", "own, -1"},
        {"item.foo = 'a' function item:twice(x) return 2 * x end return item.foo, item:twice(3), "
         "item:getTag()",
         "a, 6, -1"},
        // Stored before tolua.setpeer: the peer is what getpeer gives; a new
        // peer replaces it, and nil removes it.
        {"node.foo = 5 local p = tolua.getpeer(node) tolua.setpeer(node, p) return node.foo", "5"},
        {"node.foo = 5 tolua.setpeer(node, {bar = 1}) return node.foo, node.bar", "nil, 1"},
        {"node.foo = 5 tolua.setpeer(node, nil) return node.foo, tolua.getpeer(node)", "nil, nil"},
        // Stored after tolua.setpeer: into the peer given.
        {"local p = {} tolua.setpeer(node, p) node.foo = 5 function node:twice(x) return 2 * x end "
         "return node.foo, node:twice(2), rawget(p, 'foo')",
         "5, 4, 5"},
        {"tolua.setpeer(item, setmetatable({}, {__index = {hello = function() return 'hi' end}})) "
         "item.foo = 1 return item:hello(), item.foo",
         "hi, 1"},
        // Read in a loop long enough for LuaJIT to compile the lookup.
        {"node.foo = 1 local s = 0 for i = 1, 2000 do s = s + node.foo if i == 1000 then node.foo = 2 end "
         "end "
         "return s",
         "3000"},
    });
}

TEST_F(ScriptFieldsTest, FieldsLiveAsLongAsTheEngineHoldsTheObject) {
    ASSERT_EQ("", run("local c = cc.Node:create() parent:addChild(c) c.foo = 5 "
                      "function c:twice(x) return 2 * x end "
                      "local d = cc.Node:create() parent:addChild(d) tolua.setpeer(d, {}) d.bar = 'b' "
                      "item.baz = true"));
    frameAndCollection();
    EXPECT_EQ("5, 8, b, true", run("local c, d = parent:getChildren()[1], parent:getChildren()[2] "
                                   "return c.foo, c:twice(4), d.bar, item.baz"));
    frameAndCollection();
    EXPECT_EQ("5, b", run("return parent:getChildren()[1].foo, parent:getChildren()[2].bar"));
    // Once the engine lets go, the object's userdata is cut loose.
    EXPECT_EQ("true",
              run("local c = parent:getChildren()[1] parent:removeAllChildren() c = nil return true"));
    frameAndCollection();
    EXPECT_EQ("0", run("return parent:getChildrenCount()"));
}

TEST_F(ScriptFieldsTest, MethodsAssignedToAClassTableReachItsObjectsAndDerivedClasses) {
    expectTable({
        {"function cc.Node:helped() return 'helped ' .. tolua.type(self) end "
         "return node:helped(), item:helped(), rawget(cc.Node, 'helped') ~= nil",
         "helped cc.Node, helped cc.MenuItem, true"},
        {"function cc.MenuItem:itemOnly() return 1 end return item:itemOnly(), node.itemOnly", "1, nil"},
        {"cc.Ref.everyRef = 42 return node.everyRef, item.everyRef, cc.Ref.everyRef", "42, 42, 42"},
        // An object's own field still comes before its class's method.
        {"function cc.Node:shadowed() return 'class' end function node:shadowed() return 'own' end "
         "return node:shadowed(), other:shadowed()",
         "own, class"},
        {"return err(function() cc.Node[nil] = 1 end)", "table index is nil"},
    });
}

}  // namespace
