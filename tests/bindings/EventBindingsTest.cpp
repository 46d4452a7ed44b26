// Events, the event dispatcher and its listeners from Lua: the call tables of
// the bindings, and real dispatch to listeners of nodes in the running scene.
#include <gtest/gtest.h>

#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/event_dispatcher.h"
#include "bindings/auto/core/event_listeners.h"
#include "bindings/auto/core/events.h"
#include "bindings/auto/core/node.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// These are locals of the snippet's own chunk, so a snippet may name node and d freely, but
// neither is visible to a later run. A test that needs the same object in two runs has to put it
// in a global, and to retain it if it must outlast the first.
const char* kEventPrelude =
    "local node = cc.Node:create()\n"
    "local d = cc.EventDispatcher:new()\n";

class EventBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude is a parameter because its local d shadows any global d. A fixture that keeps
    // its dispatcher in a global has to pass something other than kEventPrelude.
    explicit EventBindingsTest(const char* prelude = kEventPrelude) : LuaCallTest(prelude) {}
};

// A listener whose engine gives no copy.
class NoCopyListener : public veng::EventListener {};

// Expected strings hold the returned values joined by a comma and a space. Counts in the error
// messages leave out the receiver: cc.Event.new called with just cc.Event reports 0 arguments. The
// trailing space and newline belong to the message.
TEST_F(EventBindingsTest, EventsAreBuiltAndRead) {
    // Setters answer the receiver, which rawequal checks and which lets calls be chained. Numbers
    // narrow on their way into the engine: button 2.7 reads back as 2, and a cursor at 0.1 comes
    // back as 0.10000000149012, the nearest single-precision value printed with 14 significant
    // digits. In the case with two cursor positions, the delta is 5 - 1 = 4 across and 7 - 2 = 5
    // down.
    expectTable({
        {"return cc.Event:new(6):getCurrentTarget(), cc.Event:new(6):getType(), tolua.type(cc.Event:new(6))",
         "nil, 6, cc.Event"},
        {"local e = cc.Event:new(6) local before = e:isStopped() "
         "return before, rawequal(e:stopPropagation(), e), e:isStopped()",
         "false, true, true"},
        {"return err(cc.Event.new, cc.Event)",
         "cc.Event:Event has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.Event.new, cc.Event, 'x')",
         "invalid arguments in function 'lua_veng_Event_constructor'"},
        {"return tolua.type(cc.EventFocus:new(nil, nil))", "cc.EventFocus"},
        {"return err(cc.EventFocus.new, cc.EventFocus, node, nil)",
         "invalid arguments in function 'lua_veng_EventFocus_constructor'"},
        {"return err(cc.EventFocus.new, cc.EventFocus, nil, node)",
         "invalid arguments in function 'lua_veng_EventFocus_constructor'"},
        {"return err(cc.EventFocus.new, cc.EventFocus, nil)",
         "cc.EventFocus:EventFocus has wrong number of arguments: 1, was expecting 2 \n"},
        {"return cc.EventCustom:new(42):getEventName(), cc.EventCustom:new(nil):getEventName() == ''",
         "42, true"},
        {"return tolua.type(cc.EventCustom:new('n')), cc.EventCustom:new('n'):getType()",
         "cc.EventCustom, 6"},
        {"return err(cc.EventCustom.new, cc.EventCustom, {})",
         "invalid arguments in function 'lua_veng_EventCustom_constructor'"},
        {"return tolua.type(cc.EventKeyboard:new(65, true)), cc.EventKeyboard:new(65, true):getType()",
         "cc.EventKeyboard, 1"},
        {"return err(cc.EventKeyboard.new, cc.EventKeyboard, 65, 1)",
         "invalid arguments in function 'lua_veng_EventKeyboard_constructor'"},
        {"return err(cc.EventKeyboard.new, cc.EventKeyboard, 65)",
         "cc.EventKeyboard:EventKeyboard has wrong number of arguments: 1, was expecting 2 \n"},
        {"local m = cc.EventMouse:new(4) m:setScrollData(1.5, -2) return m:getScrollX(), m:getScrollY()",
         "1.5, -2"},
        {"local m = cc.EventMouse:new(1) return rawequal(m:setMouseButton(2.7), m), m:getMouseButton(), "
         "m:getType()",
         "true, 2, 3"},
        {"local m = cc.EventMouse:new(3) m:setCursorPosition(0.1, 4) return m:getCursorX(), m:getCursorY()",
         "0.10000000149012, 4"},
        // The first position is the start; each later one makes the last the previous.
        {"local m = cc.EventMouse:new(3) m:setCursorPosition(1, 2) m:setCursorPosition(5, 7) "
         "local s, p, d = m:getStartLocationInView(), m:getPreviousLocationInView(), m:getDelta() "
         "return s.x, s.y, p.x, p.y, d.x, d.y",
         "1, 2, 1, 2, 4, 5"},
        {"return err(cc.EventMouse.setScrollData, cc.EventMouse:new(4), 1)",
         "cc.EventMouse:setScrollData has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(cc.EventTouch.new, cc.EventTouch, 1)",
         "cc.EventTouch:EventTouch has wrong number of arguments: 1, was expecting 0 \n"},
        {"local t = cc.EventTouch:new() return t:getEventCode(), t:setEventCode(2):getEventCode(), "
         "t:getType()",
         "0, 2, 0"},
        // Acceleration events only inherit, their class table too.
        {"return rawget(cc.EventAcceleration, 'new'), cc.EventAcceleration.new == cc.Event.new", "nil, true"},
    });
}

