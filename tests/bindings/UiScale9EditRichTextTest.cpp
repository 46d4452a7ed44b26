// ccui.Scale9Sprite, ccui.EditBox, the rich-text elements, ccui.RichText
// and ccui.Helper from Lua: which engine form each signature reaches (call
// recorder), what the stand-ins keep, and the messages of the rows that
// several signatures share. Images come from the fixture a.png (32 x 16).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/testing/CallRecorder.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Helper.h"
#include "engine/ui/RichText.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Lua text with local helpers, which are visible just within one chunk, so a snippet that uses R,
// S, rect or size has to be compiled together with it. rect joins its fields with bare commas,
// which keeps them apart from the ", " between results: "32x16, 0,0,0,0" is one size and one
// rectangle. R has four different values, so swapped fields show up as something other than
// "1,2,3,4".
const char* kUiScale9EditRichTextPrelude =
    "local function rect(r) return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end\n"
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local R = {x = 1, y = 2, width = 3, height = 4}\n"
    "local S = {width = 200, height = 40}\n";

// Derives straight from LuaCallTest and opens the ui module itself, so the Lua globals "called"
// and "forgetCalls" of UiModuleTest do not exist here. Recorded calls are compared through the
// table helpers or read from veng::CallRecorder in C++.
class UiScale9EditRichTextTest : public bindings_test::LuaCallTest {
protected:
    // kFixtures goes to the base along with the prelude, because the rows load a.png; the
    // constructor of UiModuleTest passes on a prelude alone.
    UiScale9EditRichTextTest() : LuaCallTest(kUiScale9EditRichTextPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        // The base set-up has to come first, since the opener below works on L.
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
    }
};

// Checks three things per class: the lookup from class name to Lua name, the entry for its base in
// the registry's tolua_super table, and the number of functions the class table itself holds. A
// binding that is added or removed changes that number, and both the row and the total below have
// to follow.
TEST_F(UiScale9EditRichTextTest, ClassesAreRegisteredAfterTheirBases) {
    struct Case {
        // The bare class name, which is the lookup key; the "ccui." prefix is put in front to get
        // the Lua name.
        const char* name;
        // Full Lua name of a class that tolua_super must list for this one, or nullptr for a class
        // without a base.
        const char* base;
        // Functions stored in the class table itself. pairs does not follow a metatable's __index,
        // so inherited methods do not count, and names starting with "_" or "." are filtered out.
        int methods;
    };
    const Case cases[] = {
        {"Scale9Sprite", "cc.Node", 37},
        {"EditBox", "ccui.Widget", 28},
        {"RichElement", "cc.Ref", 2},
        {"RichElementCustomNode", "ccui.RichElement", 3},
        {"RichElementText", "ccui.RichElement", 3},
        {"RichElementImage", "ccui.RichElement", 3},
        {"RichText", "ccui.Widget", 7},
        {"Helper", nullptr, 7},
    };
    int total = 0;
    for (const Case& c : cases) {
        const std::string lua = std::string("ccui.") + c.name;
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        // With a base, this is a Lua expression that looks up the class table in tolua_super and
        // then the base name, giving true. Without one it is the literal 'none', so Helper's row
        // expects "none, 7" where Scale9Sprite's expects "true, 37".
        const std::string base = c.base ? std::string("reg.tolua_super[class]['") + c.base + "']" : "'none'";
        EXPECT_EQ(std::string(c.base ? "true" : "none") + ", " + std::to_string(c.methods),
                  run("local reg = debug.getregistry() local class = " + lua +
                      " local n = 0 for k, v in pairs(class) do "
                      "if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end return " +
                      base + ", n"))
            << lua;
        total += c.methods;
    }
    // Sum of the rows: 37 + 28 + 2 + 3 + 3 + 3 + 7 + 7 = 90. The loop has already compared each
    // count with Lua, so this guards the table itself against a dropped row.
    EXPECT_EQ(90, total);
    // typeid names differ between compilers, so the key is computed here and not spelled out as a
    // string.
    EXPECT_EQ("ccui.Scale9Sprite", luaTypeByRttiName(L)[typeid(veng::ui::Scale9Sprite).name()]);
    EXPECT_EQ("ccui.Helper", luaTypeByRttiName(L)[typeid(veng::ui::Helper).name()]);
}

