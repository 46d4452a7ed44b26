// The Lua classes "ccui.RichTextUI", "ccui.RichItemText" and "LabelContain":
// argument counts and messages, argument errors, the self test, chaining and
// what each method stores, run through the real Lua state.
#include "WidgetTestSupport.h"

#include "bindings/app/lua_LinkLabelEx.h"
#include "bindings/app/lua_RichTextUI.h"
#include "bindings/lua_module_entries.h"
#include "runtime/tolua_fix.h"
#include "tests/script/ScriptTestSupport.h"
#include "widgets/LabelContain.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <gmock/gmock.h>

namespace {

// Brings a state to the point where both rich-text modules are registered and one object of each
// kind exists. The test bodies use the Lua globals made here by name: the colour table c, the view
// v, the text item i, the link label lc, and onClick, which appends whatever it is handed to
// received, so that a test can count the clicks and read their data in order.
class WidgetLuaClasses : public WidgetTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: it fills in L and opens the stage, and the
        // registrations and the script below need both.
        WidgetTest::SetUp();
        // The registration functions are called directly from C++, not through a Lua call, so
        // anything they pushed would stay on the stack. Each must answer 1 and, by the check that
        // follows, leave the stack empty.
        EXPECT_EQ(lua_RichTextUI_define_classes(L), 1);
        EXPECT_EQ(lua_LinkLabelEx_define_classes(L), 1);
        EXPECT_EQ(lua_gettop(L), 0);
        runLua(
            "c = {r = 1, g = 2, b = 3, a = 4}\n"
            "v = ccui.RichTextUI:create({width = 300, height = 200})\n"
            "i = ccui.RichItemText:create(3, c, 255, 'text', 'Arial', 12.5)\n"
            "lc = ccui.LabelContain:create('link', c, 'Arial', 20)\n"
            "received = {} function onClick(data) received[#received + 1] = data end");
    }

    // Fetches the C++ object behind a Lua global. The cast from void* checks nothing, so T has to
    // be the type the object was created as. The pointer is only borrowed and nothing is retained,
    // so it is good only while something else, such as the pool or the scene, holds the object;
    // callers test it for null before using it.
    template <class T>
    T* global(const char* name) {
        lua_getglobal(L, name);
        // The pointer is read while the value is still on the stack. Popping it then restores the
        // balance that TearDown checks, and the value itself stays reachable through the global.
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }
};

