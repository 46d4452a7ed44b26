// LuaEngine's event deliveries: script event records, ticks, named events,
// notifications and handler events. Each finds the Lua function of the
// object and kind in the registry of the state that filed it (an id the
// engine holds names a function of the engine's own state), pushes exactly
// the kind's arguments on that function's state and calls it there; the Lua
// stack is left at the level the delivery found, so an event delivered while
// a binding runs keeps that binding's slots.
#include <cstring>
#include <string>

#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/deprecated/NotificationCenter.h"
#include "engine/director/Director.h"
#include "engine/extension/TableView.h"
#include "engine/studio/armature/Armature.h"
#include "runtime/DeliveryFrame.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// Gives the text a node's handler receives for an action. An unlisted action yields null, which
// callWithText takes as nothing to deliver, so the handler is not called.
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

// Two key codes have a text, 7 and 18. Any other code yields null, so deliverKeypad finds the
// handler but callWithText returns 0 without calling it.
const char* keypadText(int keyCode) {
    switch (keyCode) {
        case 7:
            return "backClicked";
        case 18:
            return "menuClicked";
        default:
            return nullptr;
    }
}

// The touch's position in GL coordinates.
veng::Vec2 touchPosition(const veng::Touch* touch) {
    return veng::Director::getInstance()->convertToGL(touch->getLocationInView());
}

// The object's handler of `kind`, wherever it was filed; null when none.
const LuaHandler* findHandler(const void* object, int kind) { return ScriptHandlerMgr::filed(object, kind); }

// The values a delivery pushes, on the state it runs in.
void putObject(lua_State* L, veng::Ref* object, const char* luaClass) {
    // A null object still pushes one value, nil, so the argument count a caller has fixed stays
    // right. The address of _luaID is passed, not its value, which lets the push write the
    // object's Lua id back into it.
    if (object)
        toluafix_push_ref_object(L, static_cast<int>(object->_ID), &object->_luaID, object, luaClass);
    else
        lua_pushnil(L);
}

void putFloat(lua_State* L, float value) { lua_pushnumber(L, static_cast<double>(value)); }

// A fixed-size text field read no further than its size.
std::string boundedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The engine objects in handler records travel as Ref pointers.
veng::Ref* asRef(void* object) { return static_cast<veng::Ref*>(object); }

// What dispatchHandlerEvent's args point at, and so what it pushes, for each
// kind it delivers; Unknown for the kinds it does not.
enum class HandlerArgs {
    Unknown,
    Nothing,
    TableView,
    TableCell,
    Int,
    Armature,
    Acceleration,
    Custom,
    Key,
    Touch,
    Touches,
    Mouse
};

// Groups kinds by the struct their args point at: HANDLER_KEY_PRESSED and HANDLER_KEY_RELEASED,
// for example, both become Key and are read as KeyboardEventArgs. The kind itself is not pushed,
// so a script tells the two apart by the function it registered for each.
HandlerArgs handlerArgs(veng::HandlerKind kind) {
    switch (kind) {
        case veng::HANDLER_SCROLL:
        case veng::HANDLER_ZOOM:
            return HandlerArgs::TableView;
        case veng::HANDLER_CELL_TOUCHED:
        case veng::HANDLER_CELL_HIGHLIGHT:
        case veng::HANDLER_CELL_UNHIGHLIGHT:
        case veng::HANDLER_CELL_WILL_RECYCLE:
            return HandlerArgs::TableCell;
        case veng::HANDLER_ASSETS_PROGRESS:
        case veng::HANDLER_ASSETS_ERROR:
            return HandlerArgs::Int;
        case veng::HANDLER_ASSETS_SUCCESS:
            return HandlerArgs::Nothing;
        case veng::HANDLER_ARMATURE:
            return HandlerArgs::Armature;
        case veng::HANDLER_LISTENER_ACCELERATION:
            return HandlerArgs::Acceleration;
        case veng::HANDLER_LISTENER_CUSTOM:
            return HandlerArgs::Custom;
        case veng::HANDLER_KEY_PRESSED:
        case veng::HANDLER_KEY_RELEASED:
            return HandlerArgs::Key;
        case veng::HANDLER_TOUCH_BEGAN:
        case veng::HANDLER_TOUCH_MOVED:
        case veng::HANDLER_TOUCH_ENDED:
        case veng::HANDLER_TOUCH_CANCELLED:
            return HandlerArgs::Touch;
        case veng::HANDLER_TOUCHES_BEGAN:
        case veng::HANDLER_TOUCHES_MOVED:
        case veng::HANDLER_TOUCHES_ENDED:
        case veng::HANDLER_TOUCHES_CANCELLED:
            return HandlerArgs::Touches;
        case veng::HANDLER_MOUSE_DOWN:
        case veng::HANDLER_MOUSE_UP:
        case veng::HANDLER_MOUSE_MOVE:
        case veng::HANDLER_MOUSE_SCROLL:
            return HandlerArgs::Mouse;
        default:
            return HandlerArgs::Unknown;
    }
}