// The recorder writes a rectangle or size as "{...}", so the call text shows which form was chosen
// but not which values arrived. Rows that care about the values therefore also read them back
// through rect or size.
TEST_F(UiScale9EditRichTextTest, Scale9SpriteSignaturesReachTheirForms) {
    // An empty call text marks a row whose arguments are refused before a form is reached. The
    // count in a message belongs to one signature and may not fit the call: create(1, 2) has an
    // allowed number of arguments but no rectangle, and still reports "2, was expecting 1". In the
    // setSpriteFrame row the insets are first set to R, since "0,0,0,0" on a new sprite would not
    // prove that the frame's call replaced them.
    expectFirstCalls({
        {{"return tolua.type(ccui.Scale9Sprite:create())", "ccui.Scale9Sprite"}, "Scale9Sprite::create()"},
        {{"local s = ccui.Scale9Sprite:create('a.png') return size(s:getOriginalSize()), "
          "rect(s:getCapInsets())",
          "32x16, 0,0,0,0"},
         "Scale9Sprite::create(\"a.png\")"},
        {{"return rect(ccui.Scale9Sprite:create('a.png', R):getCapInsets())", "1,2,3,4"},
         "Scale9Sprite::create(\"a.png\", {...})"},
        {{"return rect(ccui.Scale9Sprite:create(R, 'a.png'):getCapInsets())", "1,2,3,4"},
         "Scale9Sprite::create({...}, \"a.png\")"},
        {{"local s = ccui.Scale9Sprite:create('a.png', {width = 8, height = 6}, R)\n"
          "return size(s:getOriginalSize()), rect(s:getCapInsets())",
          "8x6, 1,2,3,4"},
         "Scale9Sprite::create(\"a.png\", {...}, {...})"},
        {{"return ccui.Scale9Sprite:create('missing.png')", "nil"}, "Scale9Sprite::create(\"missing.png\")"},
        {{"return err(ccui.Scale9Sprite.create, ccui.Scale9Sprite, 1, 2)",
          "ccui.Scale9Sprite:create has wrong number of arguments: 2, was expecting 1"},
         ""},
        {{"return err(ccui.Scale9Sprite.create, ccui.Scale9Sprite, 1, 2, 3, 4)",
          "ccui.Scale9Sprite:create has wrong number of arguments: 4, was expecting 1"},
         ""},
        // Frames: alone, or with cap insets; three arguments are too many.
        {{"local f = cc.SpriteFrame:create('a.png', {width = 16, height = 16})\n"
          "local s = ccui.Scale9Sprite:createWithSpriteFrame(f) return tolua.type(s:getSprite()), "
          "size(s:getOriginalSize())",
          "cc.Sprite, 16x16"},
         "Scale9Sprite::createWithSpriteFrame(<SpriteFrame>)"},
        {{"return ccui.Scale9Sprite:createWithSpriteFrame(nil, R)", "nil"},
         "Scale9Sprite::createWithSpriteFrame(null, {...})"},
        {{"return err(ccui.Scale9Sprite.createWithSpriteFrame, ccui.Scale9Sprite, nil, R, 1)",
          "ccui.Scale9Sprite:createWithSpriteFrame has wrong number of arguments: 3, was expecting 1"},
         ""},
        {{"return ccui.Scale9Sprite:createWithSpriteFrameName('none', R)", "nil"},
         "Scale9Sprite::createWithSpriteFrameName(\"none\", {...})"},
        {{"return err(ccui.Scale9Sprite.createWithSpriteFrameName, ccui.Scale9Sprite)",
          "ccui.Scale9Sprite:createWithSpriteFrameName has wrong number of arguments: 0, was expecting 1"},
         ""},
        {{"return err(ccui.Scale9Sprite:new().initWithSpriteFrame, ccui.Scale9Sprite:new(), nil, R, 1)",
          "ccui.Scale9Sprite:initWithSpriteFrame has wrong number of arguments: 3, was expecting 2 \n"},
         ""},
        {{"return ccui.Scale9Sprite:new():initWithSpriteFrameName('none')", "false"},
         "Scale9Sprite::initWithSpriteFrameName(\"none\")"},
        // init: one signature per count; an unreadable one raises the count error.
        {{"local sp = cc.Sprite:new() sp:initWithFile('a.png')\n"
          "local s = ccui.Scale9Sprite:new() return s:init(sp, R, R), "
          "size(s:getOriginalSize())",
          "true, 3x4"},
         "Scale9Sprite::init(<Sprite>, {...}, {...})"},
        {{"return ccui.Scale9Sprite:new():init(nil, R, true, R)", "true"},
         "Scale9Sprite::init(null, {...}, true, {...})"},
        {{"local s = ccui.Scale9Sprite:new()\n"
          "return s:init(nil, R, false, {x = 1, y = 1}, {width = 9, height = 7}, R), "
          "size(s:getOriginalSize())",
          "true, 9x7"},
         "Scale9Sprite::init(null, {...}, false, {...}, {...}, {...})"},
        {{"local s = ccui.Scale9Sprite:new() return err(s.init, s, 1, R, R)",
          "ccui.Scale9Sprite:init has wrong number of arguments: 3, was expecting 6 \n"},
         ""},
        {{"local s = ccui.Scale9Sprite:new() return err(s.init, s, nil, R)",
          "ccui.Scale9Sprite:init has wrong number of arguments: 2, was expecting 6 \n"},
         ""},
        {{"return ccui.Scale9Sprite:new():updateWithSprite(nil, R, true, {}, {}, R)", "true"},
         "Scale9Sprite::updateWithSprite(null, {...}, true, {...}, {...}, {...})"},
        {{"local s = ccui.Scale9Sprite:new() return err(s.updateWithSprite, s, nil, R, true)",
          "ccui.Scale9Sprite:updateWithSprite has wrong number of arguments: 3, was expecting 4 \n"},
         ""},
        // initWithFile: (string, rect) before (rect, string) at two arguments.
        {{"return ccui.Scale9Sprite:new():initWithFile('a.png', R)", "true"},
         "Scale9Sprite::initWithFile(\"a.png\", {...})"},
        {{"return ccui.Scale9Sprite:new():initWithFile(R, 'a.png')", "true"},
         "Scale9Sprite::initWithFile({...}, \"a.png\")"},
        {{"return ccui.Scale9Sprite:new():initWithFile(5)", "false"}, "Scale9Sprite::initWithFile(\"5\")"},
        {{"local s = ccui.Scale9Sprite:new() return err(s.initWithFile, s, 1, 2)",
          "ccui.Scale9Sprite:initWithFile has wrong number of arguments: 2, was expecting 1 \n"},
         ""},
        // setSpriteFrame: a frame alone passes the zero rectangle.
        {{"local s = ccui.Scale9Sprite:new():setCapInsets(R)\n"
          "s:setSpriteFrame(cc.SpriteFrame:create('a.png', R)) return rect(s:getCapInsets()), "
          "tolua.type(s:getSprite())",
          "0,0,0,0, cc.Sprite"},
         "Scale9Sprite::setSpriteFrame(<SpriteFrame>, {...})"},
        {{"local s = ccui.Scale9Sprite:new() return err(s.setSpriteFrame, s, 1)",
          "invalid arguments in function 'lua_veng_ui_Scale9Sprite_setSpriteFrame'"},
         ""},
        {{"local s = ccui.Scale9Sprite:new() return err(s.setSpriteFrame, s, nil, 1)",
          "invalid arguments in function 'lua_veng_ui_Scale9Sprite_setSpriteFrame'"},
         ""},
        {{"local s = ccui.Scale9Sprite:new() return err(s.setSpriteFrame, s)",
          "ccui.Scale9Sprite:setSpriteFrame has wrong number of arguments: 0, was expecting 1 \n"},
         ""},
    });
}

