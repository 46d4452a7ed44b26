// Rich items and the layout of the rich-text view: wrapping by byte share,
// lines, trimming, heights, tags, underlines and jumps.
#include "WidgetTestSupport.h"

#include "bindings/app/lua_RichTextUI.h"
#include "bindings/lua_module_entries.h"
#include "runtime/tolua_fix.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <vector>

namespace {

// Font size 10: 5 units per byte, lines 10 high; font size 20: 10 per byte.
constexpr float kSmall = 10.0f;
constexpr float kLarge = 20.0f;

// The ink colour and full opacity are fixed here, so a test can compare a label's text colour with
// kInk. The tag only matters once a view filters by tag, and the default 0 passes the filter even
// then.
RichItemText* textItem(const std::string& text, float fontSize = kSmall, int tag = 0) {
    return RichItemText::create(tag, kInk, 255, text.c_str(), "Arial", fontSize);
}

// A node of an exact size, so a test can pick line widths and heights without going through the
// font metrics. It is not a LinkLable, so lineTexts shows it as "#".
Node* block(float width, float height) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// The texts of the labels line by line ("#" for any other node).
std::vector<std::vector<std::string>> lineTexts(const RichTextUI* view) {
    std::vector<std::vector<std::string>> lines;
    for (const auto& line : view->getLines()) {
        // The entry is added before the nodes are walked, so a line without nodes still shows up
        // as {} and the indexes match those of getLines().
        lines.emplace_back();
        for (Node* node : line) {
            auto* label = dynamic_cast<LinkLable*>(node);
            lines.back().push_back(label ? label->getString() : "#");
        }
    }
    return lines;
}

// Every node on the view's lines is its child, and it has no other.
void expectLinesHoldTheChildrenAlone(RichTextUI* view) {
    // Checks both directions: each node on a line must have the inner container as parent, and the
    // view's child count must equal the number of nodes on lines. A node left in a line after
    // removal fails the first check, a child that no line knows fails the second.
    size_t onLines = 0;
    for (const auto& line : view->getLines())
        for (Node* node : line) {
            EXPECT_EQ(node->getParent(), view->getInnerContainer());
            ++onLines;
        }
    EXPECT_EQ(static_cast<size_t>(view->getChildrenCount()), onLines);
}

class RichTextLayout : public WidgetTest {
protected:
    // The view joins the scene at once, so the scene holds it and the raw pointer stays usable
    // while the test inserts items.
    RichTextUI* makeView(float width, float height) {
        RichTextUI* view = RichTextUI::create(Size(width, height));
        scene->addChild(view);
        return view;
    }
};

// A fresh text item has no line thickness, outline, callback or binding data. A second init() is
// then run on an item whose link line was switched on, to see which fields it resets and which it
// leaves alone.
TEST_F(RichTextLayout, TextItemsStartPlainAndInitTurnsTheLinkOff) {
    RichItemText* item = textItem("hi");
    EXPECT_EQ(item->getItemType(), RICH_TEXT);
    EXPECT_EQ(item->_thickness, 0);
    EXPECT_EQ(item->_outlineSize, 0);
    EXPECT_FALSE(item->_clickCallback);
    EXPECT_EQ(item->_bindingData, "");

    const Color4B link(1, 2, 3, 4), hover(5, 6, 7, 8), press(9, 10, 11, 12);
    // A non-zero thickness is set first, so the 0 expected after init() can only come from init().
    // The three link colours differ from each other and must survive, because init() clears the
    // thickness alone.
    item->enableLinkLine(link, 2, hover, press);
    item->init(4, kInk, 128, "again", "Arial", 12.0f);
    EXPECT_EQ(item->_thickness, 0);
    EXPECT_EQ(item->_linkColor, link);
    EXPECT_EQ(item->_hoverColor, hover);
    EXPECT_EQ(item->_pressColor, press);
    EXPECT_EQ(item->_text, "again");

    RichItemNewLine* newLine = RichItemNewLine::create(7);
    EXPECT_EQ(newLine->_tag, 7);
    // A new-line item is given only its tag; the colour is opaque black while the separate opacity
    // field is 0.
    EXPECT_EQ(newLine->_color, Color4B(0, 0, 0, 255));
    EXPECT_EQ(newLine->_opacity, 0);
}

TEST_F(RichTextLayout, DestroyedLabelLeavesItsItemInOrder) {
    RichItemText* item = textItem("x");
    // The extra reference keeps the item alive when the main loop drains the pool; without it the
    // labels would point to a destroyed owner.
    item->retain();
    std::vector<LinkLable*> labels;
    for (int i = 0; i < 3; ++i) {
        LinkLable* label = LinkLable::create("x", "Arial", kSmall, Size::ZERO, veng::TextHAlignment::LEFT,
                                             veng::TextVAlignment::TOP);
        label->retain();
        // The back pointer and the item's list are set by hand here, and both are needed: the
        // dying label finds its item through the pointer, and the item must have the label listed
        // to drop it.
        label->_ownerItem = item;
        item->appendLabel(label);
        labels.push_back(label);
    }
    director->mainLoop();  // drains the pool: only our references are left
    // This drops the last reference to the middle label. Taking the middle one shows that the
    // others keep their order, which removing an end label would not prove.
    labels[1]->release();
    EXPECT_EQ(item->getLabels(), (std::vector<LinkLable*>{labels[0], labels[2]}));
    labels[0]->release();
    labels[2]->release();
    EXPECT_TRUE(item->getLabels().empty());
    // The item goes last, because each label's destruction reaches back into it.
    item->release();
}

TEST_F(RichTextLayout, ItemsShareALineUntilItIsFull) {
    RichTextUI* view = makeView(300, 200);
    view->insertElement(textItem(repeat("a", 24)));  // 120 wide
    // 24 bytes at 5 units take 120 of the 300, and the next 20 bytes take 100 of the remaining
    // 180. The second label therefore starts at x 120 and 80 stays free.
    EXPECT_EQ(view->getRemainingWidth(), 180);
    view->insertElement(textItem(repeat("b", 20)));  // 100 wide
    EXPECT_EQ(view->getRemainingWidth(), 80);
    ASSERT_EQ(view->getLines().size(), 1u);
    EXPECT_EQ(view->getLines()[0].at(1)->getPositionX(), 120);
}

TEST_F(RichTextLayout, WrapsByByteShareOfTheFreeWidth) {
    struct Case {
        const char* what;
        float viewWidth;
        float leadingBlock;  // width of a node placed first (0: none)
        std::string text;
        float fontSize;
        std::vector<std::vector<std::string>> lines;
    };
    // One character stored in three bytes, so it is 15 units wide at the small size and 30 at the
    // large one.
    const std::string han = "\xE4\xB8\xAD";
    const std::string text50 = repeat("x", 50);
    // The share kept is free width over text width, applied to the bytes and cut down to whole
    // characters. For ten 3-byte characters, 100 of 300 gives 10 of 30 bytes, which holds 3
    // characters (9 bytes). For 50 ASCII bytes, 100 of 250 is 20 on paper, yet 19 is expected: the
    // table pins the float rounding, so a reordered formula can shift a break by one character.
    const Case cases[] = {
        {"100 free of a 250-wide ASCII text keeps 19 characters",
         300,
         200,
         text50,
         kSmall,
         {{"#", repeat("x", 19)}, {repeat("x", 31)}}},
        {"ten 3-byte characters 300 wide with 100 free keep 3",
         100,
         0,
         repeat(han, 10),
         kLarge,
         {{repeat(han, 3)}, {repeat(han, 3)}, {repeat(han, 3)}, {han}}},
        {"the tail is measured and wrapped again",
         100,
         0,
         text50,
         kSmall,
         {{repeat("x", 19)}, {repeat("x", 20)}, {repeat("x", 11)}}},  // 31 x 0.6451613 reaches 20
        {"after an over-wide node nothing is placed on its line", 100, 150, "abc", kSmall, {{"#"}, {"abc"}}},
        {"a view too narrow for any character places one per line",
         0,
         0,
         "abc",
         kSmall,
         {{"a"}, {"b"}, {"c"}}},
        {"a 3-byte character never splits, even when forced", 4, 0, han + "a", kSmall, {{han}, {"a"}}},
    };
    // Each case gets a new view, so no free width or line carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RichTextUI* view = makeView(c.viewWidth, 100);
        if (c.leadingBlock > 0)
            view->insertElement(RichItemCustom::create(0, kInk, 255, block(c.leadingBlock, 10)));
        view->insertElement(textItem(c.text, c.fontSize));
        EXPECT_EQ(lineTexts(view), c.lines);
    }
}