// Whether args hold everything the shape pushes; checked before the handler
// lookup, so that incomplete events find nothing.
bool argsComplete(HandlerArgs shape, void* args) {
    // Casts args by the shape, so the caller must have checked args for null and taken the shape
    // from the same event's kind.
    switch (shape) {
        case HandlerArgs::TableCell:
            return static_cast<veng::TableCellEventArgs*>(args)->cell != nullptr;
        case HandlerArgs::Armature:
            return static_cast<veng::ArmatureEventData*>(args)->payload != nullptr;
        case HandlerArgs::Acceleration: {
            auto* a = static_cast<veng::AccelerationEventArgs*>(args);
            return a->acceleration && a->event;
        }
        case HandlerArgs::Key:
            return static_cast<veng::KeyboardEventArgs*>(args)->event != nullptr;
        case HandlerArgs::Touch: {
            auto* a = static_cast<veng::TouchEventArgs*>(args);
            return a->touch && a->event;
        }
        case HandlerArgs::Touches: {
            auto* a = static_cast<veng::TouchesEventArgs*>(args);
            return a->event && !a->touches.empty();
        }
        case HandlerArgs::Mouse:
            return static_cast<veng::MouseEventArgs*>(args)->event != nullptr;
        case HandlerArgs::Unknown:
            return false;
        default:
            return true;
    }
}

}  // namespace

// For the deliveries that arrive with a bare function id: ticks, named events and notifications.
// The others get a LuaHandler from findHandler and borrow it. With no stack the state passed on is
// null.
LuaHandlerRef LuaEngine::engineFunction(int functionId) const {
    return LuaHandlerRef::stored(_stack ? _stack->luaState() : nullptr, functionId);
}

// The null test comes before the delivery is opened, so callers can pass the result of
// nodeActionText or keypadText unchecked: an action without a text just answers 0.
int LuaEngine::callWithText(const LuaHandlerRef& function, const char* text) {
    if (!text) return 0;
    LuaDelivery delivery(function);
    if (!delivery) return 0;
    lua_pushstring(delivery.state(), text);
    return delivery.call(1);
}

int LuaEngine::dispatchScriptEvent(veng::ScriptEventRecord* record) {
    if (!record || !record->data) return 0;
    // The kind decides which struct the deliver method casts record->data to, and none of them can
    // check it, so whoever fills a record must set the two together. SCRIPT_EVENT_TOUCH goes with
    // TouchEventData, for example, and SCRIPT_EVENT_TOUCHES with MultiTouchEventData.
    switch (record->kind) {
        case veng::SCRIPT_EVENT_NODE:
            return deliverNodeEvent(*record);
        case veng::SCRIPT_EVENT_MENU_TAP:
            return deliverMenuTap(*record);
        case veng::SCRIPT_EVENT_CALL_FUNC:
            return deliverCallFunc(*record);
        case veng::SCRIPT_EVENT_SCHEDULE:
            return deliverSchedule(*record);
        case veng::SCRIPT_EVENT_TOUCH:
            return deliverTouch(*record);
        case veng::SCRIPT_EVENT_TOUCHES:
            return deliverTouches(*record);
        case veng::SCRIPT_EVENT_KEYPAD:
            return deliverKeypad(*record);
        case veng::SCRIPT_EVENT_ACCELEROMETER:
            return deliverAccelerometer(*record);
        case veng::SCRIPT_EVENT_CONTROL:
            return deliverControl(*record);
        case veng::SCRIPT_EVENT_NAMED:
            return deliverNamed(*record);
        default:
            return 0;
    }
}

// The value field of ObjectEventData has no fixed type: it points at an int action here, at a Node
// in deliverCallFunc and at an Acceleration in deliverAccelerometer, so the record's kind must be
// right.
int LuaEngine::deliverNodeEvent(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object || !data->value) return 0;
    const LuaHandler* handler = findHandler(data->object, veng::HANDLER_NODE);
    if (!handler) return 0;
    return callWithText(handler->borrow(), nodeActionText(*static_cast<int*>(data->value)));
}