// Covers values that are written and read back on one sprite. The setters return the sprite, which
// is what lets the rows chain them.
TEST_F(UiScale9EditRichTextTest, Scale9SpriteKeepsItsState) {
    // A numeric string passes as a number ('4' reads back as 4), while a table is refused under
    // the name of the binding function. resizableSpriteWithCapInsets gives nil on a sprite that
    // has no image yet. A wrong count for "new" is reported under the class name, as
    // "Scale9Sprite:Scale9Sprite".
    expectTable({
        {"local s = ccui.Scale9Sprite:new() "
         "s:setInsetLeft('4'):setInsetTop(1.5):setInsetRight(2):setInsetBottom(3)\n"
         "return s:getInsetLeft(), s:getInsetTop(), s:getInsetRight(), s:getInsetBottom()",
         "4, 1.5, 2, 3"},
        {"local s = ccui.Scale9Sprite:new() return err(s.setInsetLeft, s, {})",
         "invalid arguments in function 'lua_veng_ui_Scale9Sprite_setInsetLeft'"},
        {"local s = ccui.Scale9Sprite:new():setState(1):setScale9Enabled(false):setFlippedX(true)\n"
         "s:setPreferredSize({width = 5, height = 6}):setBlendFunc({src = 1, dst = 0})\n"
         "return s:getState(), s:isScale9Enabled(), s:isFlippedX(), s:isFlippedY(), "
         "size(s:getPreferredSize()), "
         "s:getBlendFunc().src, s:getBlendFunc().dst",
         "1, false, true, false, 5x6, 1, 0"},
        {"local s = ccui.Scale9Sprite:new() s:disableCascadeColor():disableCascadeOpacity()\n"
         "return s:isCascadeColorEnabled(), s:isCascadeOpacityEnabled()",
         "false, false"},
        // The inner sprite reaches Lua under its class; a resized copy shares it.
        {"local s = ccui.Scale9Sprite:create('a.png') local r = s:resizableSpriteWithCapInsets(R)\n"
         "return tolua.type(r), rect(r:getCapInsets()), rawequal(r:getSprite(), s:getSprite()), "
         "ccui.Scale9Sprite:new():resizableSpriteWithCapInsets(R)",
         "ccui.Scale9Sprite, 1,2,3,4, true, nil"},
        {"return err(ccui.Scale9Sprite.new, ccui.Scale9Sprite, 1)",
         "ccui.Scale9Sprite:Scale9Sprite has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(ccui.Scale9Sprite.getSprite, cc.Node:create())",
         "invalid 'self' in function 'lua_veng_ui_Scale9Sprite_getSprite'"},
    });
}