TEST_F(RichTextLayout, LinesStackWithSpacingTagsAndUnderlines) {
    RichTextUI* view = makeView(300, 50);
    // The spacing is added to each line's height, even to a line without nodes, which is why the
    // empty middle line still takes 2.
    view->setLineSpace(2);
    RichItemText* link = textItem("link");  // 20 x 10
    link->enableLinkLine(Color4B(0, 0, 255, 255), 2, Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255));
    view->insertElement(RichItemCustom::create(0, kInk, 255, block(30, 20)));
    view->insertElement(link);
    view->insertNewLine();
    view->insertNewLine();
    // Twelve blocks take 120 of 300, so they stay on one line and push the index past 9, where the
    // tags become interesting.
    for (int i = 0; i < 12; ++i) view->insertElement(RichItemCustom::create(0, kInk, 255, block(10, 30)));

    // Line heights: 2 + 20, 2 (empty), 2 + 30; total 56; the last line ends at 0.
    const auto& lines = view->getLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 56));
    struct Expect {
        size_t line, index;
        float x, y;
        int tag;
    };
    const Expect expected[] = {
        {0, 0, 0, 34, 0}, {0, 1, 30, 34, 1}, {2, 0, 0, 0, 20}, {2, 9, 90, 0, 29}, {2, 11, 110, 0, 31},
    };
    for (const auto& e : expected) {
        Node* node = lines[e.line].at(static_cast<ssize_t>(e.index));
        EXPECT_EQ(node->getPosition(), Vec2(e.x, e.y)) << e.line << "/" << e.index;
        EXPECT_EQ(node->getTag(), e.tag) << e.line << "/" << e.index;
        EXPECT_EQ(node->getLocalZOrder(), 1);
        EXPECT_EQ(node->getParent(), view->getInnerContainer());
    }
    auto* label = dynamic_cast<LinkLable*>(lines[0].at(1));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getUnderline(), nullptr);
    // The underline is a sibling of its label in the inner container, not a child. It takes the
    // label's x, width and tag, lies 2 above the label's y of 34, and is as high as the link
    // thickness.
    EXPECT_EQ(label->getUnderline()->getPosition(), Vec2(30, 36));
    EXPECT_EQ(label->getUnderline()->getContentSize(), Size(20, 2));
    EXPECT_EQ(label->getUnderline()->getTag(), 1);
    EXPECT_EQ(label->getUnderline()->getParent(), view->getInnerContainer());
    // The label carries its rich item as user object, which leads from a placed node back to the
    // item it came from.
    EXPECT_EQ(label->getUserObject(), link);
    EXPECT_EQ(label->getTextColor(), kInk);
    EXPECT_EQ(view->getMoveDiff(), 22);  // the first line's height, once above 5
}

