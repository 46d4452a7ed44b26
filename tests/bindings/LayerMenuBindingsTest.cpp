// cc.Layer, cc.LayerColor, cc.LayerGradient, cc.LayerMultiplex, cc.Menu and
// the menu items from Lua, and the colour layer's setBlendFunc called by name
// from C++, as the two-number setter written by hand does.
#include <gtest/gtest.h>

#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/layers.h"
#include "bindings/auto/core/menus.h"
#include "bindings/auto/core/node.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

// Generated with external linkage and called by name by the hand-written
// two-number setter; the generated header declares only what is hand-written.
int lua_veng_LayerColor_setBlendFunc(lua_State* L);

namespace {

// A local in Lua is visible only inside its own chunk, so this text has to be compiled together
// with the script that uses it. A return must also end its chunk, so rows that return are chunks
// of their own and each gets new objects; a row cannot build on what an earlier one did to
// layerColor or multiplex. size returns two values, and Lua keeps both only where the call stands
// last in a list, so rows put it at the end: width 7 and height 8 then show as "7, 8".
const char* kLayerMenuPrelude =
    "local c = {r = 10, g = 20, b = 30}\n"
    "local c1 = {r = 1, g = 2, b = 3, a = 4}\n"
    "local c2 = {r = 5, g = 6, b = 7, a = 8}\n"
    "local layerColor = cc.LayerColor:create(c, 100, 50)\n"
    "local gradient = cc.LayerGradient:create()\n"
    "local multiplex = cc.LayerMultiplex:new()\n"
    "local l1, l2 = cc.Layer:create(), cc.LayerColor:create()\n"
    "local menu = cc.Menu:new()\n"
    "local item1, item2 = cc.MenuItem:new(), cc.MenuItem:new()\n"
    "local fontItem = cc.MenuItemFont:new()\n"
    "local labelItem = cc.MenuItemLabel:new()\n"
    "local spriteItem = cc.MenuItemSprite:new()\n"
    "local imageItem = cc.MenuItemImage:new()\n"
    "local toggle = cc.MenuItemToggle:new()\n"
    "local function size(n) local s = n:getContentSize() return s.width, s.height end\n";

// Binds the prelude to the tests below, so they can name its locals without declaring them.
// Objects made in C++ reach their scripts as globals through pushGlobal instead.
class LayerMenuBindingsTest : public bindings_test::LuaCallTest {
protected:
    LayerMenuBindingsTest() : LuaCallTest(kLayerMenuPrelude) {}
};

// The expected messages follow the kind of binding down to the white space. Methods called on an
// object end the count message with a space and a newline, functions called on the class with a
// newline and a space, and overloaded class functions such as LayerColor.create with nothing. An
// overloaded function also reports a wrong type as a wrong count, which is why one bad argument
// reads "1, was expecting 1". With a single signature and the right count, a wrong type gives
// "invalid arguments in function" instead.
TEST_F(LayerMenuBindingsTest, Layers) {
    // Fields absent from a table are read as 0, so {src = 1} gives dst 0 and {x = 1} gives the
    // vector 1, 0. A colour without alpha is the exception: c makes an opaque layer of opacity
    // 255, while c1 passes on its a = 4. Opacities keep the low byte, so 300 becomes 300 - 256 =
    // 44. A switch to an index outside the list, 1 or -1 with one layer held, leaves the shown
    // layer in place. Rows that change and read in one return rely on evaluation from left to
    // right.
    expectTable({
        {"local l = cc.LayerColor:create() return tolua.type(l), l:getOpacity()", "cc.LayerColor, 0"},
        {"local l = cc.LayerColor:create(c) local k = l:getColor() return k.r, k.g, k.b, l:getOpacity()",
         "10, 20, 30, 255"},
        {"local k = layerColor:getColor() return k.r, k.b, layerColor:getOpacity(), size(layerColor)",
         "10, 30, 255, 100, 50"},
        {"return err(cc.LayerColor.create, cc.LayerColor, 5)",
         "cc.LayerColor:create has wrong number of arguments: 1, was expecting 1"},
        {"return err(cc.LayerColor.create, cc.LayerColor, c, 100)",
         "cc.LayerColor:create has wrong number of arguments: 2, was expecting 1"},
        {"return err(cc.LayerColor.initWithColor, layerColor, c, 'x', 1)",
         "cc.LayerColor:initWithColor has wrong number of arguments: 3, was expecting 3 \n"},
        {"return layerColor:initWithColor(c1, 7, 8), layerColor:getOpacity(), size(layerColor)",
         "true, 4, 7, 8"},
        {"layerColor:changeWidth(3) layerColor:changeHeight(4) return size(layerColor)", "3, 4"},
        {"return err(layerColor.changeWidthAndHeight, layerColor, 1, 'x')",
         "invalid arguments in function 'lua_veng_LayerColor_changeWidthAndHeight'"},
        {"local r = layerColor:setBlendFunc({src = 1}) local b = layerColor:getBlendFunc() "
         "return rawequal(r, layerColor), b.src, b.dst",
         "true, 1, 0"},
        {"return err(layerColor.setBlendFunc, layerColor)",
         "cc.LayerColor:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n"},
        {"return tolua.type(cc.Layer:create()), tolua.type(cc.Layer:new())", "cc.Layer, cc.Layer"},
        {"return err(cc.Layer.create, cc.Layer, 1)",
         "cc.Layer:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return err(cc.LayerGradient.create, cc.LayerGradient, c1)",
         "cc.LayerGradient:create has wrong number of arguments: 1, was expecting 3"},
        {"local v = cc.LayerGradient:create(c1, c2, {x = 1}):getVector() return v.x, v.y", "1, 0"},
        {"local g = cc.LayerGradient:create(c1, c2) local s, e = g:getStartColor(), g:getEndColor() "
         "local v = g:getVector() "
         "return s.r, s.b, e.r, e.b, g:getStartOpacity(), g:getEndOpacity(), v.x, v.y, "
         "g:isCompressedInterpolation()",
         "1, 3, 5, 7, 4, 8, 0, -1, true"},
        // The three-argument function keeps the vector, the two-argument one
        // turns it downwards.
        {"local ok = gradient:initWithColor(c1, c2, {x = 2, y = 3}) local v = gradient:getVector() "
         "local ok2 = gradient:initWithColor(c2, c1) local w = gradient:getVector() "
         "return ok, v.x, v.y, ok2, w.x, w.y, gradient:getStartOpacity()",
         "true, 2, 3, true, 0, -1, 8"},
        {"return err(gradient.initWithColor, gradient, c1)",
         "cc.LayerGradient:initWithColor has wrong number of arguments: 1, was expecting 2 \n"},
        {"gradient:setStartOpacity(300) gradient:setEndOpacity(255) "
         "gradient:setCompressedInterpolation(false) "
         "gradient:setStartColor({r = 9}) gradient:setEndColor({g = 8}) gradient:setVector({y = 5}) "
         "local v = gradient:getVector() "
         "return gradient:getStartOpacity(), gradient:getEndOpacity(), gradient:isCompressedInterpolation(), "
         "gradient:getStartColor().r, gradient:getEndColor().g, v.x, v.y",
         "44, 255, false, 9, 8, 0, 5"},
        {"return multiplex:initWithArray({}), multiplex:getChildrenCount()", "true, 0"},
        // Only layers are held: the number and the plain node are skipped.
        {"multiplex:initWithArray({l1, 5, cc.Node:create(), l2}) local first = rawequal(l1:getParent(), "
         "multiplex) "
         "multiplex:switchTo(1) "
         "return first, l1:getParent(), rawequal(l2:getParent(), multiplex), multiplex:getChildrenCount()",
         "true, nil, true, 1"},
        {"multiplex:initWithArray({l1}) multiplex:switchTo(1) multiplex:switchTo(-1) "
         "return rawequal(l1:getParent(), multiplex), multiplex:getChildrenCount()",
         "true, 1"},
        {"multiplex:addLayer(l1) multiplex:addLayer(nil) multiplex:addLayer(l2) multiplex:switchTo(1) "
         "local r = multiplex:switchToAndReleaseMe(0) "
         "return rawequal(r, multiplex), rawequal(l1:getParent(), multiplex), l2:getParent()",
         "true, true, nil"},
        {"return err(multiplex.addLayer, multiplex, cc.Node:create())",
         "invalid arguments in function 'lua_veng_LayerMultiplex_addLayer'"},
    });
}

// Default font name and size belong to the class, not to an item, so they outlive the row that
// sets them. That row reads its results into locals first, then puts back 32 and Marker Felt;
// without this, items initialised later would start as Courier 24. The callback argument must be
// present for the count to match, but its value is not used: a function leaves f at 0 after
// activate(), and nil, a number or a string is accepted as well.
TEST_F(LayerMenuBindingsTest, Menus) {
    // Positions are the items' centres, so rect() at 100, 50 with size 10 by 20 starts at 95, 40.
    // Aligned vertically, heights 20 and 40 with padding 10 make 70: from the top at 35, the
    // centres fall at 35 - 10 = 25 and 5 - 20 = -15. Horizontally, widths 10 and 30 with a gap of
    // 5 make 45: from -22.5 the centres are -17.5 and 7.5. Index -1 comes back as 4294967295
    // because the index is an unsigned 32-bit number. A toggle is left out of its own list, so
    // item1 is the selected one.
    expectTable({
        {"local f = 0 local ok = fontItem:initWithString('Play', function() f = f + 1 end) "
         "fontItem:activate() return ok, f, fontItem:getFontNameObj(), fontItem:getFontSizeObj()",
         "true, 0, Marker Felt, 32"},
        {"return err(fontItem.initWithString, fontItem, 'Play')",
         "cc.MenuItemFont:initWithString has wrong number of arguments: 1, was expecting 2 \n"},
        {"fontItem:initWithString('Play', nil) fontItem:setFontNameObj('Arial') fontItem:setFontSizeObj(12) "
         "return fontItem:getFontNameObj(), fontItem:getFontSizeObj(), "
         "rawequal(fontItem:getLabel():getParent(), fontItem)",
         "Arial, 12, true"},
        {"local r = cc.MenuItemFont:setFontSize(24) local got = cc.MenuItemFont:getFontSize() "
         "cc.MenuItemFont:setFontName('Courier') local item = cc.MenuItemFont:new() item:initWithString('a', "
         "0) "
         "local name, size = item:getFontNameObj(), item:getFontSizeObj() "
         "cc.MenuItemFont:setFontSize(32) cc.MenuItemFont:setFontName('Marker Felt') "
         "return rawequal(r, cc.MenuItemFont), got, name, size",
         "true, 24, Courier, 24"},
        {"return err(cc.MenuItemFont.getFontSize, cc.MenuItemFont, 1)",
         "cc.MenuItemFont:getFontSize has wrong number of arguments: 1, was expecting 0\n "},
        {"return labelItem:getLabel()", "nil"},
        {"local n = cc.Node:create() local ok = labelItem:initWithLabel(n, 'not read') "
         "labelItem:setDisabledColor({r = 1, g = 2, b = 3}) labelItem:setEnabled(false) "
         "return ok, rawequal(labelItem:getLabel(), n), labelItem:getDisabledColor().b, n:getColor().g, "
         "labelItem:isEnabled()",
         "true, true, 3, 2, false"},
        {"return err(labelItem.initWithLabel, labelItem, cc.Node:create())",
         "cc.MenuItemLabel:initWithLabel has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(labelItem.setLabel, labelItem, 5)",
         "invalid arguments in function 'lua_veng_MenuItemLabel_setLabel'"},
        {"return err(imageItem.initWithNormalImage, imageItem, 'a', 'b', 'c')",
         "cc.MenuItemImage:initWithNormalImage has wrong number of arguments: 3, was expecting 4 \n"},
        {"return imageItem:initWithNormalImage('missing.png', '', '', print), imageItem:getNormalImage(), "
         "imageItem:init()",
         "true, nil, true"},
        {"local n, s, d = cc.Node:create(), cc.Node:create(), cc.Node:create() "
         "local ok = spriteItem:initWithNormalSprite(n, s, d, 1) spriteItem:selected() "
         "local shownSelected = s:isVisible() and not n:isVisible() spriteItem:unselected() "
         "spriteItem:setEnabled(false) "
         "return ok, rawequal(spriteItem:getNormalImage(), n), rawequal(spriteItem:getSelectedImage(), s), "
         "rawequal(spriteItem:getDisabledImage(), d), shownSelected, d:isVisible(), n:isVisible(), "
         "spriteItem:isSelected()",
         "true, true, true, true, true, true, false, false"},
        {"return err(spriteItem.initWithNormalSprite, spriteItem, nil, nil, nil)",
         "cc.MenuItemSprite:initWithNormalSprite has wrong number of arguments: 3, was expecting 4 \n"},
        {"spriteItem:initWithNormalSprite(cc.LayerColor:create(c, 10, 20), nil, nil, nil) "
         "spriteItem:setPosition(100, 50) local r1 = spriteItem:rect() r1.x = 0 local r2 = spriteItem:rect() "
         "return rawequal(r1, r2), r2.x, r2.y, r2.width, r2.height",
         "false, 95, 40, 10, 20"},
        {"local ok = menu:initWithArray({item1, 5, item2}) "
         "return ok, menu:getChildrenCount(), rawequal(item1:getParent(), menu), rawequal(item2:getParent(), "
         "menu)",
         "true, 2, true, true"},
        // A node that is no menu item is skipped too.
        {"menu:initWithArray({cc.Node:create(), item1}) return menu:getChildrenCount()", "1"},
        {"local r = menu:setEnabled(false) return rawequal(r, menu), menu:isEnabled()", "true, false"},
        {"local a, b = cc.MenuItemSprite:new(), cc.MenuItemSprite:new() "
         "a:initWithNormalSprite(cc.LayerColor:create(c, 10, 20), nil, nil, nil) "
         "b:initWithNormalSprite(cc.LayerColor:create(c, 30, 40), nil, nil, nil) "
         "menu:initWithArray({a, b}) menu:alignItemsVerticallyWithPadding(10) "
         "local ay, by = a:getPositionY(), b:getPositionY() menu:alignItemsHorizontally() "
         "return ay, by, a:getPositionX(), b:getPositionX()",
         "25, -15, -17.5, 7.5"},
        {"return err(menu.alignItemsVertically, menu, 1)",
         "cc.Menu:alignItemsVertically has wrong number of arguments: 1, was expecting 0 \n"},
        {"item1:selected() local s = item1:isSelected() item1:unselected() item1:setEnabled(false) "
         "return s, item1:isSelected(), item1:isEnabled()",
         "true, false, false"},
        {"return toggle:getSelectedIndex(), toggle:getSelectedItem()", "0, nil"},
        {"local ok = toggle:initWithItem(item1) toggle:addSubItem(item2) "
         "local first = rawequal(toggle:getSelectedItem(), item1) toggle:activate() "
         "return ok, first, toggle:getSelectedIndex(), rawequal(toggle:getSelectedItem(), item2)",
         "true, true, 1, true"},
        {"toggle:setSubItems({item1, 5, cc.Node:create(), item2}) toggle:setSelectedIndex(1) "
         "return rawequal(toggle:getSelectedItem(), item2), item1:getParent()",
         "true, nil"},
        {"toggle:setSubItems({item1}) local r = toggle:setSelectedIndex(-1) "
         "return rawequal(r, toggle), toggle:getSelectedIndex(), toggle:getSelectedItem()",
         "true, 4294967295, nil"},
        {"toggle:setSubItems({toggle, item1}) toggle:addSubItem(toggle) toggle:selected() "
         "toggle:setEnabled(false) "
         "return rawequal(toggle:getSelectedItem(), item1), item1:isSelected(), item1:isEnabled(), "
         "rawequal(item1:getParent(), toggle)",
         "true, true, false, true"},
        {"return err(toggle.addSubItem, toggle, cc.Node:create())",
         "invalid arguments in function 'lua_veng_MenuItemToggle_addSubItem'"},
        {"return tolua.type(menu), tolua.type(cc.MenuItemAtlasFont:new()), tolua.type(toggle)",
         "cc.Menu, cc.MenuItemAtlasFont, cc.MenuItemToggle"},
    });
}

// The start character arrives as a number and is cut to one byte: 321 = 256 + 65, so 65 is stored.
// The item is made in C++ because the test reads the stored values back through C++ getters.
TEST_F(LayerMenuBindingsTest, AtlasFontCharacterIsTheLowByte) {
    auto* item = new veng::MenuItemAtlasFont();
    // The reference from new passes to the autorelease pool, so the test has no delete of its own.
    item->autorelease();
    pushGlobal(item, "atlasItem");
    // The trailing nil counts as an argument, which brings the call to the six that the binding
    // asks for.
    EXPECT_EQ("true", run("return atlasItem:initWithString('12', 'digits.png', 16, 24, 321, nil)"));
    EXPECT_EQ(65, item->getStartCharMap());
    EXPECT_EQ("digits.png", item->getCharMapFile());
    EXPECT_EQ(24, item->getItemHeight());
    // Leaving the callback out altogether makes five arguments and fails, unlike passing nil for
    // it.
    EXPECT_EQ("cc.MenuItemAtlasFont:initWithString has wrong number of arguments: 5, was expecting 6 \n",
              run("return err(atlasItem.initWithString, atlasItem, '1', 'd.png', 1, 1, 48)"));
}

// A sprite is no sprite frame: the setter refuses it and the item keeps its
// images.
TEST_F(LayerMenuBindingsTest, SpriteFrameSettersRefuseOtherObjects) {
    auto* item = new veng::MenuItemImage();
    item->autorelease();
    // The prelude already has a local called imageItem, and a local hides a global of the same
    // name, hence the different name here.
    pushGlobal(item, "imageItem2");
    // Sprites have no Lua class yet: the object goes to Lua as a node.
    pushGlobal(static_cast<veng::Node*>(veng::Sprite::create()), "sprite");
    // The image is set before the refused call and compared after it, so the trailing true shows
    // that the failure changed nothing.
    EXPECT_EQ("invalid arguments in function 'lua_veng_MenuItemImage_setNormalSpriteFrame', true",
              run("local n = cc.Node:create() imageItem2:setNormalImage(n) "
                  "return err(imageItem2.setNormalSpriteFrame, imageItem2, sprite), "
                  "rawequal(imageItem2:getNormalImage(), n)"));
    // Unlike a wrong object, nil is accepted as a null frame, and the setter still returns its
    // item for chaining.
    EXPECT_EQ("true", run("return rawequal(imageItem2:setSelectedSpriteFrame(nil), imageItem2)"));
}

// A frame becomes a sprite showing it; the item keeps no frame of its own,
// so a frame dropped by the script leaves nothing dangling.
TEST_F(LayerMenuBindingsTest, SpriteFramesBecomeTheItemsImages) {
    auto* item = new veng::MenuItemImage();
    item->autorelease();
    auto* frame = new veng::SpriteFrame();
    frame->autorelease();
    item->setNormalSpriteFrame(frame);
    // The cast gives null if the image is not a sprite, and the assertion below then ends the test
    // before the pointer is used.
    auto* image = dynamic_cast<veng::Sprite*>(item->getNormalImage());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(frame, image->getSpriteFrame());
    // A null frame takes the image away instead of leaving the previous sprite in place.
    item->setNormalSpriteFrame(nullptr);
    EXPECT_EQ(nullptr, item->getNormalImage());
}

// The replacement setter takes two numbers itself and hands every other call
// on, stack unchanged.
int twoNumberBlendSetter(lua_State* L) {
    // Index 1 is the layer, so a count of three means exactly two arguments. lua_isnumber also
    // accepts strings that convert to numbers, so '1' and '771' would be taken here too. Returning
    // 0 hands the script no result, where the binding returns the layer.
    if (lua_gettop(L) == 3 && lua_isnumber(L, 2) && lua_isnumber(L, 3)) return 0;
    // This is a plain C call and not lua_call, so the binding sees the same stack with self at
    // index 1, and its result count must be passed on unchanged for Lua to pick up the results.
    return lua_veng_LayerColor_setBlendFunc(L);
}

TEST_F(LayerMenuBindingsTest, SetBlendFuncIsCalledByName) {
    veng::LayerColor* layer = veng::LayerColor::create();
    pushGlobal(layer, "layer");

    // Called directly with self and one table: the layer is the result.
    lua_getglobal(L, "layer");
    // The table has to land at index 2, right above the layer, because the binding reads its
    // arguments by position.
    lua_newtable(L);
    lua_pushinteger(L, 770);
    // Pops the number and leaves the table on top. dst is left out on purpose, to be read as 0
    // further down.
    lua_setfield(L, -2, "src");
    // No call frame is set up here, so the binding works on the test's own stack, which must hold
    // nothing but self and the table. There is no protected call around it either: a Lua error
    // raised inside would end in the panic handler, not in a failed expectation.
    ASSERT_EQ(1, lua_veng_LayerColor_setBlendFunc(L));
    EXPECT_EQ(layer, tolua_tousertype(L, -1, nullptr));
    // Lua clears a C function's stack only when it made the call itself, so the arguments and the
    // result are removed by hand.
    lua_settop(L, 0);
    EXPECT_EQ(770u, layer->getBlendFunc().src);
    EXPECT_EQ(0u, layer->getBlendFunc().dst);

    // Through a setter that forwards: the same binding, the same messages.
    lua_pushcfunction(L, twoNumberBlendSetter);
    lua_setglobal(L, "forward");
    EXPECT_EQ("true, 1, 771",
              run("local r = forward(layer, {src = 1, dst = 771}) local b = layer:getBlendFunc() "
                  "return rawequal(r, layer), b.src, b.dst"));
    // With self alone the count is 1, so the setter forwards, and the message still names
    // cc.LayerColor:setBlendFunc and not the global forward.
    EXPECT_EQ("cc.LayerColor:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n",
              run("return err(forward, layer)"));
    // A single number does not meet the two-number test either; it reaches the binding, which
    // refuses it by type.
    EXPECT_EQ("invalid arguments in function 'lua_veng_LayerColor_setBlendFunc'",
              run("return err(forward, layer, 5)"));
}

// Checks for each class that both name tables lead to its Lua name, that new() yields an object of
// that type, and that the object is accepted where its base is asked for. It uses no fixture, so
// it opens its own state and drains the pool itself.
TEST(LayerMenuRegistrationTest, ClassesAreRecordedWithTheirBases) {
    lua_State* L = bindings_test::openState();
    struct Case {
        // Held by pointer because std::type_info cannot be copied; the objects behind typeid last
        // until the program ends.
        const std::type_info* type;
        const char* name;
        // Written with its cc. prefix, unlike name, because it goes to tolua_isusertype as it
        // stands, while name also serves as a bare key.
        const char* base;
    };
    const Case cases[] = {
        {&typeid(veng::Layer), "Layer", "cc.Node"},
        {&typeid(veng::LayerColor), "LayerColor", "cc.Layer"},
        {&typeid(veng::LayerGradient), "LayerGradient", "cc.LayerColor"},
        {&typeid(veng::LayerMultiplex), "LayerMultiplex", "cc.Layer"},
        {&typeid(veng::Menu), "Menu", "cc.Layer"},
        {&typeid(veng::MenuItem), "MenuItem", "cc.Node"},
        {&typeid(veng::MenuItemLabel), "MenuItemLabel", "cc.MenuItem"},
        {&typeid(veng::MenuItemAtlasFont), "MenuItemAtlasFont", "cc.MenuItemLabel"},
        {&typeid(veng::MenuItemFont), "MenuItemFont", "cc.MenuItemLabel"},
        {&typeid(veng::MenuItemSprite), "MenuItemSprite", "cc.MenuItem"},
        {&typeid(veng::MenuItemImage), "MenuItemImage", "cc.MenuItemSprite"},
        {&typeid(veng::MenuItemToggle), "MenuItemToggle", "cc.MenuItem"},
    };
    for (const Case& c : cases) {
        const std::string lua = std::string("cc.") + c.name;
        // The key is the name the compiler gives the type, which differs between platforms, so it
        // is taken from typeid and not written out.
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.type->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        EXPECT_EQ("true", bindings_test::run(L, "return tolua.type(" + lua + ":new()) == '" + lua + "'"));
        // A new object passes as its Lua base.
        lua_getglobal(L, "cc");
        lua_getfield(L, -1, c.name);
        lua_getfield(L, -1, "new");
        // The stack is now cc, the class, new and the class again. The copy is the self argument
        // that a colon call would pass, and pcall replaces it and new with the object or an error
        // message.
        lua_pushvalue(L, -2);
        ASSERT_EQ(0, lua_pcall(L, 1, 1, 0)) << lua;
        tolua_Error e;
        // The object is on top, at index 3. The 0 allows no default, so a missing value would not
        // pass for the base type.
        EXPECT_TRUE(tolua_isusertype(L, lua_gettop(L), c.base, 0, &e)) << lua;
        // Drops cc, the class and the object, so the next round starts from an empty stack.
        lua_settop(L, 0);
    }
    bindings_test::drainPool();
}

}  // namespace