// The second argument decides the form of create: a string selects the file form and a sprite the
// sprite form. Arguments left out appear in the record with their defaults, 0 for the file form
// and null for the missing sprites.
TEST_F(UiScale9EditRichTextTest, EditBoxSignaturesReachTheirForms) {
    // nil is read differently by the two functions: create takes it as an empty file name, whereas
    // initWithSizeAndBackgroundSprite takes it as a null sprite. Changing the order in which
    // either one tries its forms would alter these rows. The row that sets both colours expects an
    // empty call text although it succeeds, because colour setters leave no record; their values
    // are checked after the table.
    expectFirstCalls({
        {{"return tolua.type(ccui.EditBox:create(S, 'a.png'))", "ccui.EditBox"},
         "EditBox::create({...}, \"a.png\", 0)"},
        {{"return tolua.type(ccui.EditBox:create(S, 'a.png', 1))", "ccui.EditBox"},
         "EditBox::create({...}, \"a.png\", 1)"},
        {{"return size(ccui.EditBox:create(S, ccui.Scale9Sprite:new()):getContentSize())", "200x40"},
         "EditBox::create({...}, <Scale9Sprite>, null, null)"},
        {{"local s = ccui.Scale9Sprite:new() return tolua.type(ccui.EditBox:create(S, s, s))",
          "ccui.EditBox"},
         "EditBox::create({...}, <Scale9Sprite>, <Scale9Sprite>, null)"},
        {{"local s = ccui.Scale9Sprite:new() return tolua.type(ccui.EditBox:create(S, s, nil, s))",
          "ccui.EditBox"},
         "EditBox::create({...}, <Scale9Sprite>, null, <Scale9Sprite>)"},
        // nil reads as the empty file name before the sprite form is tried.
        {{"return tolua.type(ccui.EditBox:create(S, nil))", "ccui.EditBox"},
         "EditBox::create({...}, \"\", 0)"},
        {{"return err(ccui.EditBox.create, ccui.EditBox, S)",
          "ccui.EditBox:create has wrong number of arguments: 1, was expecting 2"},
         ""},
        {{"return err(ccui.EditBox.create, ccui.EditBox, S, {})",
          "ccui.EditBox:create has wrong number of arguments: 2, was expecting 2"},
         ""},
        {{"local b = ccui.EditBox:new() return b:initWithSizeAndBackgroundSprite(S, 'a.png')", "true"},
         "EditBox::initWithSizeAndBackgroundSprite({...}, \"a.png\", 0)"},
        {{"local b = ccui.EditBox:new() return b:initWithSizeAndBackgroundSprite(S, nil)", "true"},
         "EditBox::initWithSizeAndBackgroundSprite({...}, null)"},
        {{"local b = ccui.EditBox:new() return b:initWithSizeAndBackgroundSprite(S, 'a', 1)", "true"},
         "EditBox::initWithSizeAndBackgroundSprite({...}, \"a\", 1)"},
        {{"local b = ccui.EditBox:new() return err(b.initWithSizeAndBackgroundSprite, b, S, {})",
          "ccui.EditBox:initWithSizeAndBackgroundSprite has wrong number of arguments: 2, was expecting 2 "
          "\n"},
         ""},
        // Every table is a Color4B; the Color3B form is never reached.
        {{"local b = ccui.EditBox:new() b:setFontColor({r = 255}) b:setPlaceholderFontColor({g = 7, a = 9})",
          ""},
         ""},
        {{"local b = ccui.EditBox:new() return err(b.setFontColor, b, 5)",
          "ccui.EditBox:setFontColor has wrong number of arguments: 1, was expecting 1 \n"},
         ""},
        {{"local b = ccui.EditBox:new() return err(b.setPlaceholderFontColor, b)",
          "ccui.EditBox:setPlaceholderFontColor has wrong number of arguments: 0, was expecting 1 \n"},
         ""},
        // The keyboard notifications never read their argument.
        {{"local b = ccui.EditBox:new() return err(b.keyboardWillShow, b, {})",
          "invalid arguments in function 'lua_veng_ui_EditBox_keyboardWillShow'"},
         ""},
        {{"local b = ccui.EditBox:new() return err(b.keyboardDidHide, b, nil)",
          "invalid arguments in function 'lua_veng_ui_EditBox_keyboardDidHide'"},
         ""},
        {{"local b = ccui.EditBox:new() return err(b.keyboardDidShow, b)",
          "ccui.EditBox:keyboardDidShow has wrong number of arguments: 0, was expecting 1 \n"},
         ""},
        {{"local b = ccui.EditBox:new() return rawequal(b:touchDownAction(b, 2), b)", "true"},
         "EditBox::touchDownAction(<EditBox>, 2)"},
        {{"local b = ccui.EditBox:new() return err(b.touchDownAction, b, {}, 2)",
          "invalid arguments in function 'lua_veng_ui_EditBox_touchDownAction'"},
         ""},
    });
    // Emptied here so that the check for an empty recorder below speaks for this one chunk and not
    // for the rows above.
    veng::CallRecorder::clear();
    // Stored in _G because a local would end with the chunk, and the C++ side has to find the box
    // afterwards.
    run("_G.box = ccui.EditBox:new() box:setFontColor({r = 255}) box:setPlaceholderFontColor({g = 7, a = "
        "9})");
    auto* box = global<veng::ui::EditBox>("box");
    ASSERT_NE(nullptr, box);
    const veng::Color4B font = box->getFontColor(), placeholder = box->getPlaceholderFontColor();
    // Fields missing from the table get defaults: 0 for a colour channel and 255 for alpha. So {r
    // = 255} becomes (255, 0, 0, 255), while {g = 7, a = 9} keeps its own alpha and becomes (0, 7,
    // 0, 9).
    EXPECT_EQ(veng::Color4B(255, 0, 0, 255), font);
    EXPECT_EQ(veng::Color4B(0, 7, 0, 9), placeholder);
    // Neither creating the box with "new" nor the two setters are noted, which is why the colours
    // had to be read from the object.
    EXPECT_TRUE(veng::CallRecorder::calls().empty());
    run("_G.box = nil");
}

