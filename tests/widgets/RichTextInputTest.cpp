// Pointer input of the rich-text view and its link labels, injected through
// the director's event dispatcher: looks across the pieces of a wrapped link,
// the cursor, the click reaching Lua, hit tests through clipping and
// visibility, and the wheel.
#include "WidgetTestSupport.h"

#include "bindings/app/lua_widget_support.h"
#include "engine/base/EventListener.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class RichTextInput : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Touches no link claims reach this listener.
        fallback = veng::EventListenerTouchOneByOne::create();
        fallback->onTouchBegan = [this](veng::Touch*, veng::Event*) {
            ++unclaimedTouches;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(fallback, 1);
        runLua("clicks = {} function onLink(data) clicks[#clicks + 1] = data end");
    }

    // A 100 x 100 view at (100, 100) of `parent` holding one link of 30
    // characters, wrapped into pieces of 19 (x 100..195, y 112..122) and 11
    // (x 100..155, y 100..110).
    RichTextUI* makeLinkView(Node* parent, float height = 100) {
        RichTextUI* view = RichTextUI::create(Size(100, height));
        view->setPosition(Vec2(100, 100));
        parent->addChild(view);
        item = RichItemText::create(0, kInk, 255, std::string(30, 'x').c_str(), "Arial", 10.0f);
        item->enableLinkLine(kLink, 2, kHover, kPress);
        item->setBoindingData("user:42");
        lua_getglobal(L, "onLink");
        item->addEvent(widget_binding::click_callback(LuaHandler::store(L, -1)));
        lua_pop(L, 1);
        view->insertElement(item);
        return view;
    }

    // Text and underline colour of every piece of the link.
    void expectLook(const Color4B& text, const Color4B& line) {
        ASSERT_EQ(item->getLabels().size(), 2u);
        for (LinkLable* label : item->getLabels()) {
            EXPECT_EQ(label->getTextColor(), text);
            EXPECT_EQ(label->getUnderline()->getColor4B(), line);
            EXPECT_EQ(label->getUnderline()->getContentSize(), Size(label->getContentSize().width, 2));
        }
    }

    int clickCount() {
        lua_getglobal(L, "clicks");
        const int count = static_cast<int>(lua_objlen(L, -1));
        lua_pop(L, 1);
        return count;
    }

    veng::EventListenerTouchOneByOne* fallback = nullptr;
    int unclaimedTouches = 0;
    RichItemText* item = nullptr;
};

TEST_F(RichTextInput, HoverPressAndClickActOnEveryPieceOfAWrappedLink) {
    makeLinkView(scene);
    ASSERT_EQ(item->getLabels().size(), 2u);
    EXPECT_EQ(item->getLabels()[0]->getString(), std::string(19, 'x'));

    moveMouseTo(Vec2(110, 115));  // onto the first piece
    expectLook(kHover, kHover);
    EXPECT_EQ(cursorKind(), 2);
    EXPECT_TRUE(item->getLabels()[0]->isHovered());
    EXPECT_FALSE(item->getLabels()[1]->isHovered());

    moveMouseTo(Vec2(300, 300));
    expectLook(kInk, kLink);
    EXPECT_EQ(cursorKind(), 0);

    beginTouch(Vec2(105, 105));  // the second piece claims and swallows
    expectLook(kPress, kPress);
    EXPECT_EQ(unclaimedTouches, 0);
    EXPECT_EQ(clickCount(), 0);

    endTouch(Vec2(400, 400));  // released away: the click still runs
    EXPECT_EQ(clickCount(), 1);
    EXPECT_EQ(luaGlobalString("lastClick"), "<not a string>");
    runLua("lastClick = clicks[1]");
    EXPECT_EQ(luaGlobalString("lastClick"), "user:42");
    expectLook(kPress, kPress);  // no piece hovered: nothing restores the look
    EXPECT_EQ(lua_gettop(L), 0);

    beginTouch(Vec2(110, 115));  // released over the link: the release move hovers it
    endTouch(Vec2(110, 115));
    EXPECT_EQ(clickCount(), 2);
    expectLook(kHover, kHover);
    EXPECT_EQ(cursorKind(), 2);
}