int LuaEngine::deliverMenuTap(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    // The dynamic_cast yields null both for a null object and for one that is no Node, so the one
    // test covers the two; a Node is needed for getTag.
    auto* item = dynamic_cast<veng::Node*>(data->object);
    if (!item) return 0;
    const LuaHandler* handler = findHandler(item, veng::HANDLER_MENU_TAP);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    lua_pushinteger(L, item->getTag());
    putObject(L, item, "cc.MenuItem");
    return delivery.call(2);
}

int LuaEngine::deliverCallFunc(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object) return 0;
    const LuaHandler* handler = findHandler(data->object, veng::HANDLER_CALL_FUNC);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    int argCount = 0;
    // The target is optional. Without one the handler is called with no arguments at all, not with
    // a nil, so a script that counts its arguments sees 0.
    if (auto* target = static_cast<veng::Node*>(data->value)) {
        putObject(delivery.state(), target, "cc.Node");
        argCount = 1;
    }
    return delivery.call(argCount);
}

// No lookup by object takes place: the record carries the function id itself, and deliverTick
// refuses id 0.
int LuaEngine::deliverSchedule(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TickEventData*>(record.data);
    return deliverTick(data->functionId, data->elapsed, nullptr);
}

int LuaEngine::deliverTouch(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TouchEventData*>(record.data);
    if (!data->node || !data->touch) return 0;
    const char* text = touchActionText(data->action);
    // Single and multiple touches use the same handler kind. The script tells them apart by the
    // arguments: text, x and y here, text and one table from deliverTouches.
    const LuaHandler* handler = findHandler(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || !handler) return 0;
    veng::Vec2 position = touchPosition(data->touch);
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    lua_pushstring(L, text);
    putFloat(L, position.x);
    putFloat(L, position.y);
    return delivery.call(3);
}