// Settings that have a getter in these rows are checked from Lua; fonts and input modes are then
// read from the C++ object.
TEST_F(UiScale9EditRichTextTest, EditBoxKeepsItsTextsAndSettings) {
    // Arguments are converted before they are stored: the number 123 becomes the text "123", nil
    // an empty placeholder, and the length 8.9 is cut to 8. A script handler reads as 0 while none
    // is registered and as a positive number while one is held, so the last value proves that
    // unregistering brings it back to 0.
    expectTable({
        {"local b = ccui.EditBox:new() b:setText(123):setPlaceHolder(nil):setMaxLength(8.9)\n"
         "return b:getText(), b:getPlaceHolder() == '', b:getMaxLength()",
         "123, true, 8"},
        {"local b = ccui.EditBox:new() return err(b.setText, b, {})",
         "invalid arguments in function 'lua_veng_ui_EditBox_setText'"},
        {"local b = ccui.EditBox:new() return err(b.setFont, b, 'Arial', 'big')",
         "invalid arguments in function 'lua_veng_ui_EditBox_setFont'"},
        {"local b = ccui.EditBox:new() local before = b:getScriptEditBoxHandler()\n"
         "b:registerScriptEditBoxHandler(function() end) local held = b:getScriptEditBoxHandler()\n"
         "b:unregisterScriptEditBoxHandler()\n"
         "return before, held > 0, b:getScriptEditBoxHandler()",
         "0, true, 0"},
        {"return err(ccui.EditBox.new, ccui.EditBox, 1)",
         "ccui.EditBox:EditBox has wrong number of arguments: 1, was expecting 0 \n"},
        {"return tolua.type(ccui.EditBox:create(S, 'a.png'):clone())", "ccui.EditBox"},
    });
    // setFont and setPlaceholderFont come after the size setters and overwrite them, so 14 and -3
    // are the sizes that remain, not 12 and 9. The number 5 is accepted as a font name and stored
    // as "5".
    run("_G.box = ccui.EditBox:new()\n"
        "box:setFontSize(12.7):setPlaceholderFontSize('9'):setFont(5, 14.2):setPlaceholderFont('P', -3)\n"
        "box:setInputMode(2):setInputFlag(0):setReturnType(4)");
    auto* box = global<veng::ui::EditBox>("box");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("5", box->getFontName());
    EXPECT_EQ(14, box->getFontSize());
    EXPECT_EQ("P", box->getPlaceholderFontName());
    EXPECT_EQ(-3, box->getPlaceholderFontSize());
    // Lua passes plain integers for these settings. The checks tie 2, 0 and 4 to their
    // enumerators, so reordering an enum would change what existing scripts mean.
    EXPECT_EQ(veng::ui::EditBox::InputMode::NUMERIC, box->getInputMode());
    EXPECT_EQ(veng::ui::EditBox::InputFlag::PASSWORD, box->getInputFlag());
    EXPECT_EQ(veng::ui::EditBox::KeyboardReturnType::GO, box->getReturnType());
    // A fresh box, because setFont replaced the size on the first one. With setFontSize alone,
    // 12.7 is cut to 12.
    run("_G.box = ccui.EditBox:new() box:setFontSize(12.7)");
    EXPECT_EQ(12, global<veng::ui::EditBox>("box")->getFontSize());
    run("_G.box = nil");
}