// Three kinds of refusal are covered: a wrong number of arguments, an argument of the wrong type,
// and a wrong self. A count message names the Lua class and method, with new reported under the
// class name as in "ccui.RichTextUI:RichTextUI", while the other two name the binding's C
// function.
TEST_F(WidgetLuaClasses, WrongCountsAndArgumentsRaiseTheirMessages) {
    // Only the middle of a count message is shared. The tail differs and is written out in each
    // row: the static create functions end in a newline and then a space, constructors and methods
    // in a space and then a newline.
    const std::string member = " has wrong number of arguments: ";
    struct Case {
        const char* code;
        std::string message;
    };
    // enableLinkLine also takes three or four arguments, as later tests show, yet its count
    // message speaks of 2 whether one or five were given. LabelContain's count messages leave out
    // the "ccui." under which scripts reach the class.
    const Case cases[] = {
        // ccui.RichTextUI
        {"ccui.RichTextUI:create()", "ccui.RichTextUI:create" + member + "0, was expecting 1\n "},
        {"ccui.RichTextUI:create(5)", "invalid arguments in function 'lua_RichTextUI_RichTextUI_create'"},
        {"ccui.RichTextUI:new(1)", "ccui.RichTextUI:RichTextUI" + member + "1, was expecting 0 \n"},
        {"v:insertElement()", "ccui.RichTextUI:insertElement" + member + "0, was expecting 1 \n"},
        {"v:insertElement(v)", "invalid arguments in function 'lua_RichTextUI_RichTextUI_insertElement'"},
        {"v:insertNewLine(1)", "ccui.RichTextUI:insertNewLine" + member + "1, was expecting 0 \n"},
        {"v:clearAll(1, 2)", "ccui.RichTextUI:clearAll" + member + "2, was expecting 0 \n"},
        {"v:showItemByTag()", "ccui.RichTextUI:showItemByTag" + member + "0, was expecting 1 \n"},
        {"v:showItemByTag({})", "invalid arguments in function 'lua_RichTextUI_RichTextUI_showItemByTag'"},
        {"v:setMaxLine('many')", "invalid arguments in function 'lua_RichTextUI_RichTextUI_setMaxLine'"},
        {"v:setLineSpace(1, 2)", "ccui.RichTextUI:setLineSpace" + member + "2, was expecting 1 \n"},
        {"v:setLineSpace({})", "invalid arguments in function 'lua_RichTextUI_RichTextUI_setLineSpace'"},
        {"v:setAddChildDir({})", "invalid arguments in function 'lua_RichTextUI_RichTextUI_setAddChildDir'"},
        {"v:jumpToBottomAfterAddOver(1)",
         "invalid arguments in function 'lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver'"},
        {"v:getMoveDiff(1)", "ccui.RichTextUI:getMoveDiff" + member + "1, was expecting 0 \n"},
        {"v:setMouseScrollEnable('yes')",
         "invalid arguments in function 'lua_RichTextUI_RichTextUI_setMouseScrollEnable'"},
        {"v:setAnchorPoint()", "ccui.RichTextUI:setAnchorPoint" + member + "0, was expecting 1 \n"},
        {"v:setAnchorPoint(1)", "invalid arguments in function 'lua_RichTextUI_RichTextUI_setAnchorPoint'"},
        {"v:labelClicked(v)", "invalid arguments in function 'lua_RichTextUI_RichTextUI_labelClicked'"},
        {"v:labelClicked()", "ccui.RichTextUI:labelClicked" + member + "0, was expecting 1 \n"},
        // ccui.RichItemText
        {"ccui.RichItemText:create(1, c, 3)", "ccui.RichItemText:create" + member + "3, was expecting 6\n "},
        {"ccui.RichItemText:create(1, 5, 255, 't', 'f', 10)",
         "invalid arguments in function 'lua_RichTextUI_RichItemText_create'"},
        {"ccui.RichItemText:new(1)", "ccui.RichItemText:RichItemText" + member + "1, was expecting 0 \n"},
        {"i:init()", "ccui.RichItemText:init" + member + "0, was expecting 6 \n"},
        {"i:init(1, c, 2, 't', 'f', {})", "invalid arguments in function 'lua_RichTextUI_RichItemText_init'"},
        {"i:enableLinkLine(c, 1, c, c, c)",
         "ccui.RichItemText:enableLinkLine" + member + "5, was expecting 2 \n"},
        {"i:enableLinkLine(c)", "ccui.RichItemText:enableLinkLine" + member + "1, was expecting 2 \n"},
        {"i:enableLinkLine(c, 1, 7)",
         "invalid arguments in function 'lua_RichTextUI_RichItemText_enableLinkLine'"},
        {"i:enableOutLine(c)", "ccui.RichItemText:enableOutLine" + member + "1, was expecting 2 \n"},
        {"i:enableOutLine(c, {})",
         "invalid arguments in function 'lua_RichTextUI_RichItemText_enableOutLine'"},
        {"i:addEvent()", "ccui.RichItemText:addEvent" + member + "0, was expecting 1 \n"},
        {"i:callItemClick(1)", "ccui.RichItemText:callItemClick" + member + "1, was expecting 0 \n"},
        {"i:setBoindingData()", "ccui.RichItemText:setBoindingData" + member + "0, was expecting 1 \n"},
        {"i:setBoindingData({})",
         "invalid arguments in function 'lua_RichTextUI_RichItemText_setBoindingData'"},
        // LabelContain
        {"ccui.LabelContain:create('t', c, 'f')", "LabelContain:create" + member + "3, was expecting 4\n "},
        {"ccui.LabelContain:create('t', 1, 'f', 2)",
         "invalid arguments in function 'lua_LinkLabelEx_LabelContain_create'"},
        {"lc:addClickEvent()", "LabelContain:addClickEvent" + member + "0, was expecting 1 \n"},
        {"lc:setChangeLineEnabled()", "LabelContain:setChangeLineEnabled" + member + "0, was expecting 1 \n"},
        {"lc:setChangeLineEnabled(1)",
         "invalid arguments in function 'lua_LinkLabelEx_LabelContain_setChangeLineEnabled'"},
        {"lc:setBoindingData({})",
         "invalid arguments in function 'lua_LinkLabelEx_LabelContain_setBoindingData'"},
        {"lc:enableLinkLine(c, 1, c, c, c)",
         "LabelContain:enableLinkLine" + member + "5, was expecting 2 \n"},
        {"lc:enableLinkLine({}, 'x')",
         "invalid arguments in function 'lua_LinkLabelEx_LabelContain_enableLinkLine'"},
        {"lc:getContentSize(1)", "LabelContain:getContentSize" + member + "1, was expecting 0 \n"},
        // A member call with a wrong self is refused before anything is read.
        {"ccui.RichTextUI.insertNewLine(i)",
         "invalid 'self' in function 'lua_RichTextUI_RichTextUI_insertNewLine'"},
        {"ccui.RichTextUI.getMoveDiff({})",
         "invalid 'self' in function 'lua_RichTextUI_RichTextUI_getMoveDiff'"},
        {"ccui.RichItemText.setBoindingData(v, 'x')",
         "invalid 'self' in function 'lua_RichTextUI_RichItemText_setBoindingData'"},
        {"ccui.LabelContain.getContentSize(nil)",
         "invalid 'self' in function 'lua_LinkLabelEx_LabelContain_getContentSize'"},
        {"ccui.LabelContain.addClickEvent(v, onClick)",
         "invalid 'self' in function 'lua_LinkLabelEx_LabelContain_addClickEvent'"},
    };
    // Matching from the end of the position onwards compares the message as a whole, with nothing
    // allowed between the two. The fixed line number 1 means that a snippet in the table has to
    // raise its error on its first line.
    for (const auto& c : cases) {
        // Lua puts the caller's position in front: "[string \"...\"]:1: ".
        EXPECT_THAT(luaError(c.code), ::testing::EndsWith("]:1: " + c.message)) << c.code;
        // Checked inside the loop, so that a value left on the stack is blamed on the snippet that
        // left it and not on the whole test.
        EXPECT_EQ(lua_gettop(L), 0) << c.code;
    }
}