// For a boolean parameter nil is accepted and means false, while a number such as 1 is refused, as
// the table above shows for the same constructor.
TEST_F(EventBindingsTest, AKeyEventWithNilPressedIsAReleasedKey) {
    // The event goes into a global so that C++ can fetch it, and the retain keeps it alive once
    // the snippet has ended.
    ASSERT_EQ("", run("key = cc.EventKeyboard:new(65, nil) key:retain()"));
    auto* key = global<veng::EventKeyboard>("key");
    // An assertion that ends the test, because the lines below read through the pointer.
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(65, static_cast<int>(key->getKeyCode()));
    EXPECT_FALSE(key->isPressed());
    // Gives back the reference the snippet took with retain; key must not be used after this.
    key->release();
}

// The argument count is checked apart from the argument types, and each failure has its own
// message. Pausing with three arguments reports the count, while two arguments with a number in
// place of the flag reports invalid arguments. The count message names 1 as expected although a
// second, boolean argument is accepted too, as the resume and remove cases show.
TEST_F(EventBindingsTest, DispatcherCallsCheckCountsAndArguments) {
    expectTable({
        {"return err(d.addCustomEventListener, d, 'n')",
         "cc.EventDispatcher:addCustomEventListener has wrong number of arguments: 1, was expecting 2 \n"},
        // The callback is counted, never read: any value passes.
        {"local a, b, c = d:addCustomEventListener('n', 5), d:addCustomEventListener('n', nil), "
         "d:addCustomEventListener('n', function() error('never called') end) "
         "return tolua.type(a), tolua.type(b), tolua.type(c), "
         "rawequal(d:dispatchEvent(cc.EventCustom:new('n')), d)",
         "cc.EventListenerCustom, cc.EventListenerCustom, cc.EventListenerCustom, true"},
        {"return err(d.addCustomEventListener, d, {}, 1)",
         "invalid arguments in function 'lua_veng_EventDispatcher_addCustomEventListener'"},
        {"return err(d.pauseEventListenersForTarget, d, node, true, 1)",
         "cc.EventDispatcher:pauseEventListenersForTarget has wrong number of arguments: 3, was expecting 1 "
         "\n"},
        {"return err(d.pauseEventListenersForTarget, d, node, 1)",
         "invalid arguments in function 'lua_veng_EventDispatcher_pauseEventListenersForTarget'"},
        {"return rawequal(d:pauseEventListenersForTarget(node), d), "
         "rawequal(d:resumeEventListenersForTarget(node, true), d), "
         "rawequal(d:removeEventListenersForTarget(node, false), d)",
         "true, true, true"},
        {"return err(d.removeEventListenersForTarget, d)",
         "cc.EventDispatcher:removeEventListenersForTarget has wrong number of arguments: 0, was expecting 1 "
         "\n"},
        {"return err(d.dispatchEvent, d, node)",
         "invalid arguments in function 'lua_veng_EventDispatcher_dispatchEvent'"},
        {"return err(d.addEventListenerWithFixedPriority, d, node, 1)",
         "invalid arguments in function 'lua_veng_EventDispatcher_addEventListenerWithFixedPriority'"},
        {"return err(d.addEventListenerWithSceneGraphPriority, d, cc.EventListenerMouse:new(), "
         "cc.Event:new(1))",
         "invalid arguments in function 'lua_veng_EventDispatcher_addEventListenerWithSceneGraphPriority'"},
        {"local before = d:isEnabled() return before, d:setEnabled(false):isEnabled()", "true, false"},
        // nil reaches the engine as null, which ignores it.
        {"d:dispatchEvent(nil) d:removeEventListener(nil) d:setPriority(nil, 3) "
         "d:addEventListenerWithSceneGraphPriority(nil, nil) return 'ok'",
         "ok"},
        // A bare event of a kind with its own class reaches no listener.
        {"d:addCustomEventListener('', 1) d:dispatchEvent(cc.Event:new(6)) d:dispatchEvent(cc.Event:new(0)) "
         "d:dispatchEvent(cc.Event:new(1)) d:dispatchEvent(cc.EventTouch:new()) return 'ok'",
         "ok"},
    });
}

