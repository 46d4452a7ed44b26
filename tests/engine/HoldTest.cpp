// A hold keeps an object from being freed while a call uses it, without
// being a reference; the engine methods that run what may let go of their
// own object hold themselves.
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/Follow.h"
#include "engine/base/Hold.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/support/FreshEngine.h"

using namespace veng;
using veng_test::EngineTest;
using veng_test::Watched;

using HoldTest = EngineTest;

// Each step of a case: 'h' takes a hold, 'e' ends the last one, 'r'
// releases, 'R' retains. After each step the object is freed or not ('1' or
// '0'); the count reads as if no hold were taken.
TEST_F(HoldTest, AHoldDefersTheLastReleaseToItsEndAndIsNoReference) {
    struct Case {
        const char* steps;
        const char* freedAfterEach;
        const char* countsAfterEach;  // '-' once freed
    };
    const Case cases[] = {
        {"her", "001", "11-"},
        {"hre", "001", "10-"},
        // The last of several holds frees it.
        {"hhree", "00001", "1100-"},
        {"hrhee", "00001", "1000-"},
        // A retain meanwhile keeps it, as any reference does.
        {"hrRer", "00001", "1011-"},
        // A release with no reference left changes nothing; it is freed once.
        {"hrre", "0001", "100-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        bool freed = false;
        auto* object = new Watched(freed);
        const unsigned int id = object->_ID;
        std::vector<Hold> holds;
        std::string freedAfterEach, countsAfterEach;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'h':
                    holds.emplace_back(object);
                    break;
                case 'e':
                    holds.pop_back();
                    break;
                case 'r':
                    object->release();
                    break;
                case 'R':
                    object->retain();
                    break;
            }
            freedAfterEach += freed ? '1' : '0';
            countsAfterEach += freed ? '-' : static_cast<char>('0' + object->getReferenceCount());
        }
        EXPECT_EQ(c.freedAfterEach, freedAfterEach);
        EXPECT_EQ(c.countsAfterEach, countsAfterEach);
        // The script engine hears of the death once, when it happens.
        EXPECT_EQ(1, engine.forgotten[id]);
    }
}

TEST_F(HoldTest, AHoldOfNothingOrMovedAwayHoldsNothing) {
    { const Hold none(nullptr); }
    bool freed = false;
    auto* object = new Watched(freed);
    Hold first(object);
    Hold second(std::move(first));
    Hold third;
    third = std::move(second);
    object->release();
    EXPECT_FALSE(freed);
    { const Hold ended(std::move(third)); }
    EXPECT_TRUE(freed);
}

// A node that only its own action holds (an action targeted at it, a
// Follow of it) goes when its actions go: the method that lets them go
// still works on the node after.
TEST_F(HoldTest, NodeMethodsThatDropItsActionsHoldTheNode) {
    using MakeAction = std::function<Action*(Node*)>;
    using Call = std::function<void(Node*, ActionManager*)>;
    const std::pair<const char*, MakeAction> actions[] = {
        {"targeted", [](Node* n) { return TargetedAction::create(n, DelayTime::create(5)); }},
        {"follow", [](Node* n) { return Follow::create(n); }},
    };
    const std::pair<const char*, Call> calls[] = {
        {"setActionManager", [](Node* n, ActionManager* m) { n->setActionManager(m); }},
        {"cleanup", [](Node* n, ActionManager*) { n->cleanup(); }},
    };
    for (const auto& action : actions) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(action.first) + " / " + call.first);
            auto* manager = new ActionManager();
            Node* node = Node::create();
            node->runAction(action.second(node));
            test_support::drainPool();
            ASSERT_EQ(1u, node->getReferenceCount());
            const unsigned int id = node->_ID;
            call.second(node, manager);
            EXPECT_EQ(1, engine.forgotten[id]);
            EXPECT_EQ(0, Director::getInstance()->getActionManager()->getNumberOfRunningActions());
            manager->release();
        }
    }
}

// A composite whose part lets go of the composite, or gives it other
// parts, runs on through the rest of its step on what it held.
TEST_F(HoldTest, CompositesLiveThroughTheStepOfTheirParts) {
    using Make = std::function<ActionInterval*(FiniteTimeAction * part)>;
    struct Case {
        const char* name;
        Make make;
        // What the part does to the composite.
        std::function<void(ActionInterval*)> act;
        bool freed;
    };
    const auto release = [](ActionInterval* composite) { composite->release(); };
    const auto sequence = [](FiniteTimeAction* part) {
        return Sequence::createWithTwoActions(part, DelayTime::create(1));
    };
    const auto spawn = [](FiniteTimeAction* part) {
        return Spawn::createWithTwoActions(part, DelayTime::create(1));
    };
    const Case cases[] = {
        {"sequence released", sequence, release, true},
        {"spawn released", spawn, release, true},
        {"repeat released", [&](FiniteTimeAction* part) { return Repeat::create(sequence(part), 2); },
         release, true},
        {"repeat forever released",
         [&](FiniteTimeAction* part) { return RepeatForever::create(sequence(part)); }, release, true},
        {"sequence given other parts", sequence,
         [](ActionInterval* composite) {
             static_cast<Sequence*>(composite)->initWithTwoActions(DelayTime::create(1),
                                                                   DelayTime::create(1));
         },
         false},
        {"spawn given other parts", spawn,
         [](ActionInterval* composite) {
             static_cast<Spawn*>(composite)->initWithTwoActions(DelayTime::create(1), DelayTime::create(1));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* target = Node::create();
        target->retain();
        ActionInterval* composite = nullptr;
        composite = c.make(CallFunc::create([&] { c.act(composite); }));
        composite->retain();
        test_support::drainPool();
        ASSERT_EQ(1u, composite->getReferenceCount());
        const unsigned int id = composite->_ID;
        composite->startWithTarget(target);
        composite->step(0);
        EXPECT_EQ(c.freed ? 1 : 0, engine.forgotten[id]);
        if (!c.freed) composite->release();
        target->release();
    }
}

// A view whose touch listener lets the director drop it (the director held
// it alone) reports the rest of the press, the mouse event, before it goes.
TEST_F(HoldTest, AViewLetGoByATouchListenerFinishesThePress) {
    Director* director = Director::getInstance();
    GLViewImpl* view = GLViewImpl::createWithRect("held", Rect(0, 0, 100, 100), 1.0f);
    ASSERT_NE(nullptr, view);
    director->setOpenGLView(view);
    test_support::drainPool();
    ASSERT_EQ(1u, view->getReferenceCount());
    const unsigned int id = view->_ID;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [director](Touch*, Event*) {
        director->setOpenGLView(nullptr);
        return true;
    };
    int mouseDowns = 0;
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](EventMouse*) { ++mouseDowns; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(mouse, 2);
    view->handleMouseButton(EventMouse::BUTTON_LEFT, true, 10, 10);
    EXPECT_EQ(1, mouseDowns);
    EXPECT_EQ(1, engine.forgotten[id]);
}