// Rows for refused and accepted signatures come first, then the stored values are read through the
// common base class, and last the payload of a text element.
TEST_F(UiScale9EditRichTextTest, RichElementsKeepTagColourOpacityAndPayload) {
    // The tail of a count message is part of the comparison and depends on the kind of function:
    // "\n " for these create functions with a single signature, " \n" for methods and "new", and
    // nothing for the overloaded create functions of Scale9Sprite and EditBox. Keep these tails as
    // they are when editing a row.
    expectTable({
        {"local e = ccui.RichElementText:create(1, {r = 255, g = 0, b = 0}, 255, 'hi', 'Arial', 20)\n"
         "return tolua.type(e)",
         "ccui.RichElementText"},
        {"return err(ccui.RichElementText.create, ccui.RichElementText, 1, {}, 255, 'hi', 'Arial')",
         "ccui.RichElementText:create has wrong number of arguments: 5, was expecting 6\n "},
        {"return err(ccui.RichElementText.create, ccui.RichElementText, 1, 2, 255, 'hi', 'Arial', 20)",
         "invalid arguments in function 'lua_veng_ui_RichElementText_create'"},
        {"return err(ccui.RichElementImage.create, ccui.RichElementImage, 1, {}, 2)",
         "ccui.RichElementImage:create has wrong number of arguments: 3, was expecting 4\n "},
        {"return err(ccui.RichElementCustomNode.create, ccui.RichElementCustomNode, 1, {}, 2, {})",
         "invalid arguments in function 'lua_veng_ui_RichElementCustomNode_create'"},
        {"return ccui.RichElement:new():init(1, {}, 2), ccui.RichElementImage:new():init(1, {}, 2, 'a.png')",
         "true, true"},
        {"return err(ccui.RichElement.init, ccui.RichElement:new(), 1, {})",
         "ccui.RichElement:init has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(ccui.RichElementText.new, ccui.RichElementText, 1)",
         "ccui.RichElementText:RichElementText has wrong number of arguments: 1, was expecting 0 \n"},
    });
    // One Lua expression that builds an element, and the tag, colour and opacity it must hold
    // after conversion.
    struct Case {
        const char* code;
        int tag;
        veng::Color3B color;
        int opacity;
    };
    // Tags lose their fraction (2.9 becomes 2) and may be negative. Opacity and colour channels
    // keep their low eight bits and are not clamped: 256 becomes 0, and 300 becomes 300 - 256 =
    // 44. Missing channels are 0, the string '7' counts as 7, and a nil node is accepted as
    // payload.
    const Case cases[] = {
        {"ccui.RichElementText:create(1, {r = 255, g = 0, b = 0}, 255, 'hi', 'Arial', 20)",
         1,
         {255, 0, 0},
         255},
        {"ccui.RichElementImage:create(2.9, {r = 1, g = 2}, 256, 'a.png')", 2, {1, 2, 0}, 0},
        {"ccui.RichElementCustomNode:create(-3, {r = 300, g = 2, b = 3}, 300, cc.Node:create())",
         -3,
         {44, 2, 3},
         44},
        {"ccui.RichElementCustomNode:create(4, {}, '7', nil)", 4, {0, 0, 0}, 7},
    };
    for (const Case& c : cases) {
        run(std::string("_G.e = ") + c.code);
        auto* e = global<veng::ui::RichElement>("e");
        // Stops before the getters dereference a null pointer, and prints the snippet so that the
        // failing row can be told apart.
        ASSERT_NE(nullptr, e) << c.code;
        EXPECT_EQ(c.tag, e->getTag()) << c.code;
        EXPECT_EQ(c.color, e->getColor()) << c.code;
        EXPECT_EQ(c.opacity, e->getOpacity()) << c.code;
    }
    // The font size of a text element keeps its fraction, 20.5, unlike the sizes of an EditBox,
    // which are cut to whole numbers.
    run("_G.e = ccui.RichElementText:create(1, {}, 255, 'hi', 'Arial', 20.5)");
    auto* text = global<veng::ui::RichElementText>("e");
    EXPECT_EQ("hi", text->getText());
    EXPECT_EQ("Arial", text->getFontName());
    EXPECT_FLOAT_EQ(20.5f, text->getFontSize());
    run("_G.e = nil");
}

