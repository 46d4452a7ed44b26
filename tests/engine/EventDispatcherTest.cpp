/*
 * Checks which listeners veng::EventDispatcher calls and in what order: by priority and drawing
 * order, by event kind, by the claim a listener holds on a touch, and by whether its node is
 * running and alive. The fixture opens a headless stage on top of EngineTest; cases then send
 * input through view or hand events straight to a dispatcher. Callbacks write names or counts into
 * locals of the case, which are compared afterwards. Several cases turn on reference counts: a
 * node from create() is also held by the autorelease pool, so the pool is cleared, or a frame run,
 * where the node has to die.
 */
#include <functional>

#include "EngineTestSupport.h"
#include "tests/support/HeadlessStage.h"

using namespace veng;
using veng_test::EngineTest;

namespace {

// A running scene on the headless stage, whose frame equals its design size.
class EventDispatcherTest : public EngineTest, protected test_support::HeadlessStage {
protected:
    // EngineTest::SetUp sets VELTRINE_HEADLESS and installs the script engine, so it has to run
    // before the stage is opened. If openStage fails, the ASSERT leaves SetUp with dispatcher
    // still null, and gtest then skips the test body.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(openStage("events"));
        dispatcher = director->getEventDispatcher();
    }

    // The returned pointer is borrowed. The scene holds one reference and the autorelease pool
    // another until it is drained, so a case that needs the node after both are gone has to retain
    // it.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }

    // Borrowed from the director, which EngineTest::TearDown destroys, so it is for use within the
    // case only.
    EventDispatcher* dispatcher = nullptr;
};

// One press is heard twice, first as a touch and then as a mouse event, and the release likewise:
// "ended" comes before "up". The expected list fixes that order.
TEST_F(EventDispatcherTest, MousePressMoveReleaseReachTouchAndMouseListeners) {
    std::vector<std::string> seen;
    auto* touch = EventListenerTouchOneByOne::create();
    // getLocation counts y from the opposite edge to the window: the stage is 540 high, so a press
    // at y 40 reads as 540 - 40 = 500.
    touch->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back("began " + std::to_string(int(t->getLocation().x)) + "," +
                       std::to_string(int(t->getLocation().y)));
        // Returning true claims the touch; without the claim the moved and ended callbacks below
        // would not be called.
        return true;
    };
    touch->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back("moved " + std::to_string(int(t->getLocationInView().x)));
    };
    touch->onTouchEnded = [&](Touch*, Event*) { seen.push_back("ended"); };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, addNode());

    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](EventMouse* e) {
        seen.push_back("down " + std::to_string(e->getMouseButton()));
    };
    mouse->onMouseUp = [&](EventMouse*) { seen.push_back("up"); };
    mouse->onMouseScroll = [&](EventMouse* e) {
        seen.push_back("scroll " + std::to_string(int(e->getScrollY())));
    };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);

    view->handleMouseButton(EventMouse::BUTTON_LEFT, true, 100, 40);
    EXPECT_EQ(view->getAllTouches().size(), 1u);
    // The mouse listener has no onMouseMove, so the move adds only the touch's "moved 120".
    view->handleMouseMove(120, 40);
    view->handleMouseButton(EventMouse::BUTTON_LEFT, false, 120, 40);
    view->handleMouseScroll(0, -2);
    // The view lists a touch only while the button is down: one after the press, none after the
    // release.
    EXPECT_TRUE(view->getAllTouches().empty());

    EXPECT_EQ(seen,
              std::vector<std::string>({"began 100,500", "down 0", "moved 120", "ended", "up", "scroll -2"}));
}