// The chain works only if each setter returns the view, and the closing comparison with v proves
// that for the last link too. insertElement and labelClicked accept nil, although another view in
// the same place raises an error.
TEST_F(WidgetLuaClasses, ViewSettersChainAndStoreTheirValues) {
    runLua(
        "same = v:setMaxLine(70000):setLineSpace(-1):setAddChildDir(1):jumpToBottomAfterAddOver(false)"
        ":showItemByTag(65541):setMouseScrollEnable(true):setAnchorPoint({x = 0.5, y = 1})"
        ":insertNewLine():clearAll():insertElement(nil):labelClicked(nil) == v\n"
        "kind = tolua.type(v) diff = v:getMoveDiff() made = tolua.type(ccui.RichTextUI:new())");
    EXPECT_EQ(luaGlobalString("kind"), "ccui.RichTextUI");
    EXPECT_EQ(luaGlobalString("made"), "ccui.RichTextUI");
    EXPECT_EQ(luaGlobalNumber("diff"), 5);
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);

    auto* view = global<RichTextUI>("v");
    ASSERT_NE(view, nullptr);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(view->getMaxLine(), 4464);  // the low 16 bits
    EXPECT_EQ(view->getLineSpace(), -1);
    EXPECT_EQ(view->getAddChildDir(), 1);
    EXPECT_FALSE(view->isJumpToBottom());
    // The tag filter is cut in the same way: 65541 - 65536 = 5.
    EXPECT_EQ(view->getTagFilter(), 5);
    EXPECT_TRUE(view->hasMouseListener());
    EXPECT_EQ(view->getAnchorPoint(), veng::Vec2(0.5f, 1));
    // clearAll ran after insertNewLine and so removed its line, and the insertElement(nil) that
    // followed added none.
    EXPECT_TRUE(view->getLines().empty());

    // A view made by new was never initialised: it has no inner container,
    // yet takes items (an uninitialised one too) without failing.
    runLua(
        "bare = ccui.RichTextUI:new()\n"
        "bare:insertElement(ccui.RichItemText:new()):insertElement(i):setMouseScrollEnable(true)"
        ":insertNewLine():clearAll():setMouseScrollEnable(false)");
    EXPECT_EQ(lua_gettop(L), 0);

    // The filter is still 5 from the chain above, and the fixture's item carries tag 3.
    runLua("v:insertElement(i)");
    EXPECT_TRUE(view->getLines().empty());  // tag 3 is filtered out
    // A filter of 0 lets tag 3 through, so the very item that was refused a moment ago now
    // produces a line.
    runLua("v:showItemByTag(0):insertElement(i)");
    EXPECT_EQ(view->getLines().size(), 1u);  // a RichItemText passes as a "ccui.RichItem"
}

