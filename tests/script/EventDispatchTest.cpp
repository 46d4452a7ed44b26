// Event delivery from the engine to Lua handlers: the ten script event
// kinds, ticks, named events, notifications, handler events and handler
// events with results. Every handler records exactly what it received.
#include <cmath>
#include <string>
#include <vector>

#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/base/Event.h"
#include "engine/base/Touch.h"
#include "engine/deprecated/NotificationCenter.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/script/ScriptTestSupport.h"
#include "script/HandlerKinds.h"
#include "engine/2d/Layer.h"
#include "engine/extension/TableView.h"
#include "engine/base/EventListener.h"
#include "engine/studio/armature/Armature.h"

namespace script_test {
namespace {

// Engine classes no module records: they reach Lua under the declared class.
class PlainEvent : public veng::Event {
public:
    // The type is fixed to CUSTOM, so a test can build an event on its own stack without a name or
    // key. Deliveries are expected to show it to Lua as cc.Event.
    PlainEvent() : veng::Event(veng::Event::Type::CUSTOM) {}
};
class PlainTouch : public veng::Touch {};

// Declares a Lua class for the tests when no registration has made it yet.
void ensureLuaClass(lua_State* L, const char* module, const char* name, const char* luaName,
                    const char* base) {
    // This pushes the metatable registered under luaName, or nil when the class has not been
    // declared. The pop below balances the stack on both paths, before the early return.
    luaL_getmetatable(L, luaName);
    bool exists = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (exists) return;
    tolua_open(L);
    tolua_usertype(L, luaName);
    // A null module name stands for the global table, and the named module is opened inside it, so
    // the class can be reached as, for example, cc.TableView. Each tolua_beginmodule pushes a
    // table that its tolua_endmodule pops, hence the two closing calls.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, module, 0);
    tolua_beginmodule(L, module);
    // Here name is the field in the module table, while luaName is the type name that tolua.type
    // reports. The null collector means Lua never deletes the C++ object behind a userdata of this
    // class.
    tolua_cclass(L, name, luaName, base, nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

class EventDispatchTest : public LuaHostTest {
protected:
    // The base set-up has to run first because everything after it uses L. The classes come before
    // any delivery, so that objects pushed under those names have a metatable to take.
    void SetUp() override {
        LuaHostTest::SetUp();
        ensureLuaClass(L, "cc", "TableView", "cc.TableView", "cc.Node");
        ensureLuaClass(L, "cc", "TableViewCell", "cc.TableViewCell", "cc.Node");
        ensureLuaClass(L, "ccs", "Armature", "ccs.Armature", "cc.Node");
        ensureLuaClass(L, "ccs", "Bone", "ccs.Bone", "cc.Node");
        // The recorder keeps the latest arguments in got, with n taken from select('#') so that
        // nils count too. It puts their class or Lua type names in types and adds one entry to
        // calls for each call. It returns the global ret, so a test chooses the handler's result
        // by setting ret. A function made by tagged(k) also stores k, which tells apart several
        // handlers of one object.
        ASSERT_EQ(run("ret = nil calls = {} "
                      "function record(...) "
                      "  got = {n = select('#', ...), ...} types = {} "
                      "  for i = 1, got.n do local v = got[i] "
                      "    types[i] = type(v) == 'userdata' and tolua.type(v) or type(v) end "
                      "  calls[#calls + 1] = got return ret end "
                      "function raising() error('handler failed') end "
                      "function tagged(k) return function(...) calls[#calls + 1] = {k = k, ...} end end"),
                  "");
        registry = ScriptHandlerMgr::ofEngine();
    }
    void TearDown() override {
        // The locals of the test body are already destroyed at this point, so these addresses
        // serve only as lookup keys. An owner that listened to several kinds appears several
        // times, and dropping it again finds no entry. The drop must come before the base
        // tear-down, while the Lua state is still there.
        for (const void* owner : owners) registry->dropAllHandlers(owner);
        LuaHostTest::TearDown();
    }

    // Gives `owner` the recording function under `kind`.
    void listen(const void* owner, int kind, const char* function = "record") {
        // The adopted handler takes over the id that storeGlobalFunction returned, so callers of
        // listen do not release it. Ids that are never filed, such as those for ticks, must be
        // released by the test itself.
        registry->setHandler(owner, LuaHandler::adopt(L, storeGlobalFunction(function)), kind);
        owners.push_back(owner);
    }
    // Clearing got makes a check after a missed delivery fail on a nil index instead of passing on
    // old values. The global ret is left alone, so a chosen result lasts over several resets.
    void resetCalls() { ASSERT_EQ(run("got = nil types = nil calls = {}"), ""); }
    int callCount() {
        lua_getglobal(L, "calls");
        int count = static_cast<int>(lua_objlen(L, -1));
        lua_pop(L, 1);
        return count;
    }
    // The delivery's result, with the stack checked empty after it.
    int deliver(int result) {
        // The argument has already been evaluated here, so the check sees the stack as the
        // delivery left it. It suits outermost deliveries only: a test with slots of its own on
        // the stack must call the engine directly.
        EXPECT_EQ(lua_gettop(L), 0) << "the stack is not empty after a delivery";
        return result;
    }
    int dispatch(int kind, void* data) {
        // The record lives only for this call. That is enough because the handler has run by the
        // time the dispatch returns, and the tests read got straight afterwards.
        veng::ScriptEventRecord record{kind, data};
        return deliver(engine->dispatchScriptEvent(&record));
    }
    int dispatchHandler(int kind, void* owner, void* args) {
        // The owner selects the handler, and args must point to the structure that belongs to the
        // kind, since the void pointer carries no type of its own.
        veng::HandlerEventData data{owner, args};
        return deliver(engine->dispatchHandlerEvent(kind, &data));
    }
    // Finds the view point that a delivery will turn back into the given GL point. Converting view
    // (0, 0) gives the GL height of the top edge. With a top edge at 320, GL (10, 20) becomes view
    // (10, 300), and converting that gives (10, 20) again.
    veng::Vec2 viewPointFor(float glX, float glY) {
        veng::Vec2 origin = veng::Director::getInstance()->convertToGL(veng::Vec2(0, 0));
        return veng::Vec2(glX, origin.y - glY);
    }

    ScriptHandlerMgr* registry = nullptr;
    // Holds each owner given to listen, and the one a test adds by hand after filing handlers
    // directly. TearDown relies on it to drop them.
    std::vector<const void*> owners;
};

TEST_F(EventDispatchTest, NodeEventsPassTheActionText) {
    veng::Node* node = veng::Node::create();
    listen(node, veng::HANDLER_NODE);
    // A null text means that no call is expected. The values 5 and -1 lie just outside the valid
    // range 0 to 4, one on each side.
    const std::pair<int, const char*> cases[] = {
        {0, "enter"}, {1, "exit"},   {2, "enterTransitionFinish"}, {3, "exitTransitionStart"}, {4, "cleanup"},
        {5, nullptr}, {-1, nullptr},
    };
    for (const auto& c : cases) {
        resetCalls();
        int action = c.first;
        veng::ObjectEventData data{node, &action};
        dispatch(veng::SCRIPT_EVENT_NODE, &data);
        if (c.second) {
            // The expected text is passed over as a global, so one snippet serves every row. The
            // push and the set cancel out and leave the stack empty.
            lua_pushstring(L, c.second);
            lua_setglobal(L, "expected");
            EXPECT_EQ(run("assert(got.n == 1 and got[1] == expected)"), "") << c.first;
        } else {
            EXPECT_EQ(callCount(), 0) << c.first;
        }
    }
    // A missing action pointer is a different case from an unknown action value, because it has to
    // be noticed before it is read. The last loop turn recorded nothing, so the count of 0 still
    // holds without another reset.
    veng::ObjectEventData noAction{node, nullptr};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_NODE, &noAction), 0);
    EXPECT_EQ(callCount(), 0);
}

// Delivers a node event, a scroll and a tick to the node in upvalue 1 (the
// tick's function id in upvalue 2), runs a string and calls a global, all
// while this C function runs, as a binding's engine call may; then returns
// its own slots and the count it found.
int deliverWhileRunning(lua_State* L) {
    auto* node = static_cast<veng::Node*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int tick = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    LuaEngine* engine = LuaEngine::instance();
    // Taken before anything is pushed, so this is the argument count: 3 for the call ('self', 42,
    // true).
    const int found = lua_gettop(L);
    int action = veng::NODE_ON_ENTER;
    veng::ObjectEventData enter{node, &action};
    veng::ScriptEventRecord record{veng::SCRIPT_EVENT_NODE, &enter};
    // Four of the five engine calls in this function reach the recorder: the node event, the
    // scroll, the tick and the global call. The string only sets ran. That is why the Lua side
    // expects exactly four entries in calls.
    engine->dispatchScriptEvent(&record);
    veng::HandlerEventData scroll{node, node};
    engine->dispatchHandlerEvent(veng::HANDLER_SCROLL, &scroll);
    engine->deliverTick(tick, 0.5f, nullptr);
    engine->runString("ran = true");
    engine->callGlobal("record");
    lua_pushinteger(L, found);
    // Returning the current height hands the whole stack back to Lua: three arguments and the
    // count make four results. If a delivery popped one slot too many or left one behind, the
    // values would shift and the Lua assertion would show it.
    return lua_gettop(L);
}

// A delivery consumes what it pushed and nothing below: a C function during
// which events reach Lua keeps its own slots (self and its arguments).
TEST_F(EventDispatchTest, DeliveriesInsideACFunctionKeepItsSlots) {
    veng::Node* node = veng::Node::create();
    listen(node, veng::HANDLER_NODE);
    listen(node, veng::HANDLER_SCROLL);
    // The tick function is filed under no owner, so TearDown does not know of it and the test
    // releases the id at its end.
    const int tick = storeGlobalFunction("record");
    lua_pushlightuserdata(L, node);
    lua_pushinteger(L, tick);
    // The closure takes the two values just pushed as upvalues 1 and 2 and pops them. This way the
    // node and the tick id stay out of the argument slots that the test is watching.
    lua_pushcclosure(L, deliverWhileRunning, 2);
    lua_setglobal(L, "deliverWhileRunning");
    EXPECT_EQ(run("local a, b, c, found = deliverWhileRunning('self', 42, true)\n"
                  "assert(a == 'self' and b == 42 and c == true and found == 3, "
                  "  tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c) .. ' ' .. tostring(found))\n"
                  "assert(#calls == 4 and ran, #calls)"),
              "");
    EXPECT_EQ(lua_gettop(L), 0);
    stack->releaseHandler(tick);
}

TEST_F(EventDispatchTest, MenuTapsCallFuncsAndTicks) {
    veng::MenuItem* item = veng::MenuItem::create();
    // The tag is the first argument the handler receives and the item the second, so a value other
    // than the default shows that it was really read.
    item->setTag(12);
    listen(item, veng::HANDLER_MENU_TAP);
    veng::ObjectEventData tap{item, nullptr};
    dispatch(veng::SCRIPT_EVENT_MENU_TAP, &tap);
    EXPECT_EQ(run("assert(got.n == 2 and got[1] == 12 and types[2] == 'cc.MenuItem')"), "");

    TestObject action;
    veng::Node* target = veng::Node::create();
    // The handler is filed under the action, but Lua receives the target. Without a target the
    // handler still runs, with no arguments. There is no reset between the two deliveries, which
    // is why calls holds 2 at the end.
    listen(&action, veng::HANDLER_CALL_FUNC);
    resetCalls();
    veng::ObjectEventData withTarget{&action, target};
    dispatch(veng::SCRIPT_EVENT_CALL_FUNC, &withTarget);
    EXPECT_EQ(run("assert(got.n == 1 and types[1] == 'cc.Node')"), "");
    veng::ObjectEventData withoutTarget{&action, nullptr};
    dispatch(veng::SCRIPT_EVENT_CALL_FUNC, &withoutTarget);
    EXPECT_EQ(run("assert(got.n == 0 and #calls == 2)"), "");

    // With ret set to 3, both routes for a tick must pass the handler's result on. The value 0.25
    // is exact as a float, so the first check can compare it directly.
    ASSERT_EQ(run("ret = 3"), "");
    int tick = storeGlobalFunction("record");
    veng::TickEventData tickData{tick, 0.25f, nullptr};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_SCHEDULE, &tickData), 3);
    EXPECT_EQ(run("assert(got.n == 1 and got[1] == 0.25)"), "");
    EXPECT_EQ(deliver(engine->deliverTick(tick, 0.1f, nullptr)), 3);
    // The interval is a float: 0.1f widened to a double is about 0.1000000015, roughly 1.5e-9 away
    // from Lua's 0.1. It must therefore differ from 0.1 and yet lie within 1e-8, which shows that
    // it arrives unrounded.
    EXPECT_EQ(run("assert(got[1] ~= 0.1 and math.abs(got[1] - 0.1) < 1e-8)"), "");
    resetCalls();
    // An id of 0 stands for no function. The global ret is still 3, so an answer of 0 also shows
    // that the recorder did not run.
    veng::TickEventData noFunction{0, 0.5f, nullptr};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_SCHEDULE, &noFunction), 0);
    EXPECT_EQ(deliver(engine->deliverTick(0, 0.5f, nullptr)), 0);
    EXPECT_EQ(callCount(), 0);
    stack->releaseHandler(tick);
}