TEST_F(EventDispatcherTest, TopmostNodeFirstAndSwallowingStopsTheRest) {
    std::vector<std::string> seen;
    // The callback takes name by value, since the parameter is gone by the time a touch arrives;
    // seen outlives the dispatches and is taken by reference.
    auto make = [&](const std::string& name, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [&seen, name](Touch*, Event*) {
            seen.push_back(name);
            return true;
        };
        return l;
    };
    Node* below = addNode();
    Node* above = addNode();  // added later: drawn later, so on top
    // The registration order is the reverse of the expected one: "below", "above", "first" are
    // added, and "first", "above", "below" are heard. A negative fixed priority goes ahead of the
    // scene graph listeners, and among those the node drawn last goes first.
    dispatcher->addEventListenerWithSceneGraphPriority(make("below", false), below);
    dispatcher->addEventListenerWithSceneGraphPriority(make("above", false), above);
    dispatcher->addEventListenerWithFixedPriority(make("first", false), -1);
    director->mainLoop();  // a frame records drawing order

    view->handleMouseButton(0, true, 1, 1);
    view->handleMouseButton(0, false, 1, 1);
    EXPECT_EQ(seen, std::vector<std::string>({"first", "above", "below"}));

    seen.clear();
    // Priority -2 comes ahead of the -1 of "first", so swallowing here silences the fixed listener
    // as well as both nodes.
    dispatcher->addEventListenerWithFixedPriority(make("swallower", true), -2);
    view->handleMouseButton(0, true, 1, 1);
    view->handleMouseButton(0, false, 1, 1);
    EXPECT_EQ(seen, std::vector<std::string>({"swallower"}));
}

TEST_F(EventDispatcherTest, ListenerMayRemoveItselfAndOthersWhileCalled) {
    int calls = 0;
    auto* second = EventListenerCustom::create("ping", [&](EventCustom*) { ++calls; });
    // Declared ahead of the callback, which captures it by reference: the pointer is assigned only
    // when addCustomEventListener returns, before the first dispatch reads it.
    EventListenerCustom* first = nullptr;
    first = dispatcher->addCustomEventListener("ping", [&](EventCustom*) {
        ++calls;
        dispatcher->removeEventListener(first);
        dispatcher->removeEventListener(second);
    });
    // Priority 2 puts it behind first. Were it called ahead of first, or still called after its
    // removal in the same dispatch, calls would be 2 and not 1.
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(dispatcher->hasEventListener("ping"));
}

TEST_F(EventDispatcherTest, ListenersOfNodesNotRunningOrRemovedAreNotCalled) {
    int calls = 0;
    Node* node = addNode();
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++calls; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    view->handleKey(65, true);
    EXPECT_EQ(calls, 1);
    // Keeps the node alive through its time outside the scene, so that it can be added again
    // below.
    node->retain();
    node->removeFromParent();  // cleans up, but the listener stays registered
    view->handleKey(65, true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    // Back in the running scene the node's listener hears keys again without being registered
    // anew.
    scene->addChild(node);
    view->handleKey(65, true);
    EXPECT_EQ(calls, 2);
    node->removeFromParent();
    // Drops the case's own reference. The pool still holds the one from create(), so the node dies
    // only when the pool is cleared on the next line.
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();  // destroyed: its listeners go with it
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, ADestroyedNodeLeavesEveryDispatcher) {
    // A second dispatcher, not the director's, shows that a node's death is told to each
    // dispatcher it has listeners in. The node is never added to a scene, which registering does
    // not require.
    auto* own = new EventDispatcher();
    Node* node = Node::create();
    node->retain();
    own->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), node);
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), node);
    node->release();
    // The pool's reference still keeps the node alive here, so its listener is still counted.
    EXPECT_EQ(own->listenerCount(), 1u);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(own->listenerCount(), 0u);
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
    own->release();
}

