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
// event, f) runs f at the first `event` n hears after it; events(n) is what
// n heard once watched (watch(n), or on); shown(n) is the sorted names of
// n's children; loops(n) tells whether the walk up from n goes on past any
// tree here (a loop of parents).
const char* kHandlerChecksPrelude =
    "local stage = scene:getChildByName('stage')\n"
    "local function named(n, name) n:setName(name) return n end\n"
    "local function name(n) return n and n:getName() or 'nil' end\n"
    "local heard, hooks = {}, {}\n"
    "local function watch(n)\n"
    "  n:registerScriptHandler(function(e)\n"
    "    heard[n] = heard[n] or {} table.insert(heard[n], e)\n"
    "    local f = hooks[n] and hooks[n][e]\n"
    "    if f then hooks[n][e] = nil f() end\n"
    "  end)\n"
    "  return n\n"
    "end\n"
    "local function on(n, event, f)\n"
    "  if not hooks[n] then hooks[n] = {} watch(n) end\n"
    "  hooks[n][event] = f return n\n"
    "end\n"
    "local function events(n) return table.concat(heard[n] or {}, ' ') end\n"
    "local function shown(n)\n"
    "  local out = {}\n"
    "  for _, c in ipairs(n:getChildren()) do out[#out + 1] = c:getName() end\n"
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

// A multiplexer switching while the shown layer's exit handler (or the next
// layer's enter handler) switches again, or puts the shown layer back: one
// layer is shown, the one the multiplexer switches from next, and a layer
// still shown is never let go. Each row answers what it shows after the
// call and after each later switch.
TEST_F(HandlerUndoesCheckTest, AMultiplexerShowsOneLayerWhateverItsLayersHandlersSwitch) {
    expectTable({
        // The handler's switch stands: 2 is shown, and the next switch
        // takes it off.
        {"local m, l0 = multiplex()\n"
         "on(l0, 'exit', function() m:switchTo(2) end)\n"
         "m:switchTo(1) local now = shown(m) m:switchTo(0) return now, shown(m)",
         "2, 0"},
        // Switched back: layer 0, shown again, is not let go.
        {"local m, l0 = multiplex()\n"
         "on(l0, 'exit', function() m:switchTo(0) end)\n"
         "m:switchToAndReleaseMe(1) local now = shown(m) m:switchTo(1) local next = shown(m)\n"
         "m:switchTo(0) return now, next, shown(m)",
         "0, 1, 0"},
        // Switched back by the entering layer: the same.
        {"local m, l0, l1 = multiplex()\n"
         "on(l1, 'enter', function() m:switchTo(0) end)\n"
         "m:switchToAndReleaseMe(1) local now = shown(m) m:switchTo(2) local next = shown(m)\n"
         "m:switchTo(0) return now, next, shown(m)",
         "0, 2, 0"},
        // Switched elsewhere: layer 0, no longer shown, is let go.
        {"local m, l0 = multiplex()\n"
         "on(l0, 'exit', function() m:switchTo(2) end)\n"
         "m:switchToAndReleaseMe(1) local now = shown(m) m:switchTo(0) return now, shown(m), "
         "l0:getParent()",
         "2, 2, nil"},
        // The entering layer switches on: the last switch stands.
        {"local m, l0, l1 = multiplex()\n"
         "on(l1, 'enter', function() m:switchTo(2) end)\n"
         "m:switchTo(1) local now = shown(m) m:switchTo(0) return now, shown(m)",
         "2, 0"},
        // The shown layer put back by hand stays the one shown.
        {"local m, l0 = multiplex()\n"
         "on(l0, 'exit', function() l0:removeFromParent() m:addChild(l0) end)\n"
         "m:switchTo(1) local now = shown(m) m:switchTo(2) return now, shown(m)",
         "0, 2"},
    });
}

// A toggle selecting while the shown item's exit handler (or the next
// item's enter handler) selects again, or puts the shown item back: one
// item is shown, the selected one. Each row answers what it shows and its
// selected index, after the call and after a later selection.
TEST_F(HandlerUndoesCheckTest, AToggleShowsItsSelectedItemWhateverItsItemsHandlersSelect) {
    expectTable({
        {"local t, i0 = toggle()\n"
         "on(i0, 'exit', function() t:setSelectedIndex(2) end)\n"
         "t:setSelectedIndex(1) local now, index = shown(t), t:getSelectedIndex()\n"
         "t:setSelectedIndex(0) return now, index, shown(t)",
         "2, 2, 0"},
        {"local t, i0, i1 = toggle()\n"
         "on(i1, 'enter', function() t:setSelectedIndex(2) end)\n"
         "t:setSelectedIndex(1) return shown(t), t:getSelectedIndex()",
         "2, 2"},
        {"local t, i0 = toggle()\n"
         "on(i0, 'exit', function() i0:removeFromParent() t:addChild(i0) end)\n"
         "t:setSelectedIndex(1) local now, index = shown(t), t:getSelectedIndex()\n"
         "t:setSelectedIndex(2) return now, index, shown(t)",
         "0, 0, 2"},
        // New sub-items while the shown item's exit handler selects another
        // of the old ones: the handler's selection stands, with the old items.
        {"local t, i0 = toggle()\n"
         "on(i0, 'exit', function() t:setSelectedIndex(2) end)\n"
         "t:setSubItems({item('x'), item('y')}) local now, index = shown(t), t:getSelectedIndex()\n"
         "t:setSelectedIndex(1) return now, index, shown(t)",
         "2, 2, 1"},
    });
}