TEST_F(EventDispatchTest, TouchesReachLuaInGlCoordinates) {
    veng::Node* layer = veng::Node::create();
    listen(layer, veng::HANDLER_LAYER_TOUCHES);
    PlainTouch touch;
    veng::Vec2 at = viewPointFor(10, 20);
    // Touches store view coordinates, so the point is converted beforehand and the checks can use
    // the plain GL numbers 10 and 20.
    touch.setTouchInfo(0, at.x, at.y);
    // Action 4 is the first value past the four known ones and must reach no handler.
    const std::pair<int, const char*> actions[] = {
        {0, "began"}, {1, "moved"}, {2, "ended"}, {3, "cancelled"}, {4, nullptr}};
    for (const auto& c : actions) {
        resetCalls();
        veng::TouchEventData data{c.first, layer, &touch, nullptr};
        dispatch(veng::SCRIPT_EVENT_TOUCH, &data);
        if (c.second) {
            lua_pushstring(L, c.second);
            lua_setglobal(L, "expected");
            EXPECT_EQ(run("assert(got.n == 3 and got[1] == expected and got[2] == 10 and got[3] == 20)"), "")
                << c.second;
        } else {
            EXPECT_EQ(callCount(), 0);
        }
    }

    PlainTouch second;
    veng::Vec2 at2 = viewPointFor(30, 40);
    second.setTouchInfo(1, at2.x, at2.y);
    std::vector<veng::Touch*> both = {&touch, &second};
    resetCalls();
    veng::MultiTouchEventData multi{2, layer, &both, nullptr};
    dispatch(veng::SCRIPT_EVENT_TOUCHES, &multi);
    // The touches arrive as one flat table with x, y and id for each touch in turn. Two touches
    // give six entries, and the second one fills 4 to 6 with 30, 40 and 1.
    EXPECT_EQ(run("assert(got.n == 2 and got[1] == 'ended') local t = got[2] "
                  "assert(#t == 6 and t[1] == 10 and t[2] == 20 and t[3] == 0 "
                  "and t[4] == 30 and t[5] == 40 and t[6] == 1)"),
              "");
    std::vector<veng::Touch*> none;
    resetCalls();
    veng::MultiTouchEventData empty{0, layer, &none, nullptr};
    veng::MultiTouchEventData missing{0, layer, nullptr, nullptr};
    // The unknown action comes with a good touch list, while the two records above have a good
    // action and no touches. Each record therefore has a single reason to be refused, and one
    // count after the three covers them all.
    veng::MultiTouchEventData badAction{7, layer, &both, nullptr};
    dispatch(veng::SCRIPT_EVENT_TOUCHES, &empty);
    dispatch(veng::SCRIPT_EVENT_TOUCHES, &missing);
    dispatch(veng::SCRIPT_EVENT_TOUCHES, &badAction);
    EXPECT_EQ(callCount(), 0);
}

