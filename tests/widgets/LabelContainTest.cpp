// The hyperlink label container: its wrapped lines (built on the first
// visit), their looks, hover over all lines, the press and the click that
// reaches Lua once, with events injected through the director's dispatcher.
#include "WidgetTestSupport.h"

#include "bindings/app/lua_widget_support.h"
#include "engine/2d/Layer.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "widgets/LabelContain.h"
#include "widgets/LinkLabelEx.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class LabelContainTest : public WidgetTest {
protected:
    // A container at `position` of the scene; font size 20: 10 per byte,
    // lines 20 high.
    LabelContain* makeContain(const std::string& text, float ownWidth, bool changeLine, uint8_t thickness,
                              const Vec2& position = Vec2(200, 300), Node* parent = nullptr) {
        LabelContain* contain = LabelContain::create(text.c_str(), kInk, "Arial", 20.0f);
        contain->setContentSize(Size(ownWidth, 0));
        contain->setChangeLineEnabled(changeLine);
        contain->enableLinkLine(kLink, thickness, kHover, kPress);
        contain->setPosition(position);
        (parent ? parent : scene)->addChild(contain);
        director->mainLoop();  // the first visit builds the lines
        return contain;
    }

    std::vector<std::string> lineTexts(LabelContain* contain) {
        std::vector<std::string> texts;
        for (LinkLabelEx* label : contain->getLineLabels()) texts.push_back(label->getString());
        return texts;
    }

    void expectLook(LabelContain* contain, const Color4B& text, const Color4B& line) {
        for (LinkLabelEx* label : contain->getLineLabels()) {
            EXPECT_EQ(label->getTextColor(), text);
            ASSERT_NE(label->getUnderline(), nullptr);
            EXPECT_EQ(label->getUnderline()->getColor4B(), line);
        }
    }

    // The click callback the Lua class makes of a function that notes each
    // binding data in `clicks`.
    LinkClickCallback luaClickCallback() {
        runLua("clicks = {} function onLink(data) clicks[#clicks + 1] = data end");
        lua_getglobal(L, "onLink");
        LinkClickCallback callback = widget_binding::click_callback(LuaHandler::store(L, -1));
        lua_pop(L, 1);
        return callback;
    }

    int clickCount() {
        lua_getglobal(L, "clicks");
        const int count = static_cast<int>(lua_objlen(L, -1));
        lua_pop(L, 1);
        return count;
    }
};

TEST_F(LabelContainTest, BuildsItsLinesOnTheFirstVisit) {
    const std::string han = "\xE4\xB8\xAD";
    struct Case {
        const char* what;
        std::string text;
        float ownWidth;
        bool changeLine;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"change-line off keeps one line however wide", "abc", 10, false, {"abc"}},
        // The fractions in single precision: 30 x 0.33333331 stays below 10, 12 x 0.8333333 rounds to 10.
        {"40 bytes 400 wide in 100: 10, then the rest wrapped again",
         std::string(40, 'a'),
         100,
         true,
         {std::string(10, 'a'), std::string(9, 'a'), std::string(9, 'a'), std::string(10, 'a'), "aa"}},
        {"3-byte characters split only between characters",
         han + han + han + han,
         50,
         true,
         {han, han, han, han}},
        {"no own width places one character per line", "abc", 0, true, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LabelContain* contain = LabelContain::create(c.text.c_str(), kInk, "Arial", 20.0f);
        contain->setContentSize(Size(c.ownWidth, 0));
        contain->setChangeLineEnabled(c.changeLine);
        scene->addChild(contain);
        EXPECT_TRUE(contain->getLineLabels().empty());
        director->mainLoop();
        EXPECT_EQ(lineTexts(contain), c.lines);
        EXPECT_FALSE(contain->isLayoutPending());
        EXPECT_EQ(contain->getContentSize(), Size::ZERO);  // the node's own size is untouched
    }
}