// Node kinds that show a child in a place of their own and replace it:
// the old child's exit handler replaces it again, or puts it back. Each row
// answers what the node shows and what it records in that place.
TEST_F(HandlerUndoesCheckTest, AReplacedChildsHandlersLeaveOneChildInItsPlace) {
    expectTable({
        {"local a, b, c = node('a'), node('b'), node('c')\n"
         "local l = cc.MenuItemLabel:create(a) stage:addChild(l)\n"
         "on(a, 'exit', function() l:setLabel(c) end)\n"
         "l:setLabel(b) return shown(l), name(l:getLabel())",
         "c, c"},
        {"local a, b, c = node('a'), node('b'), node('c')\n"
         "local s = cc.MenuItemSprite:create(a, node('s')) stage:addChild(s)\n"
         "on(a, 'exit', function() s:setNormalImage(c) end)\n"
         "s:setNormalImage(b) return shown(s), name(s:getNormalImage())",
         "c s, c"},
        {"local a, b = node('a'), node('b')\n"
         "local s = cc.MenuItemSprite:create(a, node('s')) stage:addChild(s)\n"
         "on(a, 'exit', function() a:removeFromParent(false) s:addChild(a) end)\n"
         "s:setNormalImage(b) return shown(s), name(s:getNormalImage())",
         "a s, a"},
        {"local a, b = node('a'), node('b')\n"
         "local v = cc.ScrollView:create({width = 10, height = 10}, a) stage:addChild(v)\n"
         "on(a, 'exit', function() a:removeFromParent(false) v:addChild(a) end)\n"
         "v:setContainer(b) return shown(v), name(v:getContainer())",
         "a, a"},
        {"local a, b, c = node('a'), node('b'), node('c')\n"
         "local t = ccs.ActionTimelineNode:create(a, ccs.ActionTimeline:create()) stage:addChild(t)\n"
         "on(a, 'exit', function() t:setRoot(c) end)\n"
         "t:setRoot(b) return shown(t), name(t:getRoot())",
         "c, c"},
        // An armature files one bone by a name: the bone the leaving one's
        // handler filed by it stays, and the one the call adds is refused.
        {"local arm = ccs.Armature:create('hero') stage:addChild(arm)\n"
         "local b1, b2, b3 = ccs.Bone:create('x'), ccs.Bone:create('x'), ccs.Bone:create('x')\n"
         "arm:addBone(b1, '') on(b1, 'exit', function() arm:addBone(b3, '') end)\n"
         "arm:addBone(b2, '')\n"
         "return rawequal(arm:getBone('x'), b3), b2:getParent(), rawequal(b3:getParent(), arm), "
         "arm:getChildrenCount()",
         "true, nil, true, 1"},
    });
}