// First the list operations are checked by the order of tags, each on a newly built text; then one
// text is formatted, and the positions of its renderers are checked before and after a removal.
TEST_F(UiScale9EditRichTextTest, RichTextKeepsAndPlacesItsElements) {
    // Builds the order a, b, c, tags "123": a and c are pushed, then b goes in at index 1, which
    // counts from zero and so lies between them. The four names are globals because the rows use
    // them from separate chunks.
    const char* three =
        "_G.rt = ccui.RichText:create()\n"
        "_G.a = ccui.RichElementCustomNode:create(1, {}, 255, ccui.EditBox:create({width = 10, height = 4}, "
        "nil))\n"
        "_G.b = ccui.RichElementImage:create(2, {}, 255, 'a.png')\n"
        "_G.c = ccui.RichElementText:create(3, {}, 255, 'x', 'Arial', 12)\n"
        "rt:pushBackElement(a):pushBackElement(c):insertElement(b, 1)\n";
    // Writes the tags in list order, one digit each, so "13" means elements 1 and 3. It looks up
    // rt on each call because the rows replace that global with a new text.
    auto tags = [this] {
        std::string out;
        for (veng::ui::RichElement* e : global<veng::ui::RichText>("rt")->getElements())
            out += std::to_string(e->getTag());
        return out;
    };
    struct Case {
        const char* code;
        const char* result;
        const char* tags;
    };
    // removeElement takes an element or a zero-based index. Removing b itself leaves "13", while
    // the number 2 is an index and removes c, leaving "12"; the string '2' does the same. nil,
    // index 9, inserting at -1 and inserting nil leave the list alone without an error. A string
    // that is no number fits neither form and raises the count error, even though one argument was
    // given.
    const Case cases[] = {
        {"return rawequal(rt:removeElement(b), rt)", "true", "13"},
        {"rt:removeElement(2)", "", "12"},
        {"rt:removeElement('2')", "", "12"},
        {"rt:removeElement(nil)", "", "123"},
        {"rt:removeElement(9)", "", "123"},
        {"rt:insertElement(a, -1):insertElement(nil, 0)", "", "123"},
        {"return err(rt.removeElement, rt, 'x')",
         "ccui.RichText:removeElement has wrong number of arguments: 1, was expecting 1 \n", "123"},
        {"return err(rt.removeElement, rt)",
         "ccui.RichText:removeElement has wrong number of arguments: 0, was expecting 1 \n", "123"},
        {"return err(rt.insertElement, rt, cc.Node:create(), 0)",
         "invalid arguments in function 'lua_veng_ui_RichText_insertElement'", "123"},
    };
    for (const Case& c : cases) {
        // Rebuilt for each row, so a removal in one cannot affect the next.
        EXPECT_EQ("", run(three));
        EXPECT_EQ(c.result, run(c.code)) << c.code;
        EXPECT_EQ(c.tags, tags()) << c.code;
    }
    // Placed left to right: the node (10 x 4), the image (32 x 16), the label.
    run(three);
    // The renderers read below come from formatText, so it runs before they are looked at, and
    // again after the removal further down.
    run("rt:setVerticalSpace(2):formatText()");
    auto* rt = global<veng::ui::RichText>("rt");
    // Gives the x positions as whole numbers, separated by spaces, in renderer order. It holds the
    // rt pointer by value, which works because the global is not reassigned until the end of the
    // test.
    auto placed = [rt] {
        std::string out;
        for (veng::Node* n : rt->getElementRenderers()) {
            if (!out.empty()) out += " ";
            out += std::to_string(static_cast<int>(n->getPositionX()));
        }
        return out;
    };
    // Each element starts where the one before it ends: 0, then 0 + 10 = 10 after the node, then
    // 10 + 32 = 42 after the image. The label comes last, so its font-dependent width does not
    // enter the result.
    EXPECT_EQ("0 10 42", placed());
    EXPECT_EQ(3, static_cast<int>(rt->getProtectedChildren().size()));
    // A lower bound, the height of the image, since the label's height depends on the font.
    EXPECT_LE(16.0f, rt->getContentSize().height);
    EXPECT_FLOAT_EQ(2.0f, rt->getVerticalSpace());
    // Index 0 is the node. The image then moves to 0 and the label to 32, and the child count
    // falls to 2, which shows that formatting again does not leave old renderers behind.
    run("rt:removeElement(0):formatText()");
    EXPECT_EQ("0 32", placed());
    EXPECT_EQ(2, static_cast<int>(rt->getProtectedChildren().size()));
    EXPECT_EQ("ccui.RichText", run("return tolua.type(rt:clone())"));
    run("_G.rt, _G.a, _G.b, _G.c = nil");
}

