// The script host's deliveries of the engine's script event records, ticks,
// named events and notifications. Each finds the Lua function of the object
// and kind in the registry of the state that filed it (an id the engine
// holds names a function of the engine's own state), pushes exactly the
// kind's arguments on that function's state and calls it there; the Lua
// stack is left at the level the delivery found, so an event delivered while
// a binding runs keeps that binding's slots.
#include "script/ScriptEventDispatch.h"

#include <cstring>
#include <string>

#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Event.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/Touch.h"
#include "engine/deprecated/NotificationCenter.h"
#include "engine/director/Director.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// Turns a node action code into the word the script receives. A code outside the five cases gives
// null, which callWithText takes as a reason to make no call.
const char* nodeActionText(int action) {
    switch (action) {
        case veng::NODE_ON_ENTER:
            return "enter";
        case veng::NODE_ON_EXIT:
            return "exit";
        case veng::NODE_ON_ENTER_TRANSITION_DID_FINISH:
            return "enterTransitionFinish";
        case veng::NODE_ON_EXIT_TRANSITION_DID_START:
            return "exitTransitionStart";
        case veng::NODE_ON_CLEANUP:
            return "cleanup";
        default:
            return nullptr;
    }
}

// Shared by deliverTouch and deliverTouches, so both use the same four words. Null for another
// code makes either of them return 0 before a delivery is opened.
const char* touchActionText(int action) {
    switch (action) {
        case veng::TOUCH_ACTION_BEGAN:
            return "began";
        case veng::TOUCH_ACTION_MOVED:
            return "moved";
        case veng::TOUCH_ACTION_ENDED:
            return "ended";
        case veng::TOUCH_ACTION_CANCELLED:
            return "cancelled";
        default:
            return nullptr;
    }
}

// The back key is the family's KEY_BACK, which is Escape; Backspace (the
// next code) deletes text and is no back key.
const char* keypadText(int keyCode) {
    // The record carries the key as a plain int, hence the casts on the enum values. Every other
    // key gives null and so never reaches the script.
    switch (keyCode) {
        case int(veng::EventKeyboard::KeyCode::KEY_BACK):
            return "backClicked";
        case int(veng::EventKeyboard::KeyCode::KEY_MENU):
            return "menuClicked";
        default:
            return nullptr;
    }
}

// The touch's position in GL coordinates.
veng::Vec2 touchPosition(const veng::Touch* touch) {
    return veng::Director::getInstance()->convertToGL(touch->getLocationInView());
}

// A fixed-size text field read no further than its size.
std::string boundedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Calls the function with text as the one argument; nothing is pushed or
// called without a function or a text.
int callWithText(const LuaHandlerRef& function, const char* text) {
    // Tested before the delivery is opened, so an action or key without a word costs no work on
    // the Lua state.
    if (!text) return 0;
    LuaDelivery delivery(function);
    if (!delivery) return 0;
    lua_pushstring(delivery.state(), text);
    return delivery.call(1);
}

int deliverNodeEvent(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    // The value is read through as an int pointer below, so a record without one has to stop here.
    if (!data->object || !data->value) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->object, veng::HANDLER_NODE);
    if (!handler) return 0;
    return callWithText(handler->borrow(), nodeActionText(*static_cast<int*>(data->value)));
}

int deliverMenuTap(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    // The cast does two jobs: it gives null for a missing object and for one that is not a node,
    // and getTag needs a node.
    auto* item = dynamic_cast<veng::Node*>(data->object);
    if (!item) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(item, veng::HANDLER_MENU_TAP);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // The tag goes first and the item second, so an item tagged 7 calls the function with (7,
    // item). Both go on the delivery's own state, where the function lives, which need not be the
    // engine's.
    lua_pushinteger(L, item->getTag());
    push_object_to_lua(L, "cc.MenuItem", item);
    return delivery.call(2);
}