// Construction from Lua leaves a listener that can already be asked for its type and flags; init
// is a separate call that answers true. The kinds differ in its shape: acceleration wants exactly
// one argument, custom offers no init at all, and the others take none. A clone is a distinct
// object that carries settings over, here the swallow flag.
TEST_F(EventBindingsTest, ListenersAreMadeWithoutTheirKindUntilInit) {
    expectTable({
        {"return cc.EventListenerKeyboard:new():init(), tolua.type(cc.EventListenerKeyboard:new())",
         "true, cc.EventListenerKeyboard"},
        {"return cc.EventListenerMouse:new():init(), cc.EventListenerFocus:new():init(), "
         "cc.EventListenerTouchAllAtOnce:new():init(), cc.EventListenerTouchOneByOne:new():init()",
         "true, true, true, true"},
        {"return err(cc.EventListenerKeyboard.init, cc.EventListenerKeyboard:new(), 1)",
         "cc.EventListenerKeyboard:init has wrong number of arguments: 1, was expecting 0 \n"},
        // The acceleration callback is counted and passed empty.
        {"local l = cc.EventListenerAcceleration:new() return l:init(5), l:init({}), l:init(nil)",
         "true, true, true"},
        {"return err(cc.EventListenerAcceleration.init, cc.EventListenerAcceleration:new())",
         "cc.EventListenerAcceleration:init has wrong number of arguments: 0, was expecting 1 \n"},
        {"return tolua.type(cc.EventListenerCustom:new()), cc.EventListenerCustom.init",
         "cc.EventListenerCustom, nil"},
        {"return err(cc.EventListenerCustom.new, cc.EventListenerCustom, 'n')",
         "cc.EventListenerCustom:EventListenerCustom has wrong number of arguments: 1, was expecting 0 \n"},
        {"local l = cc.EventListenerTouchOneByOne:new() local before = l:isSwallowTouches() "
         "return before, l:setSwallowTouches(true):isSwallowTouches()",
         "false, true"},
        {"local l = cc.EventListenerMouse:new() local before = l:isEnabled() "
         "return before, l:setEnabled(false):isEnabled()",
         "true, false"},
        // checkAvailable and clone run the listener's own override.
        {"return cc.EventListenerKeyboard.create ~= nil, "
         "cc.EventListenerTouchOneByOne:new():checkAvailable(), "
         "cc.EventListenerTouchAllAtOnce:new():checkAvailable(), "
         "cc.EventListenerKeyboard:new():checkAvailable()",
         "true, false, false, true"},
        {"local l = cc.EventListenerTouchOneByOne:new() l:init() l:setSwallowTouches(true) local c = "
         "l:clone() "
         "return tolua.type(c), rawequal(c, l), c:isSwallowTouches()",
         "cc.EventListenerTouchOneByOne, false, true"},
        {"return tolua.type(d:addCustomEventListener('n', 1):clone())", "cc.EventListenerCustom"},
    });
}