TEST_F(WidgetLuaClasses, TextItemMethodsStoreAndClick) {
    auto* item = global<RichItemText>("i");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_tag, 3);
    EXPECT_EQ(item->_color, Color4B(1, 2, 3, 4));
    EXPECT_EQ(item->_fontSize, 12.5f);
    EXPECT_EQ(item->_text, "text");

    // The colour expected for hover and press when a call leaves them out.
    const Color4B red(255, 0, 0, 255);
    struct Case {
        const char* call;
        Color4B link;
        uint8_t thickness;
        Color4B hover, press;
    };
    // The rows pass two, three and then four arguments. A colour table may be partial: a missing
    // r, g or b reads as 0 and a missing a as 255, so {g = 9} becomes (0, 9, 0, 255). The
    // thickness keeps its low 8 bits: 258 - 256 = 2.
    const Case cases[] = {
        {"i:enableLinkLine({r = 0, g = 0, b = 255}, 1)", Color4B(0, 0, 255, 255), 1, red, red},
        {"i:enableLinkLine(c, 258, {g = 9})", Color4B(1, 2, 3, 4), 2, Color4B(0, 9, 0, 255), red},
        {"i:enableLinkLine(c, 3, {g = 9}, {b = 7})", Color4B(1, 2, 3, 4), 3, Color4B(0, 9, 0, 255),
         Color4B(0, 0, 7, 255)},
    };
    // All rows act on the same item, so the state after the last one, with a thickness of 3, is
    // what the calls below the loop start from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        runLua(std::string("same = ") + c.call + " == i");
        lua_getglobal(L, "same");
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_pop(L, 1);
        EXPECT_EQ(item->_linkColor, c.link);
        EXPECT_EQ(item->_thickness, c.thickness);
        EXPECT_EQ(item->_hoverColor, c.hover);
        EXPECT_EQ(item->_pressColor, c.press);
    }

    // The outline size is cut to 8 bits: 300 - 256 = 44. addEvent(42) raises no error and still
    // returns the item. The outline is set before init and checked after it, so init must leave it
    // alone, whereas the thickness of 3 from the last row is back to 0.
    runLua(
        "i:enableOutLine(c, 300):addEvent(42)\n"
        "ok = i:init(9, {r = 5}, 1, 'again', 'Font', 7)");
    EXPECT_EQ(item->_outlineColor, Color4B(1, 2, 3, 4));
    EXPECT_EQ(item->_outlineSize, 44);
    EXPECT_FALSE(item->_clickCallback);  // not a function: no handler
    EXPECT_EQ(item->_thickness, 0);
    EXPECT_EQ(item->_text, "again");
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);

    // The data is changed between the two clicks, so each call has to pass on what is bound at
    // that moment. Empty data still reaches the handler, which is why two entries are expected.
    // The handler runs within callItemClick, since the same snippet already reads the results.
    runLua(
        "i:addEvent(onClick):setBoindingData('a\\0b'):callItemClick():setBoindingData(''):callItemClick()\n"
        "count = #received first = received[1] second = received[2]");
    EXPECT_EQ(luaGlobalNumber("count"), 2);
    EXPECT_EQ(luaGlobalString("first"), "a");
    EXPECT_EQ(luaGlobalString("second"), "");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Covers the label before and after its first frame. Until it has been visited it reports a size