TEST_F(LabelContainTest, StacksLinesAndUnderlinesBelowItsOrigin) {
    // 15 characters of 10 in an own width of 100: 9 then 6.
    LabelContain* contain = makeContain(std::string(15, 'x'), 100, true, 2);
    const auto& lines = contain->getLineLabels();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(lines[1]->getPosition(), Vec2(0, -22));
    EXPECT_EQ(lines[0]->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(lines[0]->getUnderline()->getPosition(), Vec2(0, -20));
    EXPECT_EQ(lines[1]->getUnderline()->getPosition(), Vec2(0, -42));
    EXPECT_EQ(lines[1]->getUnderline()->getContentSize(), Size(60, 2));
    EXPECT_EQ(lines[0]->getUnderline()->getParent(), contain);
    EXPECT_EQ(contain->getOwnSize(), Size(90, 44));
    expectLook(contain, kInk, kLink);
    EXPECT_EQ(lines[0]->getOpacity(), 255);

    const Size withoutLink = makeContain("abc", 10, false, 0)->getOwnSize();
    EXPECT_EQ(withoutLink, Size(30, 20));
}

TEST_F(LabelContainTest, HoverPressAndClickReachLuaOnce) {
    // Lines: x 200..290, y 280..300 and y 258..278.
    LabelContain* contain = makeContain(std::string(15, 'x'), 100, true, 2);
    contain->addClickEvent(luaClickCallback());
    contain->setBoindingData("room:7");

    moveMouseTo(Vec2(210, 290));
    expectLook(contain, kHover, kHover);
    EXPECT_EQ(cursorKind(), 2);
    moveMouseTo(Vec2(210, 100));
    expectLook(contain, kInk, kLink);
    EXPECT_EQ(cursorKind(), 0);

    veng::EventListenerTouchOneByOne* fallback = veng::EventListenerTouchOneByOne::create();
    int unclaimed = 0;
    fallback->onTouchBegan = [&unclaimed](veng::Touch*, veng::Event*) { return ++unclaimed, false; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(fallback, 1);

    touch(Vec2(600, 500), Vec2(600, 500));  // outside every line: not claimed
    EXPECT_EQ(unclaimed, 1);
    EXPECT_EQ(clickCount(), 0);

    beginTouch(Vec2(205, 265));  // the second line
    expectLook(contain, kPress, kPress);
    EXPECT_EQ(unclaimed, 1);
    endTouch(Vec2(600, 500));  // released anywhere: one click
    EXPECT_EQ(clickCount(), 1);
    runLua("lastClick = clicks[1]");
    EXPECT_EQ(luaGlobalString("lastClick"), "room:7");
    expectLook(contain, kInk, kLink);  // the release move ran the hover test
    EXPECT_EQ(lua_gettop(L), 0);

    contain->addClickEvent(nullptr);  // no handler: no Lua call, the move still runs
    beginTouch(Vec2(205, 265));
    endTouch(Vec2(210, 290));
    EXPECT_EQ(clickCount(), 1);
    expectLook(contain, kHover, kHover);
    director->getEventDispatcher()->removeEventListener(fallback);
}

// The click callback is plain C++. One that replaces itself, changes the
// binding data and removes its container from the scene (the last reference
// but the click's own) keeps its state and its data until it returns; the
// container goes when the click ends, and its listeners with it.
TEST_F(LabelContainTest, ACallbackMayReplaceItselfAndRemoveItsContainer) {
    veng::EventDispatcher* dispatcher = director->getEventDispatcher();
    const size_t before = dispatcher->listenerCount();
    LabelContain* contain = makeContain("link", 100, false, 2);  // x 200..240, y 280..300
    contain->setBoindingData("room:7");
    std::vector<std::string> seen;
    const std::string label = "first ";
    contain->addClickEvent([&seen, contain, label](const std::string& data) {
        contain->addClickEvent([&seen](const std::string&) { seen.push_back("second"); });
        contain->setBoindingData("changed");
        contain->removeFromParent();
        seen.push_back(label + data);
    });
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);

    touch(Vec2(210, 290), Vec2(210, 290));
    EXPECT_EQ(seen, std::vector<std::string>{"first room:7"});
    EXPECT_EQ(dispatcher->listenerCount(), before);
    touch(Vec2(210, 290), Vec2(210, 290));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LabelContainTest, VisibilityAndClippingDecideTheHit) {
    struct Case {
        const char* what;
        bool selfVisible, parentVisible, clipped;
        bool hit;
    };
    const Case cases[] = {
        {"visible", true, true, false, true},
        {"the container itself invisible still hits", false, true, false, true},
        {"an invisible ancestor", true, false, false, false},
        {"outside a clipping layout's area", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* layout = veng::ui::Layout::create();
        layout->setContentSize(Size(100, 100));
        layout->setPosition(Vec2(150, 150));
        layout->setClippingEnabled(c.clipped);
        layout->setVisible(c.parentVisible);
        scene->addChild(layout);
        // Placed at the top of the layout: its first line lies above it (y 250..270).
        LabelContain* contain = makeContain("link", 100, false, 2, Vec2(10, 120), layout);
        contain->setVisible(c.selfVisible);
        moveMouseTo(Vec2(170, 260));
        EXPECT_EQ(contain->isHovered(), c.hit);
        EXPECT_EQ(cursorKind(), c.hit ? 2 : 0);
        moveMouseTo(Vec2(0, 0));
        layout->removeFromParent();
        director->mainLoop();
    }
}

TEST_F(LabelContainTest, LinkListenersComeOnlyWithAThicknessAndAreReplacedOnce) {
    veng::EventDispatcher* dispatcher = director->getEventDispatcher();
    const size_t before = dispatcher->listenerCount();
    LabelContain* plain = makeContain("plain", 100, false, 0);
    EXPECT_EQ(dispatcher->listenerCount(), before);
    EXPECT_EQ(plain->getLineLabels()[0]->getUnderline(), nullptr);

    LabelContain* link = makeContain("link", 100, false, 2);
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);
    link->enableLinkLine(kLink, 3, kHover, kPress);  // the first pair is given up
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);
    link->enableLinkLine(kLink, 0, kHover, kPress);  // thickness 0 keeps them
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);
    link->removeFromParent();
    director->mainLoop();
    EXPECT_EQ(dispatcher->listenerCount(), before);
}