// A null result from the engine's clone has to arrive in Lua as nil, not as an object wrapping a
// null pointer.
TEST_F(EventBindingsTest, CloneYieldsNilWhenTheEngineGivesNoCopy) {
    auto* listener = new NoCopyListener();
    // The class is local to this test and has no Lua type of its own, so Lua sees the listener as
    // its base, cc.EventListener.
    pushGlobal(static_cast<veng::EventListener*>(listener), "listener");
    // Hands the reference from new to the pool, so the test needs no release. The listener still
    // has to be alive for the snippet below, so the pool must not be drained before it.
    listener->autorelease();
    EXPECT_EQ("cc.EventListener, nil", run("return tolua.type(listener), listener:clone()"));
}

// Truncation is toward zero, not downward: 2.9 becomes 2 and -3.7 becomes -3, where rounding down
// would give -4.
TEST_F(EventBindingsTest, FixedPrioritiesAreTruncatedIntegers) {
    // The prelude makes a new dispatcher for every snippet, so this one is saved in the global
    // dispatcher and retained; the later snippets must use that name and not d.
    ASSERT_EQ("", run("keys = cc.EventListenerKeyboard:new() keys:init() "
                      "dispatcher = d d:retain() d:addEventListenerWithFixedPriority(keys, 2.9)"));
    auto* keys = global<veng::EventListener>("keys");
    auto* dispatcher = global<veng::EventDispatcher>("dispatcher");
    ASSERT_NE(nullptr, keys);
    EXPECT_EQ(2, keys->getFixedPriority());
    // The count starts at one, the keyboard listener, and the removals below are followed through
    // it.
    EXPECT_EQ(1u, dispatcher->listenerCount());
    EXPECT_EQ("", run("dispatcher:setPriority(keys, -3.7)"));
    EXPECT_EQ(-3, keys->getFixedPriority());

    // Removal by type, by name and all at once.
    EXPECT_EQ("", run("dispatcher:addCustomEventListener('a', 0) dispatcher:addCustomEventListener('b', 0) "
                      "dispatcher:removeEventListenersForType(3)"));
    // Three listeners were registered: the keyboard one and the custom ones a and b. Type 3 takes
    // the keyboard listener and leaves two. These are listener types, numbered apart from event
    // types: a keyboard event answers 1 and a mouse event 3.
    EXPECT_EQ(2u, dispatcher->listenerCount());
    EXPECT_EQ("", run("dispatcher:removeCustomEventListeners('a')"));
    // Removing by name takes a and leaves b, so the name has to match and not just the custom
    // kind.
    EXPECT_EQ(1u, dispatcher->listenerCount());
    // The release pairs with the retain in the first snippet and comes last, after the dispatcher
    // has been emptied.
    EXPECT_EQ("", run("dispatcher:removeAllEventListeners() dispatcher:release()"));
}