TEST_F(EventDispatchTest, KeypadAccelerometerAndControlEvents) {
    veng::Node* layer = veng::Node::create();
    listen(layer, veng::HANDLER_LAYER_KEYPAD);
    // The back key is Escape (6); Backspace (7) is no back key.
    const std::pair<int, const char*> keys[] = {
        {6, "backClicked"}, {18, "menuClicked"}, {7, nullptr}, {8, nullptr}};
    for (const auto& c : keys) {
        resetCalls();
        veng::KeyEventData data{c.first, layer};
        dispatch(veng::SCRIPT_EVENT_KEYPAD, &data);
        if (c.second) {
            lua_pushstring(L, c.second);
            lua_setglobal(L, "expected");
            EXPECT_EQ(run("assert(got.n == 1 and got[1] == expected)"), "");
        } else {
            EXPECT_EQ(callCount(), 0);
        }
    }

    listen(layer, veng::HANDLER_LAYER_ACCELEROMETER);
    // This event narrows each value to a float. 0.1 becomes 0.1f, -2.5 is exact, and 1e300 is too
    // large and turns into infinity. Floats near 1e10 are 1024 apart, so 1e10 + 1 falls back to
    // 1e10.
    veng::Acceleration acceleration{0.1, -2.5, 1e300, 1e10 + 1};
    veng::ObjectEventData accel{layer, &acceleration};
    dispatch(veng::SCRIPT_EVENT_ACCELEROMETER, &accel);
    lua_getglobal(L, "got");
    lua_rawgeti(L, -1, 1);
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(0.1f));
    // The table index sinks by one with each read, from -1 to -4, because the values read before
    // stay above it. The lua_settop below clears them all, since later deliveries expect an empty
    // stack.
    lua_rawgeti(L, -2, 2);
    EXPECT_EQ(lua_tonumber(L, -1), -2.5);
    lua_rawgeti(L, -3, 3);
    EXPECT_TRUE(std::isinf(lua_tonumber(L, -1)));
    lua_rawgeti(L, -4, 4);
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(1e10f));
    lua_settop(L, 0);

    // The mask walk: bits 0 to 8 in order, each with its own kind; bit 9 is
    // outside the mask.
    TestObject control;
    for (int bit = 0; bit < 9; ++bit) {
        lua_getglobal(L, "tagged");
        lua_pushinteger(L, veng::HANDLER_CONTROL_FIRST + bit);
        lua_call(L, 1, 1);
        // Storing takes a reference to the closure but leaves the value on the stack, hence the
        // pop that follows. Each closure carries its own kind as k, so the order of the calls can
        // be read back from calls.
        registry->setHandler(&control, LuaHandler::store(L, -1), veng::HANDLER_CONTROL_FIRST + bit);
        lua_pop(L, 1);
    }
    // These handlers were filed without listen, so the owner is noted here once for all nine
    // kinds.
    owners.push_back(&control);
    struct Case {
        int mask;
        const char* expectedKinds;
    };
    // The first control kind is 7 and bit n belongs to kind 7 + n. Mask 5 has bits 0 and 2 set and
    // gives 7 and 9. Mask 0x100 has only bit 8 and gives 15. Mask 0x200 has only bit 9 and gives
    // nothing.
    const Case masks[] = {{5, "7,9"}, {0x1FF, "7,8,9,10,11,12,13,14,15"}, {0x200, ""}, {0x100, "15"}};
    for (const Case& c : masks) {
        resetCalls();
        int mask = c.mask;
        veng::ObjectEventData data{&control, &mask};
        dispatch(veng::SCRIPT_EVENT_CONTROL, &data);
        lua_pushstring(L, c.expectedKinds);
        lua_setglobal(L, "expected");
        lua_pushinteger(L, mask);
        lua_setglobal(L, "mask");
        // Each handler gets the whole mask as its second argument, not just the bit that selected
        // it. When no handler runs, the joined list is empty and is compared with the empty text.
        EXPECT_EQ(run("local kinds = {} for i, c in ipairs(calls) do kinds[i] = c.k "
                      "assert(#c == 2 and tolua.type(c[1]) == 'cc.Ref' and c[2] == mask) end "
                      "assert(table.concat(kinds, ',') == expected, table.concat(kinds, ','))"),
                  "")
            << c.mask;
    }
}

