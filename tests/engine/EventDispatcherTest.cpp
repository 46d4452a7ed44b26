#include "EngineTestSupport.h"
#include "tests/support/HeadlessStage.h"

using namespace veng;
using veng_test::EngineTest;

namespace {

// A running scene on the headless stage, whose frame equals its design size.
class EventDispatcherTest : public EngineTest, protected test_support::HeadlessStage {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(openStage("events"));
        dispatcher = director->getEventDispatcher();
    }

    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }

    EventDispatcher* dispatcher = nullptr;
};

TEST_F(EventDispatcherTest, MousePressMoveReleaseReachTouchAndMouseListeners) {
    std::vector<std::string> seen;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back("began " + std::to_string(int(t->getLocation().x)) + "," +
                       std::to_string(int(t->getLocation().y)));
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
    view->handleMouseMove(120, 40);
    view->handleMouseButton(EventMouse::BUTTON_LEFT, false, 120, 40);
    view->handleMouseScroll(0, -2);
    EXPECT_TRUE(view->getAllTouches().empty());

    EXPECT_EQ(seen,
              std::vector<std::string>({"began 100,500", "down 0", "moved 120", "ended", "up", "scroll -2"}));
}

TEST_F(EventDispatcherTest, TopmostNodeFirstAndSwallowingStopsTheRest) {
    std::vector<std::string> seen;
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
    dispatcher->addEventListenerWithSceneGraphPriority(make("below", false), below);
    dispatcher->addEventListenerWithSceneGraphPriority(make("above", false), above);
    dispatcher->addEventListenerWithFixedPriority(make("first", false), -1);
    director->mainLoop();  // a frame records drawing order

    view->handleMouseButton(0, true, 1, 1);
    view->handleMouseButton(0, false, 1, 1);
    EXPECT_EQ(seen, std::vector<std::string>({"first", "above", "below"}));

    seen.clear();
    dispatcher->addEventListenerWithFixedPriority(make("swallower", true), -2);
    view->handleMouseButton(0, true, 1, 1);
    view->handleMouseButton(0, false, 1, 1);
    EXPECT_EQ(seen, std::vector<std::string>({"swallower"}));
}

TEST_F(EventDispatcherTest, ListenerMayRemoveItselfAndOthersWhileCalled) {
    int calls = 0;
    auto* second = EventListenerCustom::create("ping", [&](EventCustom*) { ++calls; });
    EventListenerCustom* first = nullptr;
    first = dispatcher->addCustomEventListener("ping", [&](EventCustom*) {
        ++calls;
        dispatcher->removeEventListener(first);
        dispatcher->removeEventListener(second);
    });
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
    node->retain();
    node->removeFromParent();  // cleans up, but the listener stays registered
    view->handleKey(65, true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    scene->addChild(node);
    view->handleKey(65, true);
    EXPECT_EQ(calls, 2);
    node->removeFromParent();
    node->release();
    PoolManager::getInstance()->getCurrentPool()->clear();  // destroyed: its listeners go with it
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, ADestroyedNodeLeavesEveryDispatcher) {
    auto* own = new EventDispatcher();
    Node* node = Node::create();
    node->retain();
    own->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), node);
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerKeyboard::create(), node);
    node->release();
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
    EXPECT_EQ(3u, dispatcher->listenerCount());
    view->handleKey(65, true);
    EXPECT_EQ("<kept>", seen);
    nodes[99]->removeFromParent();
    nodes[99]->release();  // the pool let go of it already: it dies here
    EXPECT_EQ(2u, dispatcher->listenerCount());
    outlives->release();
}

TEST_F(EventDispatcherTest, BadInputIsIgnored) {
    dispatcher->dispatchEvent(nullptr);
    dispatcher->addEventListenerWithSceneGraphPriority(nullptr, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(EventListenerMouse::create(), nullptr);
    dispatcher->addEventListenerWithFixedPriority(EventListenerMouse::create(), 0);  // reserved
    dispatcher->removeEventListener(nullptr);
    dispatcher->removeEventListenersForTarget(nullptr);
    EXPECT_EQ(dispatcher->listenerCount(), 0u);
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
    l->onTouchBegan = [node, &seen](Touch*, Event*) {
        seen.push_back("began");
        node->removeFromParent();
        return true;
    };
    l->onTouchMoved = [&seen](Touch*, Event*) { seen.push_back("moved"); };
    l->onTouchEnded = [&seen](Touch*, Event*) { seen.push_back("ended"); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    const size_t listeners = dispatcher->listenerCount();
    view->handleMouseButton(0, true, 5, 5);
    view->handleMouseMove(6, 6);
    view->handleMouseButton(0, false, 6, 6);
    // The rest of the touch never reaches the node that left the scene.
    EXPECT_EQ(std::vector<std::string>{"began"}, seen);
    EXPECT_EQ(0u, scene->getChildrenCount());
    // The frame's drain ends the node, and its listener goes with it.
    director->mainLoop();
    EXPECT_EQ(listeners - 1, dispatcher->listenerCount());
    EXPECT_EQ(std::vector<std::string>{"began"}, seen);
}

TEST_F(EventDispatcherTest, FocusAndAccelerationEventsReachTheirListeners) {
    std::vector<std::string> seen;
    auto* focus = EventListenerFocus::create();
    focus->onFocusChanged = [&](ui::Widget* lose, ui::Widget* get) {
        seen.push_back(std::string("focus ") + (lose ? "w" : "-") + (get ? "w" : "-"));
    };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* acc, Event*) {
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
    Event bare(Event::Type::KEYBOARD);
    dispatcher->dispatchEvent(&bare);
    dispatcher->dispatchCustomEvent(EventListenerKeyboard::LISTENER_ID);
    Event bareCustom(Event::Type::CUSTOM);
    dispatcher->dispatchEvent(&bareCustom);
    EXPECT_EQ(0, keys);
    EventKeyboard key(65, true);
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(1, keys);

    // A listener made without init has no kind: registered, never called.
    auto* unset = new EventListenerKeyboard();
    unset->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { keys += 10; };
    dispatcher->addEventListenerWithFixedPriority(unset, 2);
    dispatcher->dispatchEvent(&key);
    EXPECT_EQ(2, keys);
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
        if (!kept) {
            kept = touch;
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
    EventTouch endAgain;
    endAgain.setEventCode(EventTouch::EventCode::ENDED);
    endAgain.setTouches({kept});
    dispatcher->dispatchEvent(&endAgain);
    EXPECT_EQ(1, ended);
    kept->release();
}

}  // namespace