TEST_F(RichTextLayout, KeepsOnlyTheNewestLines) {
    struct Case {
        short maxLine;
        size_t linesAfterThreeTexts;
    };
    // A line limit below 1 behaves as 1.
    const Case cases[] = {{2, 2}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLine);
        RichTextUI* view = makeView(100, 100);
        view->setMaxLine(c.maxLine);
        for (const char* text : {"one", "two", "three"}) {
            // Starting with a new line is harmless on an empty view: the text that follows fills
            // that line, so three rounds give three lines before trimming, not four.
            view->insertNewLine();
            view->insertElement(textItem(text));
        }
        ASSERT_EQ(view->getLines().size(), c.linesAfterThreeTexts);
        EXPECT_EQ(lineTexts(view).back(), std::vector<std::string>{"three"});
    }

    // Relayout alone keeps up to maxLine + 1 lines when the newest is empty.
    RichTextUI* view = makeView(100, 100);
    view->setMaxLine(2);
    view->insertElement(textItem("one"));
    view->insertNewLine();
    view->insertElement(textItem("two"));
    view->insertNewLine();
    // With a limit of 2, three lines remain because the newest has no nodes yet. Trimming at this
    // point must not cost the reader a line of text.
    EXPECT_EQ(lineTexts(view), (std::vector<std::vector<std::string>>{{"one"}, {"two"}, {}}));
}