TEST_F(EventDispatchTest, NamedEventsAndNotifications) {
    int id = storeGlobalFunction("record");
    veng::Node* source = veng::Node::create();
    TestObject plain;
    struct Case {
        veng::Ref* source;
        const char* luaClass;
        const char* check;
    };
    // The last row names cc.Ref in the record but expects cc.Node, so the class known for the
    // object wins over the one declared with the event. A null source leaves the name as the only
    // argument.
    const Case cases[] = {
        {nullptr, "", "assert(got.n == 1 and got[1] == 'opened')"},
        {&plain, "", "assert(got.n == 2 and got[1] == 'opened' and types[2] == 'cc.Ref')"},
        {source, "cc.Ref", "assert(got.n == 2 and types[2] == 'cc.Node')"},
    };
    for (const Case& c : cases) {
        resetCalls();
        veng::NamedEventData data{id, "opened", c.source, {}};
        // The braces above fill the class name field with zeros. Copying at most one character
        // less than its size keeps the last zero, so the text is always terminated.
        std::strncpy(data.luaClassName, c.luaClass, sizeof data.luaClassName - 1);
        dispatch(veng::SCRIPT_EVENT_NAMED, &data);
        EXPECT_EQ(run(c.check), "") << c.check;
    }
    // A name filling its whole field is read no further than the field.
    resetCalls();
    veng::NamedEventData full{id, {}, nullptr, {}};
    // This leaves no terminating zero in the name, so the length of 64 seen by Lua can only come
    // from the size of the field.
    std::memset(full.name, 'n', sizeof full.name);
    dispatch(veng::SCRIPT_EVENT_NAMED, &full);
    EXPECT_EQ(run("assert(#got[1] == 64)"), "");

    resetCalls();
    veng::NamedEventData noFunction{0, "opened", nullptr, {}};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_NAMED, &noFunction), 0);
    // The direct route takes the same values without a record. A null class name is accepted, and
    // the object still arrives as cc.Ref.
    EXPECT_EQ(deliver(engine->deliverNamedEvent(id, "direct", &plain, nullptr)), 0);
    EXPECT_EQ(run("assert(got.n == 2 and got[1] == 'direct' and types[2] == 'cc.Ref')"), "");

    auto* centre = veng::__NotificationCenter::getInstance();
    int observer = storeGlobalFunction("record");
    centre->registerScriptObserver(&plain, observer, "APP_NOTE");
    resetCalls();
    ASSERT_EQ(run("ret = 4"), "");
    // The function is looked up through the centre by the notification's name, and its result 4 is
    // passed on. The name OTHER has no observer, so that delivery gives 0 even though ret is still
    // 4.
    EXPECT_EQ(deliver(engine->deliverNotification(centre, "APP_NOTE")), 4);
    EXPECT_EQ(run("assert(got.n == 1 and got[1] == 'APP_NOTE')"), "");
    EXPECT_EQ(deliver(engine->deliverNotification(centre, "OTHER")), 0);
    // The centre is shared and outlives this test, while the observed object is a local, so the
    // observer must be taken out before the object goes.
    centre->unregisterScriptObserver(&plain, "APP_NOTE");
    stack->releaseHandler(id);
    stack->releaseHandler(observer);
}