int deliverCallFunc(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->object, veng::HANDLER_CALL_FUNC);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    int argCount = 0;
    // Here the value is the optional node itself, not a pointer to a number. It comes from an
    // untyped pointer, so nothing checks its type: the sender must have stored a veng::Node
    // pointer. Without one the function is called with no arguments.
    if (auto* target = static_cast<veng::Node*>(data->value)) {
        push_object_to_lua(delivery.state(), "cc.Node", target);
        argCount = 1;
    }
    return delivery.call(argCount);
}

int deliverSchedule(lua_State* engineState, const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TickEventData*>(record.data);
    // A tick names its function by id instead of by object and kind, so no registry lookup is made
    // here; deliver_tick drops a zero id.
    return deliver_tick(engineState, data->functionId, data->elapsed);
}

int deliverTouch(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TouchEventData*>(record.data);
    if (!data->node || !data->touch) return 0;
    const char* text = touchActionText(data->action);
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || !handler) return 0;
    veng::Vec2 position = touchPosition(data->touch);
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // The function receives the word and two numbers, for example ("began", 100, 50); the count
    // given to call must match these three pushes.
    lua_pushstring(L, text);
    lua_pushnumber(L, position.x);
    lua_pushnumber(L, position.y);
    return delivery.call(3);
}

int deliverTouches(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::MultiTouchEventData*>(record.data);
    // An empty list makes no call, while a list holding only null entries passes this test and
    // calls the function with an empty table.
    if (!data->node || !data->touches || data->touches->empty()) return 0;
    const char* text = touchActionText(data->action);
    // The same handler kind as for a single touch, so one function may receive either (word, x, y)
    // or (word, table) and has to tell them apart by its arguments.
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || !handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    lua_pushstring(L, text);
    // Reserves three array slots for each touch, for example 6 for two touches. Skipped null
    // entries leave some unused, which does no harm.
    lua_createtable(L, static_cast<int>(data->touches->size() * 3), 0);
    // The table is one flat list of x, y and id. Touches at (10, 20) with id 0 and (30, 40) with
    // id 1 become {10, 20, 0, 30, 40, 1}. The index advances only when a value is stored, so a
    // skipped null touch leaves no hole.
    int index = 1;
    for (const veng::Touch* touch : *data->touches) {
        if (!touch) continue;
        veng::Vec2 position = touchPosition(touch);
        lua_pushnumber(L, position.x);
        // With the number on top the table lies at -2; the store pops the number, so the table is
        // on top again for the next push.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, position.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    return delivery.call(2);
}

int deliverKeypad(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::KeyEventData*>(record.data);
    if (!data->node) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->node, veng::HANDLER_LAYER_KEYPAD);
    if (!handler) return 0;
    // A key without a word still gets this far, and callWithText then returns 0 without calling
    // the handler.
    return callWithText(handler->borrow(), keypadText(data->keyCode));
}

int deliverAccelerometer(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    auto* acceleration = static_cast<veng::Acceleration*>(data->value);
    if (!data->object || !acceleration) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->object, veng::HANDLER_LAYER_ACCELEROMETER);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // The script receives x, y, z and the timestamp in this order, each passed through to_float
    // first.
    lua_pushnumber(L, luaconv::to_float(acceleration->x));
    lua_pushnumber(L, luaconv::to_float(acceleration->y));
    lua_pushnumber(L, luaconv::to_float(acceleration->z));
    lua_pushnumber(L, luaconv::to_float(acceleration->timestamp));
    return delivery.call(4);
}

int deliverControl(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object || !data->value) return 0;
    // Copied before the loop, because the calls below run script code and the remaining rounds
    // must go on with the same mask.
    const int mask = *static_cast<int*>(data->value);
    // Each call overwrites this, so the caller gets the result of the last function called, or 0
    // when none was.
    int result = 0;
    // Each of the bits 0 to 8 has its own handler kind. Mask 5 has bits 0 and 2 set, so it calls
    // the functions filed under HANDLER_CONTROL_FIRST and HANDLER_CONTROL_FIRST + 2, in that
    // order. Higher bits are ignored.
    for (int bit = 0; bit < 9; ++bit) {
        if (!(mask & (1 << bit))) continue;
        const LuaHandler* handler = ScriptHandlerMgr::filed(data->object, veng::HANDLER_CONTROL_FIRST + bit);
        // A set bit without a function moves on to the next bit instead of returning, since other
        // bits may still have one.
        if (!handler) continue;
        LuaDelivery delivery(handler->borrow());
        if (!delivery) continue;
        lua_State* L = delivery.state();
        push_object_to_lua(L, "cc.Ref", data->object);
        // The whole mask is passed, not the single bit: with mask 5 both functions receive 5.
        lua_pushinteger(L, mask);
        result = delivery.call(2);
    }
    return result;
}