// Listeners with C++ callbacks on a node of the running scene, driven from Lua.
class EventDispatchTest : public EventBindingsTest {
protected:
    // Replaces kEventPrelude, whose local d would hide the global d that SetUp assigns and that
    // one test later points at another dispatcher.
    EventDispatchTest() : EventBindingsTest("") {}

    // The order matters: the base sets up the Lua state before anything is pushed to it, the scene
    // is running before the node joins it, and the listener is registered last, from Lua, once the
    // globals it needs exist.
    void SetUp() override {
        EventBindingsTest::SetUp();
        auto* director = veng::Director::getInstance();
        scene = veng::Scene::create();
        director->replaceScene(scene);
        // replaceScene does not switch at once; a turn of the main loop makes the new scene the
        // running one. Listeners on a node hear events only while that node is in the running
        // scene, so without this step the counts below would stay at 0.
        director->mainLoop();
        ASSERT_EQ(scene, director->getRunningScene());
        node = veng::Node::create();
        scene->addChild(node);
        // The callback writes to the fixture through this, so it may run only while the test
        // object lives. The current target is copied during the call, because it describes the
        // dispatch in progress.
        listener = veng::EventListenerCustom::create("tick", [this](veng::EventCustom* e) {
            ++calls;
            target = e->getCurrentTarget();
        });
        pushGlobal(scene, "scene");
        // The Lua global target is the C++ member node. The C++ member target is something else:
        // the node the last heard event reported.
        pushGlobal(node, "target");
        pushGlobal(static_cast<veng::EventListener*>(listener), "listener");
        // d is a global and tick looks it up when called, so a snippet that assigns d redirects
        // the ticks that follow. tick builds a new event each time, so no stop flag carries over
        // from one dispatch to the next.
        ASSERT_EQ("", run("d = cc.Director:getInstance():getEventDispatcher()\n"
                          "d:addEventListenerWithSceneGraphPriority(listener, target)\n"
                          "function tick() d:dispatchEvent(cc.EventCustom:new('tick')) end"));
    }

    // Runs the snippet and then one tick in the same chunk, and answers how many times the
    // listener was called meanwhile: 1 if it heard the event, 0 if not. The difference is taken
    // because calls is never reset during a test. Effects of the snippet last into later calls.
    int ticks(const char* code) {
        const int before = calls;
        EXPECT_EQ("", run(std::string(code) + " tick()")) << code;
        return calls - before;
    }

    // These pointers take no reference of their own, so a test that detaches the node has to
    // retain it first.
    veng::Scene* scene = nullptr;
    veng::Node* node = nullptr;
    veng::EventListenerCustom* listener = nullptr;
    // Keeps its value between calls, so it is meaningful only after a tick that was heard. It is
    // null when the listener sits at a fixed priority.
    veng::Node* target = nullptr;
    int calls = 0;
};

// Each pair silences the listener by one means and undoes it by the same means; the steps build on
// each other, so their order cannot be changed freely.
TEST_F(EventDispatchTest, PausingAndResumingATargetStopsAndRestartsItsListeners) {
    EXPECT_EQ(1, ticks(""));
    EXPECT_EQ(node, target);
    EXPECT_EQ(0, ticks("d:pauseEventListenersForTarget(target)"));
    EXPECT_EQ(1, ticks("d:resumeEventListenersForTarget(target)"));
    // Recursive pausing reaches the listeners of descendants.
    EXPECT_EQ(0, ticks("d:pauseEventListenersForTarget(scene, true)"));
    // Without the flag, resuming reaches the scene's own listeners but not the child's, which
    // stays paused from the recursive call. The recursive resume below is what brings the count
    // back to 1.
    EXPECT_EQ(0, ticks("d:resumeEventListenersForTarget(scene)"));
    EXPECT_EQ(1, ticks("d:resumeEventListenersForTarget(scene, true)"));
    EXPECT_EQ(0, ticks("d:setEnabled(false)"));
    // An event raised while the dispatcher is disabled is dropped, not queued: the count here is
    // 1, not 2.
    EXPECT_EQ(1, ticks("d:setEnabled(true)"));
    EXPECT_EQ(0, ticks("listener:setEnabled(false)"));
    EXPECT_EQ(1, ticks("listener:setEnabled(true)"));
}