// A dying node takes only its own listeners, from the dispatchers still
// alive; a dispatcher freed before the node is not told. What stays keeps
// its order, however many went before it.
TEST_F(EventDispatcherTest, ANodesDeathTakesItsListenersOnlyFromTheDispatchersAlive) {
    // The case holds the only reference, so the release below frees this dispatcher while the node
    // registered with it lives on.
    auto* own = new EventDispatcher();
    Node* outlives = Node::create();
    outlives->retain();
    own->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), outlives);
    own->release();  // freed before the node

    std::string seen;
    auto keys = [&seen](const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [&seen, name](EventKeyboard::KeyCode, Event*) { seen += name; };
        return l;
    };
    dispatcher->addEventListenerWithFixedPriority(keys("<"), -1);
    std::vector<Node*> nodes;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(Node::create());
        // Each node now has a reference from the pool and one from the case, and gets a third from
        // the scene. Removing and releasing the first 99 leaves the pool's, which the clear below
        // drops; node 99 keeps the other two.
        nodes.back()->retain();
        scene->addChild(nodes.back());
        dispatcher->addEventListenerWithSceneGraphPriority(keys(i == 99 ? "kept" : "gone"), nodes.back());
    }
    dispatcher->addEventListenerWithFixedPriority(keys(">"), 1);
    for (int i = 0; i < 99; ++i) {
        nodes[i]->removeFromParent();
        nodes[i]->release();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();  // the 99 die
    // Left are "<", the listener of node 99 and ">". The string below shows that they still run in
    // priority order after 99 removals between them.
    EXPECT_EQ(3u, dispatcher->listenerCount());
    view->handleKey(65, true);
    EXPECT_EQ("<kept>", seen);
    nodes[99]->removeFromParent();
    nodes[99]->release();  // the pool let go of it already: it dies here
    EXPECT_EQ(2u, dispatcher->listenerCount());
    // The pool was cleared above, so this is the last reference: the node is destroyed after the
    // dispatcher it had registered with, and must not reach for it.
    outlives->release();
}

TEST_F(EventDispatcherTest, BadInputIsIgnored) {
    dispatcher->dispatchEvent(nullptr);
    dispatcher->addEventListenerWithSceneGraphPriority(nullptr, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerMouse::create(), nullptr);
    // Fixed priority 0 stands for the scene graph listeners, so a fixed listener cannot use it and
    // is not registered.
    dispatcher->addEventListenerWithFixedPriority(EventListenerMouse::create(), 0);  // reserved
    dispatcher->removeEventListener(nullptr);
    dispatcher->removeEventListenersForTarget(nullptr);
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
    // Nothing is compared from here on: the case only requires that a press, a release and a
    // cancel get through with a listener that has no callbacks set.
    auto* empty = EventListenerTouchOneByOne::create();  // no onTouchBegan
    dispatcher->addEventListenerWithFixedPriority(empty, 1);
    view->handleMouseButton(0, true, 5, 5);
    view->handleMouseButton(0, false, 5, 5);
    view->cancelTouches();
}

TEST_F(EventDispatcherTest, RemovingTheNodeDuringItsTouchIsSafe) {
    Node* node = addNode();
    std::vector<std::string> seen;
    auto* l = EventListenerTouchOneByOne::create();
    // Removal drops the scene's reference in the middle of the dispatch. The pool's reference
    // keeps the node, and with it the listener, alive until the frame below, although the callback
    // goes on to claim the touch.
    l->onTouchBegan = [node, &seen](Touch*, Event*) {
        seen.push_back("began");
        node->removeFromParent();
        return true;
    };
    l->onTouchMoved = [&seen](Touch*, Event*) { seen.push_back("moved"); };
    l->onTouchEnded = [&seen](Touch*, Event*) { seen.push_back("ended"); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    // Taken with this listener included, so one less is expected once the node has died.
    const size_t listeners = dispatcher->listenerCount();
    view->handleMouseButton(0, true, 5, 5);
    view->handleMouseMove(6, 6);
    view->handleMouseButton(0, false, 6, 6);
    // The rest of the touch never reaches the node that left the scene.
    EXPECT_EQ(std::vector<std::string>{"began"}, seen);
    EXPECT_EQ(0u, scene->getChildrenCount());
    // The frame's drain ends the node, and its listener goes with it.
    director->mainLoop();
    // Neither node nor l may be used from here on, as the frame has ended them both.
    EXPECT_EQ(listeners - 1, dispatcher->listenerCount());
    EXPECT_EQ(std::vector<std::string>{"began"}, seen);
}

TEST_F(EventDispatcherTest, FocusAndAccelerationEventsReachTheirListeners) {
    std::vector<std::string> seen;
    auto* focus = EventListenerFocus::create();
    focus->onFocusChanged = [&](ui::Widget* lose, ui::Widget* get) {
        // A widget is written as "w" and a null one as "-", the lost one first; the event below
        // carries two nulls and gives "focus --".
        seen.push_back(std::string("focus ") + (lose ? "w" : "-") + (get ? "w" : "-"));
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
            // The cast keeps the text to "3"; to_string on the floating value would write
            // "3.000000".
            seen.push_back("acceleration " + std::to_string(static_cast<int>(acc->x)));
        }),
        1);
    EventFocus focusEvent(nullptr, nullptr);
    dispatcher->dispatchEvent(&focusEvent);
    Acceleration acc;
    acc.x = 3;
    EventAcceleration accEvent(acc);
    dispatcher->dispatchEvent(&accEvent);
    EXPECT_EQ((std::vector<std::string>{"focus --", "acceleration 3"}), seen);
}