// Calls that take a whole of children off and build it anew (a label's
// letters, a rich text's renderers, a tile map's layers) while a handler of
// a child leaving or joining builds it anew itself, or adds to what it is
// built from: the handler's build stands, and the call reads nothing it no
// longer holds.
TEST_F(HandlerUndoesCheckTest, ARebuildThatAHandlerRebuildsMeanwhileStopsThere) {
    expectTable({
        {"local f = cc.LabelBMFont:create('abc', 'x.fnt') stage:addChild(f)\n"
         "on(f:getLetter(0), 'exit', function() f:setString(string.rep('z', 40)) end)\n"
         "f:setString('xy') return f:getChildrenCount(), f:getString() == string.rep('z', 40)",
         "40, true"},
        {"local r = ccui.RichText:create() stage:addChild(r)\n"
         "local function custom()\n"
         "  local n = cc.Node:create() n:setContentSize(10, 10)\n"
         "  r:pushBackElement(ccui.RichElementCustomNode:create(0, {r = 0, g = 0, b = 0}, 255, n)) return n\n"
         "end\n"
         "local a = custom() for _ = 1, 3 do custom() end r:formatText()\n"
         "on(a, 'exit', function() for _ = 1, 8 do custom() end r:formatText() end)\n"
         "r:formatText() return r:getContentSize().width",
         "120"},
        {"local r = ccui.RichText:create() stage:addChild(r)\n"
         "local function custom()\n"
         "  local n = cc.Node:create() n:setContentSize(10, 10)\n"
         "  r:pushBackElement(ccui.RichElementCustomNode:create(0, {r = 0, g = 0, b = 0}, 255, n)) return n\n"
         "end\n"
         "local a = custom() for _ = 1, 3 do custom() end\n"
         "on(a, 'enter', function() for _ = 1, 40 do custom() end end)\n"
         "r:formatText() local first = r:getContentSize().width\n"
         "r:formatText() return first, r:getContentSize().width",
         "40, 440"},
        {"local m = cc.TMXTiledMap:createWithXML(tmx('a', 'b', 'c'), '') stage:addChild(m)\n"
         "on(m:getLayer('a'), 'exit', function() m:initWithXML(tmx('t', 'u', 'v', 'w', 'x', 'y'), '') end)\n"
         "local built = m:initWithXML(tmx('p'), '')\n"
         "return built, m:getChildrenCount(), m:getLayer('p') == nil, m:getLayer('y') ~= nil",
         "false, 6, true, true"},
    });
}

// The steps that take a node off the stage (its exit transition, its exit,
// its cleanup, each told down its children) while a handler puts the node
// back, or takes it off, on the way: the steps that follow are not this
// node's any more, and stop. Each row answers where the node is, whether it
// and its child run, and what they heard or kept.
TEST_F(HandlerUndoesCheckTest, StepsOffTheStageStopWhereAHandlerPlacedTheNode) {
    expectTable({
        // Its cleanup handler puts it back: its child keeps its actions.
        {"local p, c = node('p'), node('c') p:addChild(c) stage:addChild(p)\n"
         "c:runAction(cc.RotateBy:create(10, 360))\n"
         "on(p, 'cleanup', function() p:removeFromParent(false) stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return name(p:getParent()), p:isRunning(), c:isRunning(), c:getNumberOfRunningActions()",
         "stage, true, true, 1"},
        // So does a later child when an earlier one's handler puts it back.
        {"local p, c, d = node('p'), node('c'), node('d') p:addChild(c) p:addChild(d) stage:addChild(p)\n"
         "d:runAction(cc.RotateBy:create(10, 360))\n"
         "on(c, 'cleanup', function() p:removeFromParent(false) stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return name(p:getParent()), p:isRunning(), d:isRunning(), d:getNumberOfRunningActions()",
         "stage, true, true, 1"},
        // And a protected child.
        {"local p, c = named(cc.ProtectedNode:create(), 'p'), node('c') p:addProtectedChild(c)\n"
         "stage:addChild(p) c:runAction(cc.RotateBy:create(10, 360))\n"
         "on(p, 'cleanup', function() p:removeFromParent(false) stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return name(p:getParent()), p:isRunning(), c:isRunning(), c:getNumberOfRunningActions()",
         "stage, true, true, 1"},
        // A child's exit transition puts it back: it runs on, told nothing
        // more of the leave it was put back from.
        {"local p, c = node('p'), node('c') p:addChild(c) stage:addChild(p) watch(p)\n"
         "on(c, 'exitTransitionStart', function() p:removeFromParent(false) stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return name(p:getParent()), p:isRunning(), c:isRunning(), events(p)",
         "stage, true, true, exitTransitionStart exit enter enterTransitionFinish"},
        {"local p, c, q = named(cc.ProtectedNode:create(), 'p'), node('c'), node('q')\n"
         "p:addChild(c) p:addProtectedChild(q) stage:addChild(p) watch(q)\n"
         "on(c, 'exitTransitionStart', function() p:removeFromParent(false) stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return name(p:getParent()), p:isRunning(), q:isRunning(), events(q)",
         "stage, true, true, exitTransitionStart exit enter enterTransitionFinish"},
        // Put elsewhere by a child's exit handler before its own exit was
        // told, it hears it as it enters there, and its handler takes it
        // off: it does not enter.
        {"local n, c, q = node('n'), node('c'), node('q') n:addChild(c) stage:addChild(n) stage:addChild(q)\n"
         "on(c, 'exit', function() n:removeFromParent(false) q:addChild(n) end)\n"
         "on(n, 'exit', function() n:removeFromParent() end)\n"
         "n:removeFromParent()\n"
         "return name(n:getParent()), n:isRunning(), c:isRunning(), events(n)",
         "nil, false, false, exitTransitionStart exit cleanup"},
    });
}

}  // namespace