int deliverNamed(lua_State* engineState, const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::NamedEventData*>(record.data);
    if (data->functionId == 0) return 0;
    // The size comes from sizeof, which is right only while these fields are arrays inside the
    // record; for a pointer it would give the pointer's size. The string copy also supplies the
    // ending zero that a completely filled field lacks.
    std::string name = boundedText(data->name, sizeof data->name);
    std::string luaClass = boundedText(data->luaClassName, sizeof data->luaClassName);
    return deliver_named_event(engineState, data->functionId, name.c_str(), data->source,
                               luaClass.empty() ? "cc.Ref" : luaClass.c_str());
}

}  // namespace

// The kind decides which data type the untyped pointer is cast to, with no check, so the two must
// agree. Null data is stopped here because the functions below read it without testing. An unknown
// kind returns 0.
int deliver_script_event(lua_State* engineState, const veng::ScriptEventRecord& record) {
    if (!record.data) return 0;
    switch (record.kind) {
        case veng::SCRIPT_EVENT_NODE:
            return deliverNodeEvent(record);
        case veng::SCRIPT_EVENT_MENU_TAP:
            return deliverMenuTap(record);
        case veng::SCRIPT_EVENT_CALL_FUNC:
            return deliverCallFunc(record);
        case veng::SCRIPT_EVENT_SCHEDULE:
            // Ticks and named events need the engine's state because their records hold a function
            // id, which has meaning only there; the other kinds look up a filed handler.
            return deliverSchedule(engineState, record);
        case veng::SCRIPT_EVENT_TOUCH:
            return deliverTouch(record);
        case veng::SCRIPT_EVENT_TOUCHES:
            return deliverTouches(record);
        case veng::SCRIPT_EVENT_KEYPAD:
            return deliverKeypad(record);
        case veng::SCRIPT_EVENT_ACCELEROMETER:
            return deliverAccelerometer(record);
        case veng::SCRIPT_EVENT_CONTROL:
            return deliverControl(record);
        case veng::SCRIPT_EVENT_NAMED:
            return deliverNamed(engineState, record);
        default:
            return 0;
    }
}

int deliver_notification(lua_State* engineState, veng::__NotificationCenter* centre, const char* name) {
    if (!centre || !name) return 0;
    // The name serves twice: it selects the observer's function id and is then the one argument
    // passed to that function.
    return callWithText(LuaHandlerRef::stored(engineState, centre->getObserverHandlerByName(name)), name);
}

int deliver_tick(lua_State* engineState, int functionId, float elapsed) {
    if (functionId == 0) return 0;
    LuaDelivery delivery(LuaHandlerRef::stored(engineState, functionId));
    if (!delivery) return 0;
    lua_pushnumber(delivery.state(), elapsed);
    return delivery.call(1);
}

int deliver_named_event(lua_State* engineState, int functionId, const char* name, veng::Ref* object,
                        const char* luaClassName) {
    LuaDelivery delivery(LuaHandlerRef::stored(engineState, functionId));
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // A missing name still takes the first place as nil, so the object stays the second argument.
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    // Starts at 1 for the name or nil just pushed. Without an object the function gets one
    // argument, not a trailing nil.
    int argCount = 1;
    if (object) {
        push_object_to_lua(L, luaClassName ? luaClassName : "cc.Ref", object);
        argCount = 2;
    }
    return delivery.call(argCount);
}