TEST_F(RichTextLayout, WheelStepFollowsTheFirstLineAndNeverShrinks) {
    RichTextUI* view = makeView(100, 100);
    EXPECT_EQ(view->getMoveDiff(), 5);
    view->insertElement(RichItemCustom::create(0, kInk, 255, block(10, 30.7f)));
    // The step is the first line's height, 30.7 plus the line space of 2 that this view has
    // without setting one. getMoveDiff() gives the whole part, 32.
    EXPECT_FLOAT_EQ(view->getWheelStep(), 32.7f);
    EXPECT_EQ(view->getMoveDiff(), 32);
    view->clearAll();
    // This line is 10 high, more than the initial 5 but less than 32.7, so it tells a value that
    // never shrinks from one that is reset by clearAll() or replaced by the latest height.
    view->insertElement(RichItemCustom::create(0, kInk, 255, block(10, 8)));
    EXPECT_EQ(view->getMoveDiff(), 32);
}

TEST_F(RichTextLayout, TagFilterPlacesOnlyMatchingItems) {
    RichTextUI* view = makeView(300, 100);
    view->insertElement(textItem("before", kSmall, 3));
    // The filter works on insertion and not backwards: "before" has tag 3 and stays placed. Under
    // filter 5, tag 0 and tag 5 pass and a later tag 3 does not.
    view->showItemByTag(5);
    view->insertElement(textItem("zero", kSmall, 0));
    view->insertElement(textItem("five", kSmall, 5));
    view->jumpToBottomAfterAddOver(false);
    view->insertElement(textItem("three", kSmall, 3));  // not placed, still relayout and jump
    EXPECT_EQ(lineTexts(view), (std::vector<std::vector<std::string>>{{"before", "zero", "five"}}));
    EXPECT_EQ(view->getInnerContainer()->getPositionY(), 0);  // container as tall as the view
}

TEST_F(RichTextLayout, JumpsAndDirectionPlaceTheText) {
    struct Case {
        bool jumpToBottom;
        int addChildDir;
        int texts;
        float containerY;
        float firstLineY;
    };
    // View 100 high; each text line is 12 high.
    const Case cases[] = {
        {true, -1, 2, 0, 12},       // a short text sits at the bottom
        {true, 1, 2, 0, 88},        // from the top of a taller view
        {true, -1, 10, 0, 108},     // 120 of text, bottom shown
        {false, -1, 10, -20, 108},  // top shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jumpToBottom << " " << c.addChildDir << " " << c.texts);
        RichTextUI* view = makeView(100, 100);
        // Both settings come before the first insertion, since each insertion lays out and
        // positions the text with the settings of that moment.
        view->jumpToBottomAfterAddOver(c.jumpToBottom);
        view->setAddChildDir(c.addChildDir);
        for (int i = 0; i < c.texts; ++i) {
            view->insertNewLine();
            view->insertElement(textItem("line"));
        }
        // When the top is shown, the container is shifted by view height minus text height, 100 -
        // 120 = -20. With the bottom shown, or a container no taller than the view, it rests at 0.
        EXPECT_EQ(view->getInnerContainer()->getPositionY(), c.containerY);
        // With direction -1 two lines stack up from the bottom, so the first is at 24 - 12 = 12.
        // With direction 1 they hang from the top of the 100-high container, so it is at 100 - 12
        // = 88.
        EXPECT_EQ(view->getLines().front().at(0)->getPositionY(), c.firstLineY);
    }
}