TEST_F(EventDispatcherTest, EventsReachOnlyListenersOfTheirKindAndClass) {
    int keys = 0;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    // Its type says KEYBOARD but its class is plain Event, so it has no key code to hand to
    // onKeyPressed. The dispatcher has to check the class as well as the type.
    Event bare(Event::Type::KEYBOARD);
    dispatcher->dispatchEvent(&bare);
    // A custom event named like the keyboard listeners' own id must not be taken for a key event.
    dispatcher->dispatchCustomEvent(EventListenerKeyboard::LISTENER_ID);
    Event bareCustom(Event::Type::CUSTOM);
    dispatcher->dispatchEvent(&bareCustom);
    EXPECT_EQ(0, keys);
    EventKeyboard key(EventKeyboard::KeyCode::KEY_A, true);
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(1, keys);

    // A listener made without init has no kind: registered, never called.
    auto* unset = new EventListenerKeyboard();
    // Adding 10 tells the two listeners apart in one counter: 2 below means only l ran again, and
    // 13 is 2 + 1 + 10, both having run.
    unset->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { keys += 10; };
    dispatcher->addEventListenerWithFixedPriority(unset, 2);
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(2, keys);
    // Calling init after registration is enough: the next dispatch reaches the listener without
    // its being added again.
    EXPECT_TRUE(unset->init());
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(13, keys);
    unset->release();
}

// A touch claimed in a dispatch that its own began callback made is claimed
// once: it ends once, and a second end finds no claim.
TEST_F(EventDispatcherTest, ATouchClaimedAgainInsideItsBeganIsClaimedOnce) {
    Touch* kept = nullptr;
    int ended = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* touch, Event*) {
        // Only the first call dispatches again. In the inner call kept is already set, so it just
        // returns true and claims the touch; the outer call then returns true for the same touch,
        // which must not add a second claim.
        if (!kept) {
            kept = touch;
            // The view lets go of its touch after the release, and the case sends that same touch
            // again later.
            kept->retain();
            EventTouch again;
            again.setEventCode(EventTouch::EventCode::BEGAN);
            again.setTouches({touch});
            dispatcher->dispatchEvent(&again);
        }
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    view->handleMouseButton(0, true, 5, 5);
    view->handleMouseButton(0, false, 5, 5);
    EXPECT_EQ(1, ended);
    ASSERT_NE(nullptr, kept);
    // A claim left over from the nested dispatch would be found by this second end and make ended
    // 2.
    EventTouch endAgain;
    endAgain.setEventCode(EventTouch::EventCode::ENDED);
    endAgain.setTouches({kept});
    dispatcher->dispatchEvent(&endAgain);
    EXPECT_EQ(1, ended);
    kept->release();
}

