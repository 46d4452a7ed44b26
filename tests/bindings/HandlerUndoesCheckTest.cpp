// Calls that check something, run node handlers (a node leaving or joining
// the stage) and then act on what they checked, with handlers that undo the
// check: they make the new parent a descendant, switch or select again, put
// back or replace the child the call takes off, or redo the whole the call is
// rebuilding. What the handler did stands; the call never acts on what no
// longer holds, so no loop of parents forms, a container shows one child in
// each of its places, what it shows is what it records, and nothing freed is
// read.
#include <gtest/gtest.h>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Every case works on nodes on `stage`, a node of the running scene. on(n,
// event, f) runs f at the first `event` n hears; shown(n) is the sorted
// names of n's children (protected ones too for a widget); loops(n) tells
// whether the walk up from n goes on past any tree here (a loop of parents).
const char* kHandlerChecksPrelude =
    "local stage = scene:getChildByName('stage')\n"
    "local function named(n, name) n:setName(name) return n end\n"
    "local function name(n) return n and n:getName() or 'nil' end\n"
    "local function on(n, event, f)\n"
    "  n:registerScriptHandler(function(e) if e == event and f then local g = f f = nil g() end end)\n"
    "  return n\n"
    "end\n"
    "local function shown(n)\n"
    "  local out = {}\n"
    "  for _, c in ipairs(n:getChildren()) do out[#out + 1] = c:getName() end\n"
    "  if n.getProtectedChildren then\n"
    "    for _, c in ipairs(n:getProtectedChildren()) do out[#out + 1] = c:getName() end\n"
    "  end\n"
    "  table.sort(out) return table.concat(out, ' ')\n"
    "end\n"
    "local function loops(n)\n"
    "  for _ = 1, 64 do n = n:getParent() if not n then return false end end\n"
    "  return true\n"
    "end\n"
    "local function layer(n) return named(cc.Layer:create(), n) end\n"
    "local function item(n) return named(cc.MenuItemFont:create(n), n) end\n"
    "local function node(n) return named(cc.Node:create(), n) end\n"
    // A multiplexer of the layers 0, 1 and 2 on the stage, showing 0.
    "local function multiplex()\n"
    "  local l0, l1, l2 = layer('0'), layer('1'), layer('2')\n"
    "  local m = cc.LayerMultiplex:create(l0, l1, l2) stage:addChild(m)\n"
    "  return m, l0, l1, l2\n"
    "end\n"
    // A toggle of the items 0, 1 and 2 in a menu on the stage, showing 0.
    "local function toggle()\n"
    "  local i0, i1, i2 = item('0'), item('1'), item('2')\n"
    "  local t = cc.MenuItemToggle:create(i0, i1, i2)\n"
    "  local menu = cc.Menu:create() menu:addChild(t) stage:addChild(menu)\n"
    "  return t, i0, i1, i2\n"
    "end\n"
    // The text of a 2 x 1 map of 8 x 8 tiles with the named layers.
    "local function tmx(...)\n"
    "  local map = {'<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" '\n"
    "    .. 'height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" '\n"
    "    .. 'tileheight=\"8\"><image source=\"a.png\" width=\"32\" height=\"16\"/></tileset>'}\n"
    "  for _, n in ipairs({...}) do\n"
    "    map[#map + 1] = '<layer name=\"' .. n .. '\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>'\n"
    "  end\n"
    "  map[#map + 1] = '</map>'\n"
    "  return table.concat(map)\n"
    "end\n";

class HandlerUndoesCheckTest : public bindings_test::LuaCallTest {
protected:
    HandlerUndoesCheckTest() : LuaCallTest(kHandlerChecksPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        lua_veng_extension_open(L);
        lua_veng_studio_open(L);
        pushRunningScene();
        ASSERT_EQ("", run("scene:addChild(named(cc.Node:create(), 'stage'))"));
    }
};

// a:setParent(b) takes a running `a` off the stage first; its handlers may
// put b below a meanwhile. Each row answers whether a walk up from a or b
// loops, a's and b's parents, whether a runs, and what the stage holds.
TEST_F(HandlerUndoesCheckTest, SetParentRefusesAParentThatTheLeavingHandlersPutBelowTheNode) {
    const char* const outcome =
        "local looped = loops(a) or loops(b)\n"
        "if not looped then b:addChild(cc.Node:create()) b:convertToWorldSpace({x = 1, y = 2}) end\n"
        "return looped, name(a:getParent()), name(b:getParent()), a:isRunning(), shown(stage), "
        "a.getBatchNode and name(a:getBatchNode()) or '-'";
    const std::string rows[][2] = {
        // Its exit handler adds the new parent below it: it leaves the
        // stage and its parent, and names none.
        {"local a, b = node('a'), node('b') stage:addChild(a)\n"
         "on(a, 'exit', function() a:addChild(b) end)\n",
         "false, nil, a, false, , -"},
        // So does its cleanup handler.
        {"local a, b = node('a'), node('b') stage:addChild(a)\n"
         "on(a, 'cleanup', function() a:addChild(b) end)\n",
         "false, nil, a, false, , -"},
        // A child's exit handler puts it two levels down.
        {"local a, b, c = node('a'), node('b'), node('c') a:addChild(c) stage:addChild(a)\n"
         "on(c, 'exit', function() c:addChild(b) end)\n",
         "false, nil, c, false, , -"},
        // A handler that puts the parent elsewhere leaves the call as it was.
        {"local a, b = node('a'), node('b') stage:addChild(a)\n"
         "on(a, 'exit', function() stage:addChild(b) end)\n",
         "false, b, stage, false, b, -"},
        // A particle system leaves its batch node with its parent.
        {"local a, b = named(cc.ParticleSystemQuad:create(), 'a'), node('b')\n"
         "local batch = named(cc.ParticleBatchNode:create('a.png'), 'batch') stage:addChild(batch)\n"
         "batch:addChild(a) on(a, 'exit', function() a:addChild(b) end)\n",
         "false, nil, a, false, batch, nil"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row[1], run("stage:removeAllChildren()\n" + row[0] + "a:setParent(b)\n" + outcome))
            << "for: " << row[0];
    }
}

}  // namespace