// The underline of a link piece is the piece's: taken off the view by a
// script, it still shows the looks of the link.
TEST_F(RichTextInput, AnUnderlineAScriptTookOffStillShowsTheLooks) {
    const char* const takeOffs[] = {
        "line:removeFromParent()",
        "v:removeChild(line)",
        "line:setParent(nil)",
    };
    for (const char* takeOff : takeOffs) {
        SCOPED_TRACE(takeOff);
        RichTextUI* linkView = makeLinkView(scene);
        ASSERT_EQ(item->getLabels().size(), 2u);
        LinkLable* first = item->getLabels()[0];
        veng::LayerColor* underline = first->getUnderline();
        ASSERT_NE(underline, nullptr);
        takePartOff("v", linkView, underline, takeOff);
        EXPECT_EQ(first->getUnderline(), underline);
        moveMouseTo(Vec2(110, 115));  // onto the first piece
        expectLook(kHover, kHover);
        moveMouseTo(Vec2(300, 300));
        expectLook(kInk, kLink);
        runLua("v:removeFromParent() v, line = nil, nil");
        director->mainLoop();
    }
}

TEST_F(RichTextInput, AWindowClickReachesTheLinkThroughTheView) {
    makeLinkView(scene);
    // Window coordinates run from the top: the second piece (GL y 100..110)
    // lies at window y 430..440.
    view->handleMouseButton(0, true, 105, 435);
    expectLook(kPress, kPress);
    view->handleMouseButton(0, false, 105, 435);
    EXPECT_EQ(clickCount(), 1);
    EXPECT_EQ(unclaimedTouches, 0);
}

TEST_F(RichTextInput, AWindowPointerHoversTheLinkUnderIt) {
    makeLinkView(scene);
    // The mirrored spot (window y 100..110, GL y 430..440) is empty; hovering
    // must follow the pointer, not its reflection.
    view->handleMouseMove(105, 105);
    expectLook(kInk, kLink);
    EXPECT_EQ(cursorKind(), 0);
    view->handleMouseMove(105, 435);
    expectLook(kHover, kHover);
    EXPECT_EQ(cursorKind(), 2);
}

// The item's click callback is plain C++. One that replaces itself and
// clears the view (the last references to the link's labels and to the item
// but the click's own) keeps its state until it returns; the labels go when
// the click ends, and their listeners with them.
TEST_F(RichTextInput, AClickCallbackMayReplaceItselfAndClearTheView) {
    veng::EventDispatcher* dispatcher = director->getEventDispatcher();
    const size_t before = dispatcher->listenerCount();
    RichTextUI* richText = makeLinkView(scene);
    director->mainLoop();  // the labels and the item are held by the view alone
    EXPECT_EQ(dispatcher->listenerCount(), before + 4);
    std::vector<std::string> seen;
    const std::string label = "first ";
    RichItemText* clicked = item;
    item->addEvent([&seen, richText, clicked, label](const std::string& data) {
        clicked->addEvent([&seen](const std::string&) { seen.push_back("second"); });
        richText->clearAll();
        seen.push_back(label + data);
    });
    item = nullptr;

    touch(Vec2(110, 115), Vec2(110, 115));
    EXPECT_EQ(seen, std::vector<std::string>{"first user:42"});
    EXPECT_TRUE(richText->getLines().empty());
    EXPECT_EQ(dispatcher->listenerCount(), before);
    touch(Vec2(110, 115), Vec2(110, 115));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(unclaimedTouches, 1);
}

