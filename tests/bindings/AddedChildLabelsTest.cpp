// A child carries what it is added with (its tag or name, and what its
// container places it with) before it joins its parent: the handlers it
// hears on the way in ("enter", "enterTransitionFinish", and "exit" when
// they take it off again at once) read it and find it through the parent
// by it, and what they set it to stays once the call returns.
#include <gtest/gtest.h>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// labelled(way, parent, add[, make[, find[, remove]]]) puts `parent` on
// the stage and adds two children made by make() (a plain node by default)
// to it with add(parent, child). The first child's handler notes, at each
// of its events, the label it reads and whether way.find (or `find`) finds
// it through the parent; at "enterTransitionFinish" it takes the child off
// again (child:removeFromParent(), or `remove`). The second child's "enter"
// handler labels it anew (way.relabel). Answers the notes, then the second
// child's label after the call.
const char* kAddedChildLabelsPrelude =
    "local stage = scene:getChildByName('stage')\n"
    "local byTag = {\n"
    "  read = function(c) return c:getTag() end,\n"
    "  find = function(p) return p:getChildByTag(7) end,\n"
    "  relabel = function(c) c:setTag(8) end,\n"
    "}\n"
    "local byName = {\n"
    "  read = function(c) return c:getName() end,\n"
    "  find = function(p) return p:getChildByName('seven') end,\n"
    "  relabel = function(c) c:setName('eight') end,\n"
    "}\n"
    "local function labelled(way, parent, add, make, find, remove)\n"
    "  make = make or function() return cc.Node:create() end\n"
    "  find = find or way.find\n"
    "  remove = remove or function(p, c) c:removeFromParent() end\n"
    "  stage:addChild(parent)\n"
    "  local heard, child = {}, make()\n"
    "  child:registerScriptHandler(function(e)\n"
    "    if e ~= 'enter' and e ~= 'enterTransitionFinish' and e ~= 'exit' then return end\n"
    "    heard[#heard + 1] = e .. ' ' .. way.read(child) .. ' ' .. tostring(find(parent) == child)\n"
    "    if e == 'enterTransitionFinish' then remove(parent, child) end\n"
    "  end)\n"
    "  add(parent, child)\n"
    "  local kept = make()\n"
    "  kept:registerScriptHandler(function(e) if e == 'enter' then way.relabel(kept) end end)\n"
    "  add(parent, kept)\n"
    "  return table.concat(heard, ', ') .. '; kept ' .. way.read(kept)\n"
    "end\n"
    "local function withTag(p, c) p:addChild(c, 0, 7) end\n"
    "local function withName(p, c) p:addChild(c, 0, 'seven') end\n"
    "local function sprite() return cc.Sprite:create('a.png') end\n"
    // onEnter(n, f) runs f(n) at each "enter" n hears.
    "local function onEnter(n, f)\n"
    "  n:registerScriptHandler(function(e) if e == 'enter' then f(n) end end)\n"
    "  return n\n"
    "end\n";

class AddedChildLabelsTest : public bindings_test::LuaCallTest {
protected:
    AddedChildLabelsTest() : LuaCallTest(kAddedChildLabelsPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        pushRunningScene();
        ASSERT_EQ("", run("local n = cc.Node:create() n:setName('stage') scene:addChild(n)"));
    }
};

const char* const kHeardByTag = "enter 7 true, enterTransitionFinish 7 true, exit 7 true; kept 8";
const char* const kHeardByName =
    "enter seven true, enterTransitionFinish seven true, exit seven true; kept eight";