// A line label that leaves the container, by whatever path, is no longer
// one of its lines: the pointer handlers that follow (after the pool has
// let the label go) neither reach it nor hover over where it was.
TEST_F(LabelContainTest, ALineThatLeavesIsNoLongerALine) {
    struct Case {
        const char* takeOff;  // a script's, on `contain` and its lines `top` and `second`
        bool topStays, secondStays;
    };
    const Case cases[] = {
        {"contain:removeAllChildren()", false, false},
        {"contain:removeAllChildren(false)", false, false},
        {"contain:removeChild(top)", false, true},
        {"second:removeFromParent()", true, false},
        {"top:setParent(nil)", false, true},
        // The container's reference was its last.
        {"top:retain() top:removeFromParent() contain:getParent():addChild(top) top:release()", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takeOff);
        // Lines: x 200..290, y 280..300 (the top one) and y 258..278.
        LabelContain* contain = makeContain(std::string(15, 'x'), 100, true, 2);
        ASSERT_EQ(contain->getLineLabels().size(), 2u);
        LinkLabelEx* top = contain->getLineLabels()[0];
        LinkLabelEx* second = contain->getLineLabels()[1];
        for (const auto& [name, node] :
             {std::pair<const char*, Node*>{"contain", contain}, {"top", top}, {"second", second}}) {
            engine->luaStack()->putObject(node, "cc.Node");
            lua_setglobal(L, name);
        }
        runLua(c.takeOff);
        std::vector<LinkLabelEx*> stayed;
        if (c.topStays) stayed.push_back(top);
        if (c.secondStays) stayed.push_back(second);
        EXPECT_EQ(contain->getLineLabels(), stayed);
        director->mainLoop();  // the pool lets go of the labels nothing holds
        moveMouseTo(Vec2(210, 290));
        EXPECT_EQ(contain->isHovered(), c.topStays);
        moveMouseTo(Vec2(210, 265));
        EXPECT_EQ(contain->isHovered(), c.secondStays);
        moveMouseTo(Vec2(0, 0));
        runLua("contain:removeFromParent() contain, top, second = nil, nil, nil");
        director->mainLoop();
    }
}

// A line's underline is the line's: taken off the container by a script, it
// still shows the looks the line shows.
TEST_F(LabelContainTest, AnUnderlineAScriptTookOffStillShowsTheLooks) {
    const char* const takeOffs[] = {
        "line:removeFromParent()",
        "contain:removeChild(line)",
        "contain:removeAllChildren()",
        "line:setParent(nil)",
    };
    for (const char* takeOff : takeOffs) {
        SCOPED_TRACE(takeOff);
        // One line: x 200..250, y 280..300.
        LabelContain* contain = makeContain("xxxxx", 100, false, 2);
        ASSERT_EQ(contain->getLineLabels().size(), 1u);
        LinkLabelEx* label = contain->getLineLabels()[0];
        const veng::RefPtr<LinkLabelEx> held(label);
        veng::LayerColor* underline = label->getUnderline();
        ASSERT_NE(underline, nullptr);
        takePartOff("contain", contain, underline, takeOff);
        EXPECT_EQ(label->getUnderline(), underline);
        label->setHighlighted(true);
        EXPECT_EQ(underline->getColor4B(), kHover);
        label->showPressed();
        EXPECT_EQ(underline->getColor4B(), kPress);
        runLua("contain:removeFromParent() contain, line = nil, nil");
        director->mainLoop();
    }
}

TEST(LinkLabelEx, LooksRecolourTextAndUnderline) {
    LinkLabelEx* label = LinkLabelEx::create("abcdefghijkl", "Arial", 20.0f, Size::ZERO,
                                             veng::TextHAlignment::LEFT, veng::TextVAlignment::TOP);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLinkColor(), Color4B::WHITE);
    label->enableUnderline(kLink, 0, kHover, kPress);
    EXPECT_EQ(label->getUnderline(), nullptr);
    EXPECT_EQ(label->getHoverColor(), kHover);

    label->enableUnderline(kLink, 3, kHover, kPress);
    ASSERT_NE(label->getUnderline(), nullptr);
    EXPECT_EQ(label->getUnderline()->getContentSize(), Size(120, 3));
    EXPECT_EQ(label->getUnderline()->getColor4B(), kLink);

    label->setNormalColor(kInk);
    struct Step {
        const char* what;
        int look;
        Color4B text, line;
    };
    const Step steps[] = {
        {"hovered", 1, kHover, kHover},
        {"normal", 0, kInk, kLink},
        {"pressed", 2, kPress, kPress},
        {"normal again", 0, kInk, kLink},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.look == 2)
            label->showPressed();
        else
            label->setHighlighted(s.look == 1);
        EXPECT_EQ(label->getTextColor(), s.text);
        EXPECT_EQ(label->getUnderline()->getColor4B(), s.line);
    }
    label->setString("ab");  // the next look follows the new width
    label->setHighlighted(true);
    EXPECT_EQ(label->getUnderline()->getContentSize(), Size(20, 3));
}

}  // namespace