TEST_F(RichTextInput, PressesOutsideTheVisibleLinkAreNotClaimed) {
    struct Case {
        const char* what;
        float viewHeight;
        bool parentVisible;
        Vec2 point;
        bool claimed;
    };
    const Case cases[] = {
        {"on a piece", 100, true, Vec2(105, 105), true},
        {"beside the link", 100, true, Vec2(170, 105), false},
        {"a piece clipped by the view", 12, true, Vec2(105, 117), false},
        {"the piece the view shows", 12, true, Vec2(105, 105), true},
        {"under an invisible ancestor", 100, false, Vec2(105, 105), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        scene->addChild(parent);
        parent->setVisible(c.parentVisible);
        makeLinkView(parent, c.viewHeight);
        const int before = unclaimedTouches;
        touch(c.point, c.point);
        EXPECT_EQ(unclaimedTouches - before, c.claimed ? 0 : 1);
        EXPECT_EQ(clickCount(), c.claimed ? 1 : 0);
        parent->removeFromParent();
        director->mainLoop();  // the removed view dies, and its links' listeners with it
        runLua("clicks = {}");
    }
}

TEST_F(RichTextInput, ReleaseWithoutDelegateDoesNothing) {
    makeLinkView(scene);
    for (LinkLable* label : item->getLabels()) label->_delegate = nullptr;
    touch(Vec2(105, 105), Vec2(105, 105));
    EXPECT_EQ(clickCount(), 0);
    expectLook(kPress, kPress);  // no release move either
}

TEST_F(RichTextInput, WheelScrollsToThePercentUnderThePointer) {
    struct Case {
        const char* what;
        float viewHeight, containerHeight, containerY, scrollY;
        float percent;
    };
    // Wheel step 20 (a first line 18 + 2 high).
    const Case cases[] = {
        {"half way, three notches up", 200, 1000, -500, -3, 30},
        {"past the top", 200, 1000, -790, -3, 0},
        {"past the bottom", 200, 1000, -10, 3, 100},
        {"nothing to scroll (0 over 0)", 200, 200, 0, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RichTextUI* view = RichTextUI::create(Size(100, c.viewHeight));
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
        auto* block = Node::create();
        block->setContentSize(Size(10, 18));
        view->insertElement(RichItemCustom::create(0, kInk, 255, block));
        ASSERT_EQ(view->getMoveDiff(), 20);
        view->setInnerContainerSize(Size(100, c.containerHeight));
        view->getInnerContainer()->setPositionY(c.containerY);
        view->setMouseScrollEnable(true);

        moveMouseTo(Vec2(150, 150));
        ASSERT_TRUE(view->isPointerOver());
        scrollWheel(Vec2(150, 150), c.scrollY);
        ASSERT_TRUE(view->isAutoScrolling());
        const float minY = c.viewHeight - c.containerHeight;
        EXPECT_NEAR(view->getAutoScrollDestination().y, minY * (1 - c.percent / 100), 1e-3);
        view->update(0.05f);  // half of the 0.1 s scroll
        EXPECT_TRUE(view->isAutoScrolling());
        view->update(0.05f);
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_TRUE(std::isfinite(view->getInnerContainer()->getPositionY()));
        view->removeFromParent();
    }
}

TEST_F(RichTextInput, WheelNeedsTheListenerAndThePointerOverTheView) {
    RichTextUI* view = RichTextUI::create(Size(100, 100));
    view->setPosition(Vec2(100, 100));
    scene->addChild(view);
    view->setInnerContainerSize(Size(100, 500));

    moveMouseTo(Vec2(150, 150));
    scrollWheel(Vec2(150, 150), -3);
    EXPECT_FALSE(view->isPointerOver());  // no listener yet
    EXPECT_FALSE(view->isAutoScrolling());

    const size_t listeners = director->getEventDispatcher()->listenerCount();
    view->setMouseScrollEnable(true);
    view->setMouseScrollEnable(true);
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), listeners + 1);

    moveMouseTo(Vec2(50, 50));  // outside: the wheel does nothing
    scrollWheel(Vec2(150, 150), -3);
    EXPECT_FALSE(view->isAutoScrolling());

    view->setMouseScrollEnable(false);
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), listeners);
    EXPECT_FALSE(view->hasMouseListener());
}

TEST_F(RichTextInput, EnablingALinkInstallsListenersAndUnderlineOnce) {
    veng::EventDispatcher* dispatcher = director->getEventDispatcher();
    const size_t before = dispatcher->listenerCount();
    LinkLable* label = LinkLable::create(std::string(16, 'x'), "Arial", 10, Size::ZERO,  // 80 wide
                                         veng::TextHAlignment::LEFT, veng::TextVAlignment::TOP);
    label->retain();
    label->enableLinkLine(kLink, 0, kHover, kPress);
    EXPECT_EQ(label->getThickness(), 0);
    EXPECT_EQ(label->getUnderline(), nullptr);
    EXPECT_EQ(dispatcher->listenerCount(), before);

    label->enableLinkLine(kLink, 2, kHover, kPress);
    ASSERT_NE(label->getUnderline(), nullptr);
    EXPECT_EQ(label->getUnderline()->getContentSize(), Size(80, 2));
    EXPECT_EQ(label->getUnderline()->getColor4B(), kLink);
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);
    label->enableLinkLine(kHover, 3, kHover, kPress);  // the first pair and underline are given up
    EXPECT_EQ(dispatcher->listenerCount(), before + 2);
    EXPECT_EQ(label->getUnderline()->getContentSize(), Size(80, 3));

    // A label without an owner item (the measuring label) is never a hit.
    label->setPosition(Vec2(0, 0));
    scene->addChild(label);
    moveMouseTo(Vec2(5, 5));
    EXPECT_FALSE(label->isHovered());
    touch(Vec2(5, 5), Vec2(5, 5));
    EXPECT_EQ(unclaimedTouches, 1);

    label->removeFromParent();
    label->release();
    director->mainLoop();
    EXPECT_EQ(dispatcher->listenerCount(), before);
}

struct ClickTarget : veng::Ref {
    void clicked(RichTextUI* view, int code) {
        lastView = view;
        lastCode = code;
        ++calls;
    }
    RichTextUI* lastView = nullptr;
    int lastCode = -1;
    int calls = 0;
};

