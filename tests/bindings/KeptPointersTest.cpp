// What one engine object keeps of another outlives what a script does to the
// other: a widget's parts taken off the tree stay the widget's, and a link
// back to an object that died reads nil. Each case builds its objects on the
// running scene and does what a script may do to them; then the pool drains,
// so what nothing holds any more is gone, and the case uses the objects again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

namespace {

using bindings_test::drainPool;

const char* kKeptPrelude = "scene = cc.Director:getInstance():getRunningScene()\n";

struct KeptCase {
    const char* setup;    // builds the objects as globals and lets go of some
    const char* use;      // uses them again, once the pool drained
    const char* outcome;  // what the use returns
};

class KeptPointersTest : public bindings_test::LuaCallTest, protected test_support::HeadlessStage {
protected:
    KeptPointersTest() : LuaCallTest(kKeptPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        lua_veng_extension_open(L);
        ASSERT_TRUE(openStage("kept"));
    }

    void expectCases(const std::vector<KeptCase>& cases) {
        for (const KeptCase& c : cases) {
            ASSERT_EQ("", run(std::string(c.setup) + "\nreturn ''")) << "for: " << c.setup;
            drainPool();
            const int top = lua_gettop(L);
            EXPECT_EQ(c.outcome, run(c.use)) << "for: " << c.setup << "\n" << c.use;
            EXPECT_EQ(top, lua_gettop(L));
            run("scene:removeAllChildren()");
            drainPool();
        }
    }
};

TEST_F(KeptPointersTest, AWidgetKeepsWorkingWithThePartsAScriptTookOff) {
    expectCases({
        // A button's title label, taken off with all protected children or
        // alone, is still the one its title reads and writes.
        {"b = ccui.Button:create() scene:addChild(b) b:setTitleText('one') b:removeAllProtectedChildren()",
         "b:setTitleText('two') b:setTitleFontSize(20)\n"
         "return b:getTitleText(), b:getTitleFontSize(), b:getTitleRenderer():getParent() == nil",
         "two, 20, true"},
        {"b = ccui.Button:create() scene:addChild(b) b:setTitleText('one')\n"
         "b:removeProtectedChild(b:getTitleRenderer())",
         "b:setTitleColor({r = 1, g = 2, b = 3}) b:setTitleText('two')\n"
         "return b:getTitleText(), b:getTitleColor().g",
         "two, 2"},
        // A text's and a text field's label likewise.
        {"t = ccui.Text:create('one', 'Arial', 10) scene:addChild(t) t:removeAllProtectedChildren()",
         "t:setString('three') t:setFontSize(12)\n"
         "return t:getString(), t:getStringLength(), t:getFontSize(), t:getVirtualRenderer():getString()",
         "three, 5, 12, three"},
        {"t = ccui.Text:create('one', 'Arial', 10) scene:addChild(t)\n"
         "t:removeProtectedChild(t:getVirtualRenderer())",
         "t:setString('four') return t:getString(), t:getVirtualRenderer():getParent() == nil", "four, true"},
        {"f = ccui.TextField:create('hint', 'Arial', 10) scene:addChild(f) f:removeAllProtectedChildren()",
         "f:setString('typed') f:setFontSize(14)\n"
         "return f:getString(), f:getFontSize(), f:getVirtualRenderer():getString()",
         "typed, 14, typed"},
        {"f = ccui.TextField:create('hint', 'Arial', 10) scene:addChild(f)\n"
         "f:removeProtectedChild(f:getVirtualRenderer())",
         "f:setPlaceHolder('other') return f:getPlaceHolder(), f:getVirtualRenderer():getString()",
         "other, other"},
        // A rich text lays its elements out again after its renderers went.
        {"r = ccui.RichText:create() scene:addChild(r)\n"
         "r:pushBackElement(ccui.RichElementText:create(1, {r = 0, g = 0, b = 0}, 255, 'ab', 'Arial', 10))\n"
         "r:formatText() r:removeAllProtectedChildren()",
         "r:formatText() return r:getContentSize().width > 0", "true"},
        // Scroll views scroll the container a script took off them.
        {"v = ccui.ScrollView:create() scene:addChild(v) v:getInnerContainer():removeFromParent()",
         "v:setInnerContainerSize({width = 10, height = 500}) v:jumpToBottom()\n"
         "return v:getInnerContainerSize().height, v:getInnerContainer():getPositionY()",
         "500, 0"},
        {"s = cc.ScrollView:create() scene:addChild(s)\n"
         "s:getContainer():setContentSize({width = 200, height = 400}) s:getContainer():removeFromParent()",
         "s:setContentOffset({x = 0, y = -5}) return s:getContentOffset().y", "-5"},
        // Menu items keep their label and images.
        {"i = cc.MenuItemLabel:create(cc.Label:create()) scene:addChild(i) i:getLabel():removeFromParent()",
         "i:setString('go') return i:getLabel():getString(), i:getLabel():getParent() == nil", "go, true"},
        {"i = cc.MenuItemSprite:create(cc.Sprite:create(), cc.Sprite:create()) scene:addChild(i)\n"
         "i:removeAllChildren()",
         "i:selected() i:unselected()\n"
         "return i:getNormalImage():getParent() == nil, i:getSelectedImage():getParent() == nil",
         "true, true"},
    });
}

TEST_F(KeptPointersTest, AComponentsOwnerReadsNilOnceTheNodeIsGone) {
    expectCases({
        // Named owner without being added to it.
        {"c = cc.Component:create() c:retain() c:setOwner(cc.Node:create())",
         "local owner = c:getOwner() c:release() return owner", "nil"},
        // Added to one node, then named another owner, which goes.
        {"c = cc.Component:create() c:setName('c') c:retain()\n"
         "a = cc.Node:create() scene:addChild(a) a:addComponent(c) c:setOwner(cc.Node:create())",
         "local owner = c:getOwner() c:release() return owner, a:getComponent('c') == c", "nil, true"},
        // Named owner of a node that lives: that node.
        {"c = cc.Component:create() c:retain() a = cc.Node:create() scene:addChild(a) c:setOwner(a)",
         "local same = c:getOwner() == a c:release() return same", "true"},
        // The node it was added to goes: no owner either.
        {"c = cc.Component:create() c:setName('c') c:retain()\n"
         "local a = cc.Node:create() a:addComponent(c)",
         "local owner = c:getOwner() c:release() return owner", "nil"},
    });
}

TEST_F(KeptPointersTest, WhatAnObjectHandsBackOutlivesTheScriptsHold) {
    expectCases({
        // Shader programs and states a node or a texture was given.
        {"n = cc.Node:create() scene:addChild(n) n:setGLProgram(cc.GLProgram:new())",
         "return tolua.type(n:getGLProgram())", "cc.GLProgram"},
        {"n = cc.Node:create() scene:addChild(n) "
         "n:setGLProgramState(cc.GLProgramState:create(cc.GLProgram:new()))",
         "return tolua.type(n:getGLProgramState()), tolua.type(n:getGLProgramState():getGLProgram())",
         "cc.GLProgramState, cc.GLProgram"},
        {"t = cc.Texture2D:new() t:retain() t:setGLProgram(cc.GLProgram:new())",
         "local program = t:getGLProgram() t:release() return tolua.type(program)", "cc.GLProgram"},
        // A program state bound to the node that holds it does not keep the
        // node: both go when nothing else holds them.
        {"s = cc.GLProgramState:create(cc.GLProgram:new()) s:retain()\n"
         "local n = cc.Node:create() n:setGLProgramState(s) s:setNodeBinding(n)",
         "local bound = s:getNodeBinding() s:release() return bound", "nil"},
        // The manager of an assets event a script made.
        {"e = cc.EventAssetsManagerEx:new('n', cc.AssetsManagerEx:create('m', 's'), 3) e:retain()",
         "local manager = e:getAssetsManagerEx() e:release() return tolua.type(manager)",
         "cc.AssetsManagerEx"},
    });
}

}  // namespace