// Every key the window reports arrives as the engine's key code, in the
// numbers scripts compare against; a key with no counterpart as KEY_NONE.
TEST_F(EventDispatcherTest, KeysFromTheViewArriveAsTheEnginesKeyCodes) {
    // Each entry is a key code and whether the key went down (true) or up (false).
    std::vector<std::pair<int, bool>> heard;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) { heard.push_back({int(code), true}); };
    l->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { heard.push_back({int(code), false}); };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    // Runs of keys are tried at their ends and often in the middle. Letters are the window number
    // plus 59 (65 gives 124), digits plus 28 (48 gives 76), F1 to F12 minus 243 (290 gives 47).
    // F13 must not carry that on: 302 - 243 is 59, the code of Space. Several keys may share a
    // code, as 0 and keypad 0 do. Numbers outside the keys' range, such as -1 and 349, have to
    // give 0 too.
    struct Case {
        const char* key;
        int windowKey;  // the window library's number
        int keyCode;    // the engine's
    } cases[] = {
        // clang-format off
        {"A", 65, 124}, {"M", 77, 136}, {"Z", 90, 149},  // the lower case letters' codes
        {"0", 48, 76}, {"5", 53, 81}, {"9", 57, 85},
        {"Left", 263, 26}, {"Right", 262, 27}, {"Up", 265, 28}, {"Down", 264, 29},
        {"F1", 290, 47}, {"F6", 295, 52}, {"F12", 301, 58}, {"F13", 302, 0}, {"F25", 314, 0},
        {"left Shift", 340, 12}, {"right Shift", 344, 13}, {"left Ctrl", 341, 14}, {"right Ctrl", 345, 15},
        {"left Alt", 342, 16}, {"right Alt", 346, 17}, {"left Super", 343, 19}, {"right Super", 347, 19},
        {"Menu", 348, 18}, {"Caps Lock", 280, 11},
        {"Escape", 256, 6}, {"Backspace", 259, 7}, {"Enter", 257, 164}, {"Tab", 258, 8},
        {"Space", 32, 59}, {"Insert", 260, 20}, {"Delete", 261, 23}, {"Home", 268, 21}, {"End", 269, 24},
        {"Page Up", 266, 22}, {"Page Down", 267, 25}, {"Print Screen", 283, 3}, {"Pause", 284, 1},
        {"Scroll Lock", 281, 2}, {"Num Lock", 282, 30},
        {"keypad 0", 320, 76}, {"keypad 7", 327, 83}, {"keypad 9", 329, 85}, {"keypad .", 330, 74},
        {"keypad /", 331, 34}, {"keypad *", 332, 33}, {"keypad -", 333, 32}, {"keypad +", 334, 31},
        {"keypad Enter", 335, 35}, {"keypad =", 336, 89},
        {"'", 39, 67}, {",", 44, 72}, {"-", 45, 73}, {".", 46, 74}, {"/", 47, 75}, {";", 59, 87},
        {"=", 61, 89}, {"[", 91, 119}, {"\\", 92, 120}, {"]", 93, 121}, {"`", 96, 123},
        {"world 1", 161, 0}, {"world 2", 162, 0}, {"unknown", -1, 0}, {"past the last", 349, 0},
        {"far out", 1 << 30, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each key is judged on its own press and release, so what the previous one left is
        // dropped.
        heard.clear();
        view->handleKey(c.windowKey, true);
        view->handleKey(c.windowKey, false);
        EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{c.keyCode, true}, {c.keyCode, false}}));
    }
}

// The location in view is where the view placed the cursor, as the start and
// previous locations in view read; the location is that point turned.
TEST_F(EventDispatcherTest, MouseEventsReadTheirLocationInViewAsTheCursorWasPlaced) {
    std::vector<std::string> seen;
    auto point = [](const Vec2& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); };
    auto* mouse = EventListenerMouse::create();
    // Writes all five readings of one event into a single string, so that a mismatch shows them
    // side by side.
    auto note = [&](const char* what, EventMouse* e) {
        seen.push_back(std::string(what) + " cursor " + point(Vec2(e->getCursorX(), e->getCursorY())) +
                       " inView " + point(e->getLocationInView()) + " location " + point(e->getLocation()) +
                       " start " + point(e->getStartLocationInView()) + " previous " +
                       point(e->getPreviousLocationInView()));
    };
    mouse->onMouseDown = [&](EventMouse* e) { note("down", e); };
    mouse->onMouseMove = [&](EventMouse* e) { note("move", e); };
    dispatcher->addEventListenerWithFixedPriority(mouse, 1);
    // The view turns y as it places the cursor: 540 - 390 = 150. getLocation turns it back to 390.
    view->handleMouseButton(EventMouse::BUTTON_LEFT, true, 200, 390);
    view->handleMouseMove(210, 380);
    // No onMouseUp is set, so the release adds no third entry.
    view->handleMouseButton(EventMouse::BUTTON_LEFT, false, 210, 380);
    // The start and previous points of the move read 210,160, the event's own cursor, and not
    // 200,150 where the button went down.
    EXPECT_EQ(seen, std::vector<std::string>({
                        "down cursor 200,150 inView 200,150 location 200,390 start 200,150 previous 200,150",
                        "move cursor 210,160 inView 210,160 location 210,380 start 210,160 previous 210,160",
                    }));
}