TEST_F(EventDispatchTest, FailingHandlersAndBadRecordsGiveZero) {
    veng::Node* node = veng::Node::create();
    // This handler raises a Lua error. The delivery must contain it, answer 0 and bring the call
    // depth back to 0, or later calls would count as nested.
    listen(node, veng::HANDLER_NODE, "raising");
    int action = 0;
    veng::ObjectEventData data{node, &action};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_NODE, &data), 0);
    EXPECT_EQ(stack->callDepth(), 0);

    EXPECT_EQ(deliver(engine->dispatchScriptEvent(nullptr)), 0);
    // The kinds 10 and -1 lie on either side of the ten valid ones. They come with good data, so
    // only the kind can be the reason for the 0.
    EXPECT_EQ(dispatch(10, &data), 0);
    EXPECT_EQ(dispatch(-1, &data), 0);
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_NODE, nullptr), 0);

    // A result from a handler is passed on.
    veng::Node* other = veng::Node::create();
    listen(other, veng::HANDLER_NODE);
    // The result is a string on purpose: Lua's number conversion turns '17' into 17.
    ASSERT_EQ(run("ret = '17'"), "");
    veng::ObjectEventData ok{other, &action};
    EXPECT_EQ(dispatch(veng::SCRIPT_EVENT_NODE, &ok), 17);
}