// of 0 x 0, so the first part checks only stored values and the second part needs a scene and a
// frame.
TEST_F(WidgetLuaClasses, LabelContainMethodsChainAndReportTheOwnSize) {
    runLua(
        "kind = tolua.type(lc) size = lc:getContentSize() w0, h0 = size.width, size.height\n"
        "same = lc:addClickEvent(onClick):setChangeLineEnabled(true):setBoindingData('d\\0x')"
        ":enableLinkLine(c, 258) == lc");
    EXPECT_EQ(luaGlobalString("kind"), "LabelContain");
    EXPECT_EQ(luaGlobalNumber("w0"), 0);
    EXPECT_EQ(luaGlobalNumber("h0"), 0);
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);

    auto* contain = global<LabelContain>("lc");
    ASSERT_NE(contain, nullptr);
    const Color4B red(255, 0, 0, 255);
    EXPECT_EQ(contain->getThickness(), 2);
    EXPECT_EQ(contain->getHoverColor(), red);
    EXPECT_EQ(contain->getPressColor(), red);
    // The bound text was 'd', a zero byte and 'x'; what is stored ends before the zero byte.
    EXPECT_EQ(contain->getBindingData(), "d");
    EXPECT_TRUE(contain->hasClickCallback());
    // With three arguments only the hover colour is given, and the press colour falls back to red.
    runLua("lc:enableLinkLine(c, 2, {g = 9})");
    EXPECT_EQ(contain->getHoverColor(), Color4B(0, 9, 0, 255));
    EXPECT_EQ(contain->getPressColor(), red);

    contain->setContentSize(Size(100, 0));
    // Must come before the frame. The pool lets go of the label during mainLoop, and from then on
    // the scene keeps it alive for the pointer held here.
    scene->addChild(contain);
    director->mainLoop();  // first visit: one line 40 x 20, underline 2
    runLua(
        "size = lc:getContentSize() w1, h1 = size.width, size.height\n"
        "lc:addClickEvent(nil)");
    // Lua gets the size of the laid-out text, not the 100 x 0 set above: 40 wide, and 20 for the
    // line plus 2 for the underline, which makes 22 high.
    EXPECT_EQ(luaGlobalNumber("w1"), 40);
    EXPECT_EQ(luaGlobalNumber("h1"), 22);
    EXPECT_FALSE(contain->hasClickCallback());
}