TEST_F(RichTextLayout, ClearAllEmptiesAndTheNextItemOpensALine) {
    RichTextUI* view = makeView(100, 100);
    view->insertElement(textItem("one"));
    view->insertNewLine();
    view->clearAll();
    EXPECT_TRUE(view->getLines().empty());
    // No line is open after clearAll(), so the free width is 0 rather than the view's 100, and the
    // next item has to open a line itself.
    EXPECT_EQ(view->getRemainingWidth(), 0);
    EXPECT_EQ(view->getChildrenCount(), 0);
    view->insertElement(textItem("two"));
    EXPECT_EQ(lineTexts(view), (std::vector<std::vector<std::string>>{{"two"}}));
    view->insertElement(nullptr);  // ignored
    EXPECT_EQ(view->getLines().size(), 1u);
}

// A node a script takes off the view leaves its line, by whatever path it
// goes: the next insertion neither brings it back nor moves it where it
// went, and the view's lines hold its children alone.
TEST_F(RichTextLayout, ANodeAScriptTakesOffLeavesItsLine) {
    // The binding functions are called directly, so the 1 is the number of results they report.
    // They must run before the script below uses the ccui classes.
    EXPECT_EQ(lua_veng_ui_open(L), 1);
    EXPECT_EQ(lua_RichTextUI_define_classes(L), 1);
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        // Lua statements run between the layout of three texts and the insertion of "four". Taking
        // a node off never removes its line: an emptied first line stays as {}, and an emptied
        // last line still receives "four".
        const char* takeOff;
        Lines lines;  // after "four" is inserted
    };
    // Tags: 0 "one" and 1 "two" on the first line, 10 "three" on the second.
    const Case cases[] = {
        {"v:getChildByTag(1):removeFromParent()", {{"one"}, {"three", "four"}}},
        {"v:removeChild(v:getChildByTag(10))", {{"one", "two"}, {"four"}}},
        {"v:removeChild(v:getChildByTag(0), false)", {{"two"}, {"three", "four"}}},
        {"v:getInnerContainer():removeAllChildren()", {{}, {"four"}}},
        {"v:removeAllChildren(false)", {{}, {"four"}}},
        {"v:getChildByTag(1):setParent(nil)", {{"one"}, {"three", "four"}}},
        {"moved = v:getChildByTag(0) moved:retain() moved:removeFromParent()\n"
         "cc.Director:getInstance():getRunningScene():addChild(moved) moved:release()",
         {{"two"}, {"three", "four"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takeOff);
        // v and moved are globals so that the C++ side and the later cleanup script can reach
        // them. The moved node is retained before removal and released once the scene holds it.
        // movedStays is worked out after "four" is inserted, when a relayout could have pulled the
        // node back; it is true when the case moves nothing.
        runLua(
            "moved = nil\n"
            "local c = {r = 1, g = 2, b = 3, a = 255}\n"
            "local function text(s) return ccui.RichItemText:create(0, c, 255, s, 'Arial', 10) end\n"
            "v = ccui.RichTextUI:create({width = 300, height = 100})\n"
            "cc.Director:getInstance():getRunningScene():addChild(v)\n"
            "v:insertElement(text('one')) v:insertElement(text('two'))\n"
            "v:insertNewLine() v:insertElement(text('three'))\n" +
            std::string(c.takeOff) +
            "\nv:insertElement(text('four'))\n"
            "movedStays = moved == nil or moved:getParent() == cc.Director:getInstance():getRunningScene()");
        lua_getglobal(L, "v");
        auto* view = static_cast<RichTextUI*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(lineTexts(view), c.lines);
        expectLinesHoldTheChildrenAlone(view);
        lua_getglobal(L, "movedStays");
        EXPECT_TRUE(lua_toboolean(L, -1));
        lua_pop(L, 1);
        // Clearing the globals and taking the nodes off the scene ends the case; the main loop
        // then drains the pool before the next view is made.
        runLua("v:removeFromParent() if moved then moved:removeFromParent() end v, moved = nil, nil");
        director->mainLoop();
    }
}

// A line's node hears "enter" as each layout brings it back, and its
// handler may change the view then: the layout under way stops walking lines
// that are no longer the view's, and the lines end as the view's children.
TEST_F(RichTextLayout, AHandlerOfANodeBroughtBackMayChangeTheView) {
    EXPECT_EQ(lua_veng_ui_open(L), 1);
    EXPECT_EQ(lua_RichTextUI_define_classes(L), 1);
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        // Body of the handler on "two", run in the middle of the layout that inserting "four"
        // starts. "four" is already on its line by then, so an item the handler inserts lands
        // after it.
        const char* onEnter;
        bool viewStays;
        Lines lines;  // after "four" is inserted
    };
    // Tags: 0 "one" and 1 "two" on the first line, 10 "three" on the second;
    // the handler is on "two".
    const Case cases[] = {
        {"v:insertElement(text('five'))", true, {{"one", "two"}, {"three", "four", "five"}}},
        {"v:insertNewLine() v:insertElement(text('five'))",
         true,
         {{"one", "two"}, {"three", "four"}, {"five"}}},
        {"v:clearAll()", true, {}},
        {"v:getChildByTag(0):removeFromParent()", true, {{"two"}, {"three", "four"}}},
        {"v:removeFromParent() v = nil collectgarbage() collectgarbage()", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onEnter);
        // The handler is registered after "two" was placed, so the first "enter" it hears comes
        // from the insertion of "four". The fired flag matters because a handler that inserts
        // starts another layout, which sends "enter" again and would recurse without end. The
        // local view keeps the Lua object reachable during the call, even when the handler clears
        // v and collects garbage.
        runLua(
            "local c = {r = 1, g = 2, b = 3, a = 255}\n"
            "function text(s) return ccui.RichItemText:create(0, c, 255, s, 'Arial', 10) end\n"
            "v = ccui.RichTextUI:create({width = 300, height = 100})\n"
            "cc.Director:getInstance():getRunningScene():addChild(v)\n"
            "v:insertElement(text('one')) v:insertElement(text('two'))\n"
            "v:insertNewLine() v:insertElement(text('three'))\n"
            "local fired = false\n"
            "v:getChildByTag(1):registerScriptHandler(function(event)\n"
            "  if event ~= 'enter' or fired then return end\n"
            "  fired = true\n" +
            std::string(c.onEnter) +
            "\nend)\n"
            "local view = v\n"
            "view:insertElement(text('four'))\n"
            "view = nil\n");
        lua_getglobal(L, "v");
        auto* view = static_cast<RichTextUI*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        if (!c.viewStays) {
            // The handler set the global to nil, so there is no view to look at; what this case
            // tests is that the insertion returned at all after the view left the scene.
            EXPECT_EQ(view, nullptr);
        } else {
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(lineTexts(view), c.lines);
            expectLinesHoldTheChildrenAlone(view);
            runLua("v:removeFromParent() v = nil");
        }
        // Collects what the script left behind, before the main loop drains the pool, so that one
        // case's handler and view do not linger into the next.
        runLua("collectgarbage() collectgarbage()");
        director->mainLoop();
    }
}

}  // namespace