TEST_F(EventDispatchTest, HandlerEventsPushTheirArguments) {
    // The objects are plain test objects, so the names cc.TableView and cc.TableViewCell in the
    // checks come from what each kind declares, not from the C++ type.
    TestObject view;
    TestObject cell;
    TestObject armature;
    TestObject bone;
    PlainEvent event;
    PlainTouch touch;
    veng::EventCustom custom("custom");
    for (int kind :
         {21, 22, 23, 24, 25, 26, 31, 32, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51})
        listen(&view, kind);
    int percent = 42;
    veng::TableCellEventArgs cellArgs{&cell};
    // These values keep double precision on this route: 1e10 + 1 arrives intact, whereas the
    // accelerometer script event rounds it to a float.
    veng::Acceleration acceleration{0.1, 0.2, 0.3, 1e10 + 1};
    veng::AccelerationEventArgs accelArgs{&acceleration, &event};
    veng::KeyboardEventArgs keyArgs{65, &event};
    veng::TouchEventArgs touchArgs{&touch, &event};
    // The same touch is listed twice so that the check can use rawequal: one object must give the
    // same userdata both times it is pushed.
    veng::TouchesEventArgs touchesArgs{{&touch, &touch}, &event};
    veng::MouseEventArgs mouseArgs{&event};
    // A non-null pointer for the kinds whose argument content does not show in what Lua receives.
    int anything = 1;

    struct Case {
        int kind;
        void* args;
        const char* check;
    };
    const Case cases[] = {
        {21, &anything, "assert(got.n == 1 and types[1] == 'cc.TableView')"},
        {22, &anything, "assert(got.n == 1 and types[1] == 'cc.TableView')"},
        {23, &cellArgs,
         "assert(got.n == 2 and types[1] == 'cc.TableView' and types[2] == 'cc.TableViewCell')"},
        {26, &cellArgs, "assert(got.n == 2 and types[2] == 'cc.TableViewCell')"},
        {31, &percent, "assert(got.n == 1 and got[1] == 42)"},
        {32, &anything, "assert(got.n == 0)"},
        {33, &percent, "assert(got.n == 1 and got[1] == 42)"},
        {36, &accelArgs,
         "assert(got.n == 5 and types[1] == 'cc.Event' and got[2] == 0.1 and got[3] == 0.2 "
         "and got[4] == 0.3 and got[5] == 1e10 + 1)"},
        {37, &custom, "assert(got.n == 1 and types[1] == 'cc.EventCustom')"},
        {38, &keyArgs, "assert(got.n == 2 and got[1] == 65 and types[2] == 'cc.Event')"},
        {39, &keyArgs, "assert(got.n == 2 and got[1] == 65 and types[2] == 'cc.Event')"},
        {40, &touchArgs, "assert(got.n == 2 and types[1] == 'cc.Touch' and types[2] == 'cc.Event')"},
        {43, &touchArgs, "assert(got.n == 2 and types[1] == 'cc.Touch' and types[2] == 'cc.Event')"},
        {44, &touchesArgs,
         "assert(got.n == 2 and #got[1] == 2 and tolua.type(got[1][1]) == 'cc.Touch' "
         "and rawequal(got[1][1], got[1][2]) and types[2] == 'cc.Event')"},
        {47, &touchesArgs, "assert(got.n == 2 and #got[1] == 2)"},
        {48, &mouseArgs, "assert(got.n == 1 and types[1] == 'cc.Event')"},
        {51, &mouseArgs, "assert(got.n == 1 and types[1] == 'cc.Event')"},
    };
    for (const Case& c : cases) {
        resetCalls();
        dispatchHandler(c.kind, &view, c.args);
        EXPECT_EQ(run(c.check), "") << "kind " << c.kind;
    }
}