TEST_F(RichTextInput, LabelClickedCopiesTheItemNameAndCallsTheCallback) {
    RichTextUI* view = RichTextUI::create(Size(100, 100));
    scene->addChild(view);
    ClickTarget target;
    view->setClickCallback(&target, static_cast<RichTextUI::ClickCallback>(&ClickTarget::clicked));

    RichItemText* named = RichItemText::create(0, kInk, 255, "a", "Arial", 10.0f);
    named->_name = "item-name";
    LinkLable* label = LinkLable::create("a", "Arial", 10, Size::ZERO, veng::TextHAlignment::LEFT,
                                         veng::TextVAlignment::TOP);
    label->setUserObject(named);
    view->labelClicked(label);
    EXPECT_EQ(view->getLastClickedName(), "item-name");
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.lastView, view);
    EXPECT_EQ(target.lastCode, 0);

    LinkLable* bare = LinkLable::create("b", "Arial", 10, Size::ZERO, veng::TextHAlignment::LEFT,
                                        veng::TextVAlignment::TOP);
    view->labelClicked(bare);  // no user object: name kept, callback called
    EXPECT_EQ(view->getLastClickedName(), "item-name");
    EXPECT_EQ(target.calls, 2);

    view->labelClicked(nullptr);  // no label: ignored
    EXPECT_EQ(target.calls, 2);
}

// A label's item is held as the label's user object: a script that gives
// the labels another one lets the item go, and the labels are then no
// link's pieces (as the measuring label is none): the pointer passes them.
TEST_F(RichTextInput, LabelsWhoseItemWentAreNoLinkAnyMore) {
    makeLinkView(scene);
    const std::vector<LinkLable*> labels = item->getLabels();
    ASSERT_EQ(labels.size(), 2u);
    for (LinkLable* label : labels) label->setUserObject(nullptr);
    item = nullptr;
    director->mainLoop();  // the pool lets the item go
    moveMouseTo(Vec2(110, 115));
    EXPECT_FALSE(labels[0]->isHovered());
    EXPECT_EQ(cursorKind(), 0);
    touch(Vec2(110, 115), Vec2(110, 115));
    EXPECT_EQ(unclaimedTouches, 1);
    EXPECT_EQ(clickCount(), 0);
}

// The view's mouse listener, removed by a script through the dispatcher
// (and let go there), is not touched again: turning the wheel off or
// destroying the view is safe, and turning it on makes a new listener.
TEST_F(RichTextInput, AMouseListenerAScriptRemovedIsMadeAnew) {
    RichTextUI* view = RichTextUI::create(Size(100, 100));
    view->setPosition(Vec2(100, 100));
    scene->addChild(view);
    view->setInnerContainerSize(Size(100, 500));
    veng::EventDispatcher* dispatcher = director->getEventDispatcher();
    const size_t listeners = dispatcher->listenerCount();
    view->setMouseScrollEnable(true);
    dispatcher->removeEventListenersForTarget(view);
    director->mainLoop();  // the pool lets the listener go
    EXPECT_EQ(dispatcher->listenerCount(), listeners);

    view->setMouseScrollEnable(true);
    EXPECT_EQ(dispatcher->listenerCount(), listeners + 1);
    moveMouseTo(Vec2(150, 150));
    scrollWheel(Vec2(150, 150), -3);
    EXPECT_TRUE(view->isAutoScrolling());

    dispatcher->removeEventListenersForTarget(view);
    director->mainLoop();
    view->setMouseScrollEnable(false);
    EXPECT_FALSE(view->hasMouseListener());
    view->setMouseScrollEnable(true);
    dispatcher->removeEventListenersForTarget(view);
    view->removeFromParent();
    director->mainLoop();  // the view goes with its listener removed
    EXPECT_EQ(dispatcher->listenerCount(), listeners);
}

// A label a script keeps outlives the view that made it, or the line the
// view dropped: its click then reaches no view (and no item's handler),
// whichever way the view let go of it.
TEST_F(RichTextInput, ALabelThatOutlivesItsViewReachesNoView) {
    for (const bool viewGoes : {true, false}) {
        SCOPED_TRACE(viewGoes ? "the view goes" : "its line is trimmed");
        RichTextUI* view = makeLinkView(scene);
        LinkLable* label = item->getLabels()[0];
        label->retain();
        if (viewGoes) {
            view->removeFromParent();
        } else {
            view->setMaxLine(1);
            for (int i = 0; i < 3; ++i) view->insertNewLine();
        }
        director->mainLoop();
        EXPECT_EQ(label->getParent(), nullptr);
        const Vec2 at = label->convertToWorldSpace(Vec2(5, 5));
        touch(at, at);
        EXPECT_EQ(clickCount(), 0);
        label->release();
        if (!viewGoes) view->removeFromParent();
        director->mainLoop();
    }
}

}  // namespace