// Passes the touches in one flat table of x, y, id triples: two touches fill t[1] to t[3] and t[4]
// to t[6], so a script steps through it by three.
int LuaEngine::deliverTouches(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::MultiTouchEventData*>(record.data);
    if (!data->node || !data->touches || data->touches->empty()) return 0;
    const char* text = touchActionText(data->action);
    const LuaHandler* handler = findHandler(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || !handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    lua_pushstring(L, text);
    // Reserves three slots for each touch, 6 for two touches; a skipped null touch just leaves its
    // reserve unused.
    lua_createtable(L, static_cast<int>(data->touches->size() * 3), 0);
    int index = 1;
    for (const veng::Touch* touch : *data->touches) {
        if (!touch) continue;
        veng::Vec2 position = touchPosition(touch);
        putFloat(L, position.x);
        // The number just pushed is on top and the table below it at -2. The store pops the
        // number, so -2 is right again for the next one.
        lua_rawseti(L, -2, index++);
        putFloat(L, position.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    return delivery.call(2);
}

int LuaEngine::deliverKeypad(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::KeyEventData*>(record.data);
    if (!data->node) return 0;
    const LuaHandler* handler = findHandler(data->node, veng::HANDLER_LAYER_KEYPAD);
    if (!handler) return 0;
    return callWithText(handler->borrow(), keypadText(data->keyCode));
}

int LuaEngine::deliverAccelerometer(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    auto* acceleration = static_cast<veng::Acceleration*>(data->value);
    if (!data->object || !acceleration) return 0;
    const LuaHandler* handler = findHandler(data->object, veng::HANDLER_LAYER_ACCELEROMETER);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // putFloat takes floats, so the four values reach the script with float precision at most,
    // timestamp included. The Acceleration shape in dispatchHandlerEvent pushes the same fields
    // without that narrowing.
    putFloat(L, luaconv::to_float(acceleration->x));
    putFloat(L, luaconv::to_float(acceleration->y));
    putFloat(L, luaconv::to_float(acceleration->z));
    putFloat(L, luaconv::to_float(acceleration->timestamp));
    return delivery.call(4);
}

// Calls one handler for each set bit among bits 0 to 8 that has one, from the lowest up. With a
// mask of 5 the kinds HANDLER_CONTROL_FIRST + 0 and + 2 are looked up, and both handlers get the
// full mask 5. The answer is that of the last handler called, or 0 when none was.
int LuaEngine::deliverControl(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object || !data->value) return 0;
    // Copied before the loop, so the handlers of one event get the same mask even if the int
    // behind value changes while a script runs.
    const int mask = *static_cast<int*>(data->value);
    int result = 0;
    for (int bit = 0; bit < 9; ++bit) {
        if (!(mask & (1 << bit))) continue;
        // Looked up afresh in each round, because the handler called for a lower bit may have
        // added or removed others.
        const LuaHandler* handler = findHandler(data->object, veng::HANDLER_CONTROL_FIRST + bit);
        if (!handler) continue;
        LuaDelivery delivery(handler->borrow());
        // A delivery that cannot be opened skips this bit alone; the higher bits still get their
        // turn.
        if (!delivery) continue;
        lua_State* L = delivery.state();
        putObject(L, data->object, "cc.Ref");
        lua_pushinteger(L, mask);
        result = delivery.call(2);
    }
    return result;
}

int LuaEngine::deliverNamed(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::NamedEventData*>(record.data);
    if (data->functionId == 0) return 0;
    // The copies end in a terminator even when the text fills its whole array, which c_str below
    // relies on.
    std::string name = boundedText(data->name, sizeof data->name);
    std::string luaClass = boundedText(data->luaClassName, sizeof data->luaClassName);
    // An empty class name is replaced here because c_str of an empty string is not null, so the
    // null test in deliverNamedEvent would let it through.
    return deliverNamedEvent(data->functionId, name.c_str(), data->source,
                             luaClass.empty() ? "cc.Ref" : luaClass.c_str());
}

int LuaEngine::deliverNotification(veng::__NotificationCenter* centre, const char* name) {
    if (!centre || !name) return 0;
    // The centre answers the function id for the notification's name; the handler gets that name
    // as its one argument.
    return callWithText(engineFunction(centre->getObserverHandlerByName(name)), name);
}

int LuaEngine::deliverTick(int functionId, float elapsed, veng::Ref* /*unused*/) {
    // Id 0 stands for no function and is refused before a delivery is tried.
    if (functionId == 0) return 0;
    LuaDelivery delivery(engineFunction(functionId));
    if (!delivery) return 0;
    putFloat(delivery.state(), elapsed);
    return delivery.call(1);
}

int LuaEngine::deliverNamedEvent(int functionId, const char* name, veng::Ref* object,
                                 const char* luaClassName) {
    LuaDelivery delivery(engineFunction(functionId));
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // A null name is passed as nil to hold the first place, while a null object is left out: a
    // script gets (nil, object) or (name) but not (name, nil).
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    int argCount = 1;
    if (object) {
        putObject(L, object, luaClassName ? luaClassName : "cc.Ref");
        argCount = 2;
    }
    return delivery.call(argCount);
}

int LuaEngine::deliverArmature(const LuaHandler& handler, const veng::ArmatureEventData& data) {
    LuaDelivery delivery(handler.borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    // subKind is what tells the payload's type: ArmatureMovementData, ArmatureFrameData or a bare
    // float. An unlisted one falls to the default, and the open delivery ends without a call.
    switch (data.subKind) {
        case veng::ARMATURE_EVENT_MOVEMENT: {
            auto* movement = static_cast<veng::ArmatureMovementData*>(data.payload);
            putObject(L, movement->armature, "ccs.Armature");
            lua_pushinteger(L, movement->movementType);
            lua_pushstring(L, movement->movementId.c_str());
            delivery.call(3);
            break;
        }
        case veng::ARMATURE_EVENT_FRAME: {
            auto* frame = static_cast<veng::ArmatureFrameData*>(data.payload);
            putObject(L, frame->bone, "ccs.Bone");
            lua_pushstring(L, frame->frameEventName.c_str());
            lua_pushinteger(L, frame->originFrameIndex);
            lua_pushinteger(L, frame->currentFrameIndex);
            delivery.call(4);
            break;
        }
        case veng::ARMATURE_EVENT_LOAD_PROGRESS:
            putFloat(L, *static_cast<float*>(data.payload));
            delivery.call(1);
            break;
        default:
            break;
    }
    // Armature events never answer: the call's result is not passed on.
    return 0;
}

int LuaEngine::dispatchHandlerEvent(veng::HandlerKind kind, veng::HandlerEventData* data) {
    if (!data || !data->owner || !data->args) return 0;
    void* owner = data->owner;
    void* args = data->args;
    const HandlerArgs shape = handlerArgs(kind);
    // Comes before any push, so that a refused event opens no delivery and the cases below can
    // dereference the pointers in args without tests of their own.
    if (!argsComplete(shape, args)) return 0;
    const LuaHandler* handler = findHandler(owner, kind);
    if (!handler) return 0;
    // Armature events leave here, before a delivery is opened, because deliverArmature opens its
    // own and pushes by subKind.
    if (shape == HandlerArgs::Armature)
        return deliverArmature(*handler, *static_cast<veng::ArmatureEventData*>(args));

    // From here on the record behind `handler` is not read again, which matters because the script
    // called below may remove its own handler.
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    int argCount = 0;
    switch (shape) {
        case HandlerArgs::TableView:
            putObject(L, asRef(owner), "cc.TableView");
            argCount = 1;
            break;
        case HandlerArgs::TableCell:
            putObject(L, asRef(owner), "cc.TableView");
            putObject(L, static_cast<veng::TableCellEventArgs*>(args)->cell, "cc.TableViewCell");
            argCount = 2;
            break;
        case HandlerArgs::Int:
            lua_pushinteger(L, *static_cast<int*>(args));
            argCount = 1;
            break;
        case HandlerArgs::Nothing:
            break;
        case HandlerArgs::Armature:  // delivered above
        case HandlerArgs::Unknown:   // refused by argsComplete
            break;
        case HandlerArgs::Acceleration: {
            auto* a = static_cast<veng::AccelerationEventArgs*>(args);
            putObject(L, a->event, "cc.Event");
            lua_pushnumber(L, a->acceleration->x);
            lua_pushnumber(L, a->acceleration->y);
            lua_pushnumber(L, a->acceleration->z);
            lua_pushnumber(L, a->acceleration->timestamp);
            argCount = 5;
            break;
        }
        case HandlerArgs::Custom:
            putObject(L, static_cast<veng::EventCustom*>(args), "cc.EventCustom");
            argCount = 1;
            break;
        case HandlerArgs::Key: {
            auto* a = static_cast<veng::KeyboardEventArgs*>(args);
            lua_pushinteger(L, a->keyCode);
            putObject(L, a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Touch: {
            auto* a = static_cast<veng::TouchEventArgs*>(args);
            putObject(L, a->touch, "cc.Touch");
            putObject(L, a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Touches: {
            auto* a = static_cast<veng::TouchesEventArgs*>(args);
            lua_createtable(L, static_cast<int>(a->touches.size()), 0);
            // Moves on only when a touch is stored, so {A, null, B} becomes t[1] = A and t[2] = B.
            // A list of nulls alone gives an empty table.
            int index = 1;
            for (veng::Touch* touch : a->touches) {
                if (!touch) continue;
                putObject(L, touch, "cc.Touch");
                lua_rawseti(L, -2, index++);
            }
            putObject(L, a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Mouse:
            putObject(L, static_cast<veng::MouseEventArgs*>(args)->event, "cc.Event");
            argCount = 1;
            break;
    }
    return delivery.call(argCount);
}

int LuaEngine::dispatchHandlerEventWithResults(veng::HandlerKind kind, veng::HandlerEventData* data,
                                               int resultCount, const veng::ScriptResultCallback& callback) {
    // Taken from the kind, not from resultCount, which is just tested for being positive: a cell
    // size asked for with a resultCount of 1 still yields 2 results.
    int fixedResults;
    switch (kind) {
        case veng::HANDLER_CELL_SIZE:
            fixedResults = 2;
            break;
        case veng::HANDLER_CELL_AT_INDEX:
        case veng::HANDLER_CELL_COUNT:
            fixedResults = 1;
            break;
        default:
            return 0;
    }
    if (!data || resultCount <= 0 || !data->owner || !data->args) return 0;
    // A null here later means a question without an index. HANDLER_CELL_COUNT keeps it null and
    // pushes the table view alone; the other two kinds are refused with 0 when their index pointer
    // is null.
    int* index = nullptr;
    if (kind != veng::HANDLER_CELL_COUNT) {
        index = static_cast<veng::CellIndexEventArgs*>(data->args)->index;
        if (!index) return 0;
    }
    const LuaHandler* handler = findHandler(data->owner, kind);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    putObject(L, asRef(data->owner), "cc.TableView");
    int argCount = 1;
    if (index) {
        lua_pushnumber(L, static_cast<double>(*index));
        argCount = 2;
    }
    // The callback reads the results where they lie and pops them itself.
    if (!delivery.callForResults(argCount, fixedResults)) return 0;
    // Called while `delivery` is in scope, so the results are still on L's stack. An empty
    // callback is skipped and the answer is 1 all the same.
    if (callback) callback(L, fixedResults);
    return 1;
}