TEST_F(EventDispatchTest, HandlerEventsWithMissingPointersCallNothing) {
    TestObject view;
    PlainEvent event;
    PlainTouch touch;
    // The view has a handler for each of these kinds, so a count of 0 comes from the refused kind
    // or arguments and not from a missing handler. Only the rows for kind 21 test an owner without
    // one.
    for (int kind : {20, 23, 27, 36, 38, 40, 44, 48, 52, 99}) listen(&view, kind);
    veng::TableCellEventArgs noCell{nullptr};
    veng::Acceleration acceleration{};
    veng::AccelerationEventArgs noEvent{&acceleration, nullptr};
    veng::KeyboardEventArgs keyNoEvent{65, nullptr};
    veng::TouchEventArgs touchNoEvent{&touch, nullptr};
    veng::TouchesEventArgs noTouches{{}, &event};
    veng::MouseEventArgs mouseNoEvent{nullptr};
    int anything = 1;
    struct Case {
        int kind;
        void* owner;
        void* args;
    };
    TestObject stranger;
    // The rows for kinds 20, 27, 52 and 99 have a good owner and a non-null argument, yet this
    // route does not serve them. Kind 27 is one that asks for results and goes through the other
    // dispatch call.
    const Case cases[] = {
        {20, &view, &anything},     {27, &view, &anything},     {52, &view, &anything},
        {99, &view, &anything},     {23, &view, &noCell},       {36, &view, &noEvent},
        {38, &view, &keyNoEvent},   {40, &view, &touchNoEvent}, {44, &view, &noTouches},
        {48, &view, &mouseNoEvent}, {21, &stranger, &anything}, {21, nullptr, &anything},
        {31, &view, nullptr},
    };
    for (const Case& c : cases) {
        resetCalls();
        EXPECT_EQ(dispatchHandler(c.kind, c.owner, c.args), 0) << c.kind;
        EXPECT_EQ(callCount(), 0) << c.kind;
    }
    EXPECT_EQ(deliver(engine->dispatchHandlerEvent(21, nullptr)), 0);
}