TEST_F(EventDispatchTest, ADetachedNodeKeepsItsListenersUntilRemovedByTarget) {
    // The retain keeps the node alive while it is out of the scene and has to last across the
    // following snippets; the release in the last one pairs with it.
    EXPECT_EQ(0, ticks("target:retain() target:removeFromParent()"));
    // The listener was silenced by the detachment but stayed registered, so adding the node back
    // is enough for it to hear again.
    EXPECT_EQ(1, ticks("scene:addChild(target)"));
    EXPECT_EQ(0, ticks("d:removeEventListenersForTarget(target)"));
    // The same detaching and adding back no longer helps, because removal by target ended the
    // registration itself.
    EXPECT_EQ(0, ticks("target:removeFromParent() scene:addChild(target) target:release()"));
    EXPECT_FALSE(listener->isRegistered());
}

TEST_F(EventDispatchTest, ADispatcherMadeInLuaWorksOnItsOwnListeners) {
    // The listener leaves the director's dispatcher before it joins the new one. own is a global
    // with a retained reference because three later steps still depend on it.
    EXPECT_EQ("", run("d:removeEventListener(listener) own = cc.EventDispatcher:new() own:retain() "
                      "own:addEventListenerWithFixedPriority(listener, -1)"));
    // tick still goes to the director's dispatcher, where the listener is no longer registered.
    EXPECT_EQ(0, ticks(""));
    // Reassigning the global d sends tick to the new dispatcher, with the same listener and
    // callback.
    EXPECT_EQ(1, ticks("d = own"));
    EXPECT_EQ(nullptr, target);  // a fixed-priority listener has no node
    // Gives back the reference from retain; the pool still holds the dispatcher until the drain
    // that follows.
    EXPECT_EQ("", run("own:release()"));
    bindings_test::drainPool();  // the dispatcher goes, and its listeners with it
    EXPECT_FALSE(listener->isRegistered());
}

// Three listeners share one event name and run in order: negative fixed priorities, then listeners
// on nodes, then positive ones from low to high. Moving the stopper through that order shows which
// listeners are cut off.
TEST_F(EventDispatchTest, TheStopFlagEndsTheDispatch) {
    int later = 0;
    // The callback captures the local later by reference, so this listener has to be off the
    // director's dispatcher before the test returns.
    auto* second = veng::EventListenerCustom::create("tick", [&](veng::EventCustom*) { ++later; });
    veng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(second, 5);
    auto* stopper =
        veng::EventListenerCustom::create("tick", [](veng::EventCustom* e) { e->stopPropagation(); });
    pushGlobal(static_cast<veng::EventListener*>(stopper), "stopper");
    EXPECT_EQ(1, ticks(""));
    EXPECT_EQ(1, later);
    // At -5 the stopper runs ahead of both others, so the node's listener hears nothing and later
    // stays at 1.
    EXPECT_EQ(0, ticks("d:addEventListenerWithFixedPriority(stopper, -5)"));
    EXPECT_EQ(1, later);
    // At 10 the stopper runs after the node's listener and after second at 5, so both hear the
    // event and later goes from 1 to 2.
    EXPECT_EQ(1, ticks("d:setPriority(stopper, 10)"));
    EXPECT_EQ(2, later);
    EXPECT_EQ("", run("d:removeEventListener(stopper)"));
    // Done by hand because the director's dispatcher outlives this test, while the counter the
    // callback writes to does not.
    veng::Director::getInstance()->getEventDispatcher()->removeEventListener(second);
}