// A one-by-one listener that never heard the end of a touch it claimed
// hears that touch cancelled as the next one begins, and claims that one
// anew: it missed the end while it was paused or the dispatcher off, or
// the touch itself begins again (beside another: its new claim stays; a
// beginning nobody heard changes nothing). It keeps no claim once they end.
TEST_F(EventDispatcherTest, AClaimWhoseEndWasMissedIsCancelledAsTheNextTouchBegins) {
    // The case owns both touches for all the rounds below: claims and name() go by the pointer, so
    // the two must stay alive and distinct.
    auto* first = new Touch();
    auto* second = new Touch();
    std::vector<std::string> seen;
    auto* l = EventListenerTouchOneByOne::create();
    auto name = [&](Touch* t) { return t == first ? "first" : "second"; };
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(std::string("began ") + name(t));
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) { seen.push_back(std::string("ended ") + name(t)); };
    l->onTouchCancelled = [&](Touch* t, Event* e) {
        // The cancel is delivered while a BEGAN event is being dispatched, yet the callback has to
        // find CANCELLED as the event's code; otherwise the text gains " (not a cancel)" and the
        // comparison fails.
        const bool asCancel = static_cast<EventTouch*>(e)->getEventCode() == EventTouch::EventCode::CANCELLED;
        seen.push_back(std::string("cancelled ") + name(t) + (asCancel ? "" : " (not a cancel)"));
    };
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    // Goes past the view, so that a case can choose the code, the touches and the moment,
    // including an end sent while nobody can hear it.
    auto touch = [&](EventTouch::EventCode code, const std::vector<Touch*>& touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    };
    // A round is: first begins, missEnd loses its end, the touches in next begin and then end.
    // expected is all that the listener hears, joined by commas.
    struct Case {
        const char* way;
        std::function<void()> missEnd;
        std::vector<Touch*> next;
        const char* expected;
    };
    // A disabled dispatcher delivers nothing, so the end is lost and the listener's claim on first
    // remains.
    auto endUnheard = [&] {
        dispatcher->setEnabled(false);
        touch(EventTouch::EventCode::ENDED, {first});
        dispatcher->setEnabled(true);
    };
    const Case cases[] = {
        {"paused",
         [&] {
             l->setPaused(true);
             touch(EventTouch::EventCode::ENDED, {first});
             l->setPaused(false);
         },
         {second},
         "began first, cancelled first, began second, ended second"},
        {"off",
         [&] {
             dispatcher->setEnabled(false);
             touch(EventTouch::EventCode::CANCELLED, {first});
             dispatcher->setEnabled(true);
         },
         {second},
         "began first, cancelled first, began second, ended second"},
        {"begun again", endUnheard, {first}, "began first, cancelled first, began first, ended first"},
        {"begun again unheard",
         [&] {
             dispatcher->setEnabled(false);
             touch(EventTouch::EventCode::ENDED, {first});
             // This beginning is lost like the end before it, so it neither cancels the old claim
             // nor makes a new one; the cancel comes only when second begins.
             touch(EventTouch::EventCode::BEGAN, {first});
             dispatcher->setEnabled(true);
         },
         {second},
         "began first, cancelled first, began second, ended second"},
        {"begun again beside another",
         endUnheard,
         {first, second},
         "began first, cancelled first, began first, began second, ended first, ended second"},
    };
    for (const Case& c : cases) {
        seen.clear();
        touch(EventTouch::EventCode::BEGAN, {first});
        c.missEnd();
        // The leftover claim is cancelled here, ahead of the new beginnings. With first and second
        // together, the cancel must drop only the old claim on first, not the one made in this
        // same event, or "ended first" would be missing.
        touch(EventTouch::EventCode::BEGAN, c.next);
        touch(EventTouch::EventCode::ENDED, c.next);
        std::string heard;
        for (const std::string& s : seen) heard += (heard.empty() ? "" : ", ") + s;
        EXPECT_EQ(c.expected, heard) << c.way;
        // All rounds share the listener, so a claim left here would also show up as an extra
        // cancel in the next one.
        EXPECT_TRUE(l->_claimedTouches.empty()) << c.way;
    }
    first->release();
    second->release();
}

}  // namespace