TEST_F(EventDispatchTest, ArmatureEventsPushBySubKindAndAnswerZero) {
    TestObject wrapper;
    TestObject armature;
    TestObject bone;
    listen(&wrapper, veng::HANDLER_ARMATURE);
    // With ret at 5, the expected 0 from each delivery shows that the handler's result is thrown
    // away for armature events.
    ASSERT_EQ(run("ret = 5"), "");
    veng::ArmatureMovementData movement{&armature, 1, "walk"};
    veng::ArmatureFrameData frame{&bone, "hit", 3, 4};
    float progress = 0.1f;
    // The first field says which structure the second points to, so the two must match. Sub-kind 3
    // is unknown but has a good pointer, and the last entry is a known sub-kind without data.
    veng::ArmatureEventData cases[] = {
        {0, &movement}, {1, &frame}, {2, &progress}, {3, &progress}, {0, nullptr}};
    // Entries match the cases by position, and a null entry means that no call is expected.
    const char* checks[] = {
        "assert(got.n == 3 and types[1] == 'ccs.Armature' and got[2] == 1 and got[3] == 'walk')",
        "assert(got.n == 4 and types[1] == 'ccs.Bone' and got[2] == 'hit' and got[3] == 3 and got[4] == 4)",
        "assert(got.n == 1 and got[1] ~= 0.1 and math.abs(got[1] - 0.1) < 1e-8)",
        nullptr,
        nullptr,
    };
    for (size_t i = 0; i < 5; ++i) {
        resetCalls();
        EXPECT_EQ(dispatchHandler(veng::HANDLER_ARMATURE, &wrapper, &cases[i]), 0);
        if (checks[i])
            EXPECT_EQ(run(checks[i]), "") << i;
        else
            EXPECT_EQ(callCount(), 0) << i;
    }
}

TEST_F(EventDispatchTest, DataSourceRequestsHandFixedResultCountsToTheCallback) {
    TestObject view;
    // The source always returns three values, so any smaller count the callback sees has been cut
    // by the engine and not by the handler.
    ASSERT_EQ(run("function source(...) got = {n = select('#', ...), ...} return 100, 30, 'extra' end"), "");
    for (int kind : {27, 28, 29}) listen(&view, kind, "source");
    int index = 3;
    veng::CellIndexEventArgs indexArgs{&index};
    int anything = 1;
    struct Case {
        int kind;
        void* args;
        int requested;
        int expectedCount;  // results handed to the callback
        const char* check;
    };
    // The kind decides how many results are handed over, whatever was requested: kind 27 asks for
    // 1 and gets 2, and kind 28 asks for 5 and gets 1.
    const Case cases[] = {
        {27, &indexArgs, 1, 2, "assert(got.n == 2 and tolua.type(got[1]) == 'cc.TableView' and got[2] == 3)"},
        {28, &indexArgs, 5, 1, "assert(got.n == 2 and got[2] == 3)"},
        {29, &anything, 1, 1, "assert(got.n == 1 and tolua.type(got[1]) == 'cc.TableView')"},
    };
    for (const Case& c : cases) {
        std::vector<double> results;
        auto callback = [&](lua_State* state, int count) {
            // The results are on top of the stack with the first one deepest, so going from -count
            // to -1 reads them in order: 100 and then 30 when two are handed over. The callback
            // must pop them itself, or the check in deliver fails.
            for (int i = -count; i < 0; ++i) results.push_back(lua_tonumber(state, i));
            lua_pop(state, count);
        };
        veng::HandlerEventData data{&view, c.args};
        // The answer 1 says that a handler was called. It is not one of the handler's results,
        // which only reach the callback.
        EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(c.kind, &data, c.requested, callback)), 1);
        // A fatal check, because the lines below index the vector.
        ASSERT_EQ(static_cast<int>(results.size()), c.expectedCount) << c.kind;
        EXPECT_EQ(results[0], 100);
        if (c.expectedCount == 2) {
            EXPECT_EQ(results[1], 30);
        }
        EXPECT_EQ(run(c.check), "") << c.kind;
    }
    auto never = [](lua_State*, int) { ADD_FAILURE() << "no results expected"; };
    veng::HandlerEventData data{&view, &indexArgs};
    veng::CellIndexEventArgs noIndex{nullptr};
    veng::HandlerEventData withoutIndex{&view, &noIndex};
    TestObject stranger;
    veng::HandlerEventData unknownOwner{&stranger, &indexArgs};
    // Each of these calls has one thing wrong: no results requested, a kind that gives none, no
    // data, no index, and an owner without handlers. All must answer 0 without running the
    // callback.
    EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(27, &data, 0, never)), 0);
    EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(26, &data, 1, never)), 0);
    EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(27, nullptr, 1, never)), 0);
    EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(27, &withoutIndex, 1, never)), 0);
    EXPECT_EQ(deliver(engine->dispatchHandlerEventWithResults(27, &unknownOwner, 1, never)), 0);
}

}  // namespace
}  // namespace script_test