// The Lua classes hand the link widgets callbacks that own the script's
// function: a replaced or cleared handler releases its function, and so does
// the widget when it goes.
TEST_F(WidgetLuaClasses, ClickHandlersReleaseTheirFunctions) {
    // Counts the functions that tolua_fix currently keeps in the registry for C++ callbacks. The
    // tests compare it with a starting value, since other functions may be stored there as well.
    auto storedFunctions = [this] { return script_test::registryTableSize(L, "toluafix_refid_function_mapping"); };
    // setHandler is a std::string so that the argument list can be appended to it with + when the
    // snippets are put together.
    struct Case {
        const char* create;
        std::string setHandler;
    };
    const Case cases[] = {
        {"ccui.RichItemText:create(3, c, 255, 'text', 'Arial', 12.5)", "w:addEvent"},
        {"ccui.LabelContain:create('link', c, 'Arial', 20)", "w:addClickEvent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        director->mainLoop();  // nothing made before is left in the pool
        runLua(std::string("w = ") + c.create);
        // Taken once the widget exists but has no handler yet, so that later differences come from
        // the handler alone.
        const int before = storedFunctions();
        // The second handler replaces the first, so the count rises by one and not by two. Setting
        // nil then brings it back to the start.
        runLua(c.setHandler + "(onClick) " + c.setHandler + "(function() end)");
        EXPECT_EQ(storedFunctions(), before + 1);
        runLua(c.setHandler + "(nil)");
        EXPECT_EQ(storedFunctions(), before);
        // Dropping the Lua variable does not end the widget, because the pool still holds it, so
        // the function stays stored until the frame below. No garbage collection is asked for: the
        // function is released along with the widget.
        runLua(c.setHandler + "(onClick) w = nil");
        EXPECT_EQ(storedFunctions(), before + 1);
        director->mainLoop();  // the pool lets the widget go
        EXPECT_EQ(storedFunctions(), before);
    }
}

// ccui.ScrollView is declared by hand, with the library's class events
// behind the host's checked ones once the launch has guarded the classes: a key that is neither a text nor a
// number finds nothing, where the library passed the read from base to base until the stack overflowed.
TEST_F(WidgetLuaClasses, ClassTablesReadWithOtherKeysFindNothing) {
    toluafix_guard_classes(L);  // as the launch does once every class is registered
    // The pcall turns an error into the text of a, so a failed read shows up in the comparison
    // below. The first read calls the __index handler of the const class table directly, the
    // others go through ordinary indexing; the keys are a function, a table and a boolean.
    runLua(
        "local ok, e = pcall(function()\n"
        "  local mt = debug.getregistry()['const ccui.ScrollView']\n"
        "  a = tostring(rawget(mt, '__index')(mt, print)) .. tostring(ccui.ScrollView[print])\n"
        "  b = tostring(ccui.ScrollView[{}]) .. tostring(ccui.ScrollView[true])\n"
        "end)\n"
        "if not ok then a = tostring(e) end");
    EXPECT_EQ(luaGlobalString("a"), "nilnil");
    EXPECT_EQ(luaGlobalString("b"), "nilnil");
}

// With the ui module registered first, as the launch does, the rich-text
// view is based on the generated ccui.ScrollView and reaches its methods.
TEST_F(WidgetTest, RichTextReachesTheGeneratedScrollViewMethods) {
    // This test uses the plain WidgetTest because the other fixture registers the rich-text
    // classes in SetUp, which would be too early here: the ui module has to come first.
    EXPECT_EQ(lua_veng_ui_open(L), 1);
    EXPECT_EQ(lua_RichTextUI_define_classes(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    // create receives the view's size, and the inner container is then made taller than the view,
    // 500 against 200, so that jumpToBottom has a distance to cover. The last read looks in
    // tolua's table of base classes to see that ccui.Layout is recorded as a base of the rich-text
    // view.
    runLua(
        "local v = ccui.RichTextUI:create({width = 300, height = 200})\n"
        "v:setInnerContainerSize({width = 300, height = 500}):jumpToBottom()\n"
        "local c = v:getInnerContainer()\n"
        "a = tolua.type(c) .. ' ' .. c:getPositionX() .. ',' .. c:getPositionY() .. ' ' .. "
        "tostring(v:isBounceEnabled()) .. ' ' .. v:getDirection()\n"
        "b = "
        "tostring(debug.getregistry().tolua_super[debug.getregistry()['ccui.RichTextUI']]['ccui.Layout'])");
    EXPECT_EQ(luaGlobalString("a"), "ccui.Layout 0,0 false 1");
    EXPECT_EQ(luaGlobalString("b"), "true");
    // The view and its container were locals of the snippet before, so Lua can now collect them.
    // runLua fails the test if the collection raises an error.
    runLua("a, b = nil, nil collectgarbage()");
}

}  // namespace