// Uses no fixture: it opens a Lua state itself and looks at the type records directly before
// exercising the same classes from Lua.
TEST(EventRegistrationTest, EveryClassIsRecordedUnderItsLuaBase) {
    lua_State* L = bindings_test::openState();
    // Pointers are stored because std::type_info cannot be copied; the objects typeid refers to
    // last for the whole program.
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::Event), "Event"},
        {&typeid(veng::EventAcceleration), "EventAcceleration"},
        {&typeid(veng::EventCustom), "EventCustom"},
        {&typeid(veng::EventFocus), "EventFocus"},
        {&typeid(veng::EventKeyboard), "EventKeyboard"},
        {&typeid(veng::EventMouse), "EventMouse"},
        {&typeid(veng::EventTouch), "EventTouch"},
        {&typeid(veng::EventDispatcher), "EventDispatcher"},
        {&typeid(veng::EventListener), "EventListener"},
        {&typeid(veng::EventListenerAcceleration), "EventListenerAcceleration"},
        {&typeid(veng::EventListenerCustom), "EventListenerCustom"},
        {&typeid(veng::EventListenerFocus), "EventListenerFocus"},
        {&typeid(veng::EventListenerKeyboard), "EventListenerKeyboard"},
        {&typeid(veng::EventListenerMouse), "EventListenerMouse"},
        {&typeid(veng::EventListenerTouchAllAtOnce), "EventListenerTouchAllAtOnce"},
        {&typeid(veng::EventListenerTouchOneByOne), "EventListenerTouchOneByOne"},
    };
    // The Lua name must be found both from the name RTTI gives, which differs between compilers,
    // and from the plain class name. For Event both lookups have to answer cc.Event.
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
    // Widgets live under ccui and not cc, so the prefix cannot be assumed when a name is built
    // from a class.
    EXPECT_STREQ("ccui.Widget", binding::LuaClass<veng::ui::Widget>::name);
    // Bases: every object answers its base's methods and cc.Ref's.
    auto* acceleration = new veng::EventAcceleration(veng::Acceleration{});
    // The event is made in C++ because cc.EventAcceleration has no constructor of its own: its new
    // is the one inherited from cc.Event and would not make this type.
    acceleration->autorelease();
    binding::push_result(L, acceleration);
    lua_setglobal(L, "acceleration");
    // The four results are: the events all answered the inherited calls and the acceleration event
    // kept its exact type; 7 listener classes passed, one for each name in the list; a new
    // dispatcher is enabled; and its reference count is 1. A listener that fails its check is left
    // out of the table, so it shows as a lower count.
    EXPECT_EQ(
        "true, 7, true, 1",
        bindings_test::run(
            L,
            "local events = {acceleration, cc.EventCustom:new('a'), cc.EventFocus:new(nil, nil), "
            "cc.EventKeyboard:new(1, true), cc.EventMouse:new(1), cc.EventTouch:new()}\n"
            "local ok = tolua.type(acceleration) == 'cc.EventAcceleration'\n"
            "for _, e in ipairs(events) do ok = ok and not e:isStopped() and e:getReferenceCount() >= 1 end\n"
            "local listeners = {}\n"
            "for _, n in ipairs({'EventListenerAcceleration', 'EventListenerCustom', 'EventListenerFocus', "
            "'EventListenerKeyboard', 'EventListenerMouse', 'EventListenerTouchAllAtOnce', "
            "'EventListenerTouchOneByOne'}) do\n"
            "  local l = cc[n]:new()\n"
            "  if tolua.type(l) == 'cc.' .. n and l:isEnabled() and l:getReferenceCount() == 1 then "
            "listeners[#listeners + 1] = l end\n"
            "end\n"
            "local d = cc.EventDispatcher:new()\n"
            "return ok, #listeners, d:isEnabled(), d:getReferenceCount()"));
    // Gives back the pooled references, the acceleration event's among them, so that they do not
    // linger into the next test.
    bindings_test::drainPool();
}

}  // namespace