// Every way to add a child with a tag or a name, on each kind of parent
// that takes children its own way or hands them on.
TEST_F(AddedChildLabelsTest, AChildCarriesItsTagOrNameBeforeItsHandlersRun) {
    expectTable({
        {"return labelled(byTag, cc.Node:create(), withTag)", kHeardByTag},
        {"return labelled(byName, cc.Node:create(), withName)", kHeardByName},
        {"return labelled(byTag, cc.Layer:create(), withTag)", kHeardByTag},
        {"return labelled(byTag, cc.Menu:create(), withTag,\n"
         "  function() return cc.MenuItemFont:create('x') end)",
         kHeardByTag},
        // The protected children, found and taken off their own way.
        {"return labelled(byTag, cc.ProtectedNode:create(),\n"
         "  function(p, c) p:addProtectedChild(c, 0, 7) end, nil,\n"
         "  function(p) return p:getProtectedChildByTag(7) end,\n"
         "  function(p, c) p:removeProtectedChild(c) end)",
         kHeardByTag},
        // The ui module's containers; a scroll view hands its children on to
        // its inner container, and finds them there.
        {"return labelled(byTag, ccui.Layout:create(), withTag)", kHeardByTag},
        {"return labelled(byTag, ccui.ScrollView:create(), withTag)", kHeardByTag},
        {"return labelled(byName, ccui.ScrollView:create(), withName)", kHeardByName},
        {"return labelled(byTag, ccui.ListView:create(), withTag)", kHeardByTag},
        {"return labelled(byTag, ccui.PageView:create(), withTag)", kHeardByTag},
        // The batches, by their own ways too.
        {"return labelled(byTag, cc.SpriteBatchNode:create('a.png'), withTag, sprite)", kHeardByTag},
        {"return labelled(byTag, cc.SpriteBatchNode:create('a.png'),\n"
         "  function(p, c) p:addSpriteWithoutQuad(c, 0, 7) end, sprite)",
         kHeardByTag},
        {"return labelled(byTag, cc.ParticleBatchNode:create('a.png'), withTag,\n"
         "  function() return cc.ParticleSystemQuad:create() end)",
         kHeardByTag},
    });
}

// What a container places a child with: a particle batch's atlas index, a
// menu item's shown image, a toggle's place for its selected item. Its
// "enter" handler reads it, and what the handler sets instead stays.
TEST_F(AddedChildLabelsTest, AChildCarriesWhatItsContainerPlacesItWithBeforeItsHandlersRun) {
    expectTable({
        {"local batch = cc.ParticleBatchNode:create('a.png') stage:addChild(batch)\n"
         "local seen\n"
         "local system = onEnter(cc.ParticleSystemQuad:create(), function(s) seen = s:getAtlasIndex() end)\n"
         "batch:insertChild(system, 5)\n"
         "local kept = onEnter(cc.ParticleSystemQuad:create(), function(s) s:setAtlasIndex(9) end)\n"
         "batch:insertChild(kept, 6)\n"
         "return seen, kept:getAtlasIndex()",
         "5, 9"},
        // An enabled item that is not selected shows its normal image alone,
        // and has its size.
        {"local item = cc.MenuItemSprite:create(sprite(), sprite()) stage:addChild(item)\n"
         "local seen, size\n"
         "item:setDisabledImage(onEnter(sprite(), function(s) seen = s:isVisible() end))\n"
         "local kept = onEnter(sprite(), function(s) s:setVisible(true) end)\n"
         "item:setSelectedImage(kept)\n"
         "local shown = kept:isVisible()\n"
         "local normal = sprite() normal:setContentSize({width = 5, height = 3})\n"
         "item:setNormalImage(onEnter(normal, function(s) size = item:getContentSize().width end))\n"
         "return seen, shown, normal:isVisible(), size",
         "false, true, true, 5"},
        // A toggle puts its selected item in its middle, and takes its size.
        {"local one = cc.MenuItemSprite:create(sprite(), sprite())\n"
         "local t = cc.MenuItemToggle:create(cc.MenuItemFont:create('zero'), one)\n"
         "local menu = cc.Menu:create() menu:addChild(t) stage:addChild(menu)\n"
         "local size = one:getContentSize()\n"
         "local seen\n"
         "onEnter(one, function(i)\n"
         "  seen = i:getPositionX() == size.width / 2 and i:getPositionY() == size.height / 2\n"
         "    and t:getContentSize().width == size.width\n"
         "  i:setPosition(1, 2)\n"
         "end)\n"
         "t:setSelectedIndex(1)\n"
         "return size.width > 0, seen, one:getPositionX(), one:getPositionY()",
         "true, true, 1, 2"},
    });
}

}  // namespace