// Covers the searches, the substring and rectangle helpers and the layout switch. Each search row
// puts the tree text in front of its own code, because the tree's names are locals of that chunk.
TEST_F(UiScale9EditRichTextTest, HelperSearchesCutsAndLaysOut) {
    const std::string tree =
        "local root = ccui.Widget:create()\n"
        "local mid = ccui.Widget:create() mid:setName('mid') mid:setTag(5) root:addChild(mid)\n"
        "local plain = cc.Node:create() plain:setName('ok') root:addChild(plain)\n"
        "local ok = ccui.EditBox:create(S, 'a.png') ok:setName('ok') ok:setTag(7) ok:setActionTag(9)\n"
        "mid:addChild(ok)\n";
    // Depth first, the root included; a plain node of the same name is no widget.
    EXPECT_EQ(
        "ccui.EditBox, true, nil",
        run(tree +
            "local found = ccui.Helper:seekWidgetByName(root, 'ok')\n"
            "return tolua.type(found), rawequal(found, ok), ccui.Helper:seekWidgetByName(root, 'none')"));
    // A nested button arrives under its own class too.
    EXPECT_EQ("ccui.Button, true", run("local root = ccui.Widget:create()\n"
                                       "local mid = ccui.Widget:create() root:addChild(mid)\n"
                                       "local ok = ccui.Button:create() ok:setName('ok') mid:addChild(ok)\n"
                                       "local found = ccui.Helper:seekWidgetByName(root, 'ok')\n"
                                       "return tolua.type(found), rawequal(found, ok)"));
    // Tag 7 lies two levels down and tag 5 one level down, so both depths are reached. The action
    // tag is a separate number, 9, and may be given as a string. A nil root gives nil and no
    // error.
    EXPECT_EQ("true, true, true, nil",
              run(tree + "return rawequal(ccui.Helper:seekWidgetByTag(root, 7), ok), "
                         "rawequal(ccui.Helper:seekWidgetByTag(root, 5), mid), "
                         "rawequal(ccui.Helper:seekActionWidgetByActionTag(root, '9'), ok), "
                         "ccui.Helper:seekWidgetByTag(nil, 7)"));
    // Substrings count characters, not bytes: from 1, two characters of 'añb' are "ñb", although ñ
    // takes two bytes in UTF-8. A length of 9 stops at the end, and a start of 3 or -1 gives an
    // empty string. The inset rectangle is fitted into 20 x 10: y rises from -2 to 0, the width
    // shrinks from 50 to 20 - 4 = 16, and the height 3 already fits.
    expectTable({
        {"return err(ccui.Helper.seekWidgetByName, ccui.Widget:create(), 'ok')",
         "ccui.Helper:seekWidgetByName has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(ccui.Helper.seekWidgetByTag, ccui.Helper, cc.Node:create(), 1)",
         "invalid arguments in function 'lua_veng_ui_Helper_seekWidgetByTag'"},
        {"return ccui.Helper:getSubStringOfUTF8String('añb', 1, 2), "
         "ccui.Helper:getSubStringOfUTF8String('añb', 0, "
         "9), ccui.Helper:getSubStringOfUTF8String('añb', 3, 1) == '', "
         "ccui.Helper:getSubStringOfUTF8String('añb', -1, 2) == ''",
         "ñb, añb, true, true"},
        {"return err(ccui.Helper.getSubStringOfUTF8String, ccui.Helper, 'a', {}, 1)",
         "invalid arguments in function 'lua_veng_ui_Helper_getSubStringOfUTF8String'"},
        {"return rect(ccui.Helper:restrictCapInsetRect({x = 4, y = -2, width = 50, height = 3}, {width = 20, "
         "height = 10}))",
         "4,0,16,3"},
        {"return rawequal(ccui.Helper:changeLayoutSystemActiveState(false), ccui.Helper), "
         "rawequal(ccui.Helper:doLayout(nil), ccui.Helper)",
         "true, true"},
        // Helper inherits nothing and has no "new".
        {"local n = 0 for k, v in pairs(ccui.Helper) do if type(v) == 'function' and not k:find('^[_.]') "
         "then "
         "n = n + 1 end end return n, ccui.Helper.new, ccui.Helper.getChildren",
         "7, nil, nil"},
    });
    // A row above switched the layout system off, and that setting outlives the Lua code that made
    // it. Without this line the next test, which expects a refresh before it touches the switch,
    // would depend on the order of the tests.
    veng::ui::Helper::changeLayoutSystemActiveState(true);
    veng::CallRecorder::clear();
    EXPECT_EQ("", run("ccui.Helper:getSubStringOfUTF8String('x', -1, 2)"));
}

// doLayout has each child's layout component place it, while the layout
// system is on.
TEST_F(UiScale9EditRichTextTest, HelperDoLayoutRefreshesLayoutComponents) {
    // Combines a component, so that a node can hold it, with the refresh interface, and counts how
    // often it is asked to place its node.
    struct Placing : veng::Component, veng::ui::LayoutRefreshing {
        int refreshed = 0;
        void refreshLayout() override { ++refreshed; }
    };
    auto* root = veng::Node::create();
    auto* child = veng::Node::create();
    root->addChild(child);
    auto* placing = new Placing();
    // The name that LayoutRefreshing itself provides for such components, set before the component
    // is attached.
    placing->setName(veng::ui::LayoutRefreshing::kName);
    child->addComponent(placing);
    // Gives up the reference that came with new. The child holds its own from addComponent, so the
    // raw pointer can still be read below.
    placing->release();
    pushGlobal(root, "root");
    run("ccui.Helper:doLayout(root)");
    // The component sits on the child and not on the node passed in, so a count of 1 shows that
    // doLayout reached the child, and did so once.
    EXPECT_EQ(1, placing->refreshed);
    // While the system is off, the same call leaves the count at 1. The chunk after it switches
    // the system on again, which brings the count to 2 and also leaves the setting on for later
    // tests.
    run("ccui.Helper:changeLayoutSystemActiveState(false) ccui.Helper:doLayout(root)");
    EXPECT_EQ(1, placing->refreshed);
    run("ccui.Helper:changeLayoutSystemActiveState(true) ccui.Helper:doLayout(root)");
    EXPECT_EQ(2, placing->refreshed);
}

// The component that "bindLayoutComponent" adds is the one doLayout reaches.
TEST_F(UiScale9EditRichTextTest, HelperDoLayoutReachesTheBoundLayoutComponent) {
    auto* root = veng::Node::create();
    root->addChild(veng::Node::create());
    pushGlobal(root, "root");
    // Lua arrays start at 1, so this binds to the first and sole child of root.
    run("ccui.LayoutComponent:bindLayoutComponent(root:getChildren()[1])");
    // Drops what was recorded while binding, so the list compared below holds just the calls made
    // by doLayout.
    veng::CallRecorder::clear();
    run("ccui.Helper:doLayout(root)");
    // Compares the whole list, so a second refresh or another recorded call would fail here as
    // well as a missing one.
    EXPECT_EQ(std::vector<std::string>{"LayoutComponent::refreshLayout()"}, veng::CallRecorder::calls());
}

}  // namespace
