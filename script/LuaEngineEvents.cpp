// LuaEngine's event deliveries: script event records, ticks, named events,
// notifications and handler events. Each finds the Lua function of the
// object and kind, pushes exactly the kind's arguments and calls it; the Lua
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
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

namespace {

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

int findHandler(const void* object, int kind) {
    return ScriptHandlerMgr::findEngineHandler(object, kind);
}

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

int LuaEngine::callWithText(int functionId, const char* text) {
    if (!text || functionId == 0) return 0;
    const int level = _stack->openDelivery(functionId);
    _stack->putText(text);
    return _stack->closeDelivery(level, 1);
}

int LuaEngine::dispatchScriptEvent(veng::ScriptEventRecord* record) {
    if (!record || !record->data) return 0;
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

int LuaEngine::deliverNodeEvent(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object || !data->value) return 0;
    return callWithText(findHandler(data->object, veng::HANDLER_NODE),
                        nodeActionText(*static_cast<int*>(data->value)));
}

int LuaEngine::deliverMenuTap(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    auto* item = dynamic_cast<veng::Node*>(data->object);
    if (!item) return 0;
    int functionId = findHandler(item, veng::HANDLER_MENU_TAP);
    if (functionId == 0) return 0;
    const int level = _stack->openDelivery(functionId);
    _stack->putInt(item->getTag());
    _stack->putObject(item, "cc.MenuItem");
    return _stack->closeDelivery(level, 2);
}

int LuaEngine::deliverCallFunc(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object) return 0;
    int functionId = findHandler(data->object, veng::HANDLER_CALL_FUNC);
    if (functionId == 0) return 0;
    const int level = _stack->openDelivery(functionId);
    int argCount = 0;
    if (auto* target = static_cast<veng::Node*>(data->value)) {
        _stack->putObject(target, "cc.Node");
        argCount = 1;
    }
    return _stack->closeDelivery(level, argCount);
}

int LuaEngine::deliverSchedule(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TickEventData*>(record.data);
    return deliverTick(data->functionId, data->elapsed, nullptr);
}

int LuaEngine::deliverTouch(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::TouchEventData*>(record.data);
    if (!data->node || !data->touch) return 0;
    const char* text = touchActionText(data->action);
    int functionId = findHandler(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || functionId == 0) return 0;
    veng::Vec2 position = touchPosition(data->touch);
    const int level = _stack->openDelivery(functionId);
    _stack->putText(text);
    _stack->putFloat(position.x);
    _stack->putFloat(position.y);
    return _stack->closeDelivery(level, 3);
}

int LuaEngine::deliverTouches(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::MultiTouchEventData*>(record.data);
    if (!data->node || !data->touches || data->touches->empty()) return 0;
    const char* text = touchActionText(data->action);
    int functionId = findHandler(data->node, veng::HANDLER_LAYER_TOUCHES);
    if (!text || functionId == 0) return 0;
    lua_State* L = _stack->luaState();
    const int level = _stack->openDelivery(functionId);
    _stack->putText(text);
    lua_createtable(L, static_cast<int>(data->touches->size() * 3), 0);
    int index = 1;
    for (const veng::Touch* touch : *data->touches) {
        if (!touch) continue;
        veng::Vec2 position = touchPosition(touch);
        _stack->putFloat(position.x);
        lua_rawseti(L, -2, index++);
        _stack->putFloat(position.y);
        lua_rawseti(L, -2, index++);
        _stack->putInt(touch->getID());
        lua_rawseti(L, -2, index++);
    }
    return _stack->closeDelivery(level, 2);
}

int LuaEngine::deliverKeypad(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::KeyEventData*>(record.data);
    if (!data->node) return 0;
    return callWithText(findHandler(data->node, veng::HANDLER_LAYER_KEYPAD), keypadText(data->keyCode));
}

int LuaEngine::deliverAccelerometer(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    auto* acceleration = static_cast<veng::Acceleration*>(data->value);
    if (!data->object || !acceleration) return 0;
    int functionId = findHandler(data->object, veng::HANDLER_LAYER_ACCELEROMETER);
    if (functionId == 0) return 0;
    const int level = _stack->openDelivery(functionId);
    _stack->putFloat(luaconv::to_float(acceleration->x));
    _stack->putFloat(luaconv::to_float(acceleration->y));
    _stack->putFloat(luaconv::to_float(acceleration->z));
    _stack->putFloat(luaconv::to_float(acceleration->timestamp));
    return _stack->closeDelivery(level, 4);
}

int LuaEngine::deliverControl(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::ObjectEventData*>(record.data);
    if (!data->object || !data->value) return 0;
    const int mask = *static_cast<int*>(data->value);
    int result = 0;
    for (int bit = 0; bit < 9; ++bit) {
        if (!(mask & (1 << bit))) continue;
        int functionId = findHandler(data->object, veng::HANDLER_CONTROL_FIRST + bit);
        if (functionId == 0) continue;
        const int level = _stack->openDelivery(functionId);
        _stack->putObject(data->object, "cc.Ref");
        _stack->putInt(mask);
        result = _stack->closeDelivery(level, 2);
    }
    return result;
}

int LuaEngine::deliverNamed(const veng::ScriptEventRecord& record) {
    auto* data = static_cast<veng::NamedEventData*>(record.data);
    if (data->functionId == 0) return 0;
    std::string name = boundedText(data->name, sizeof data->name);
    std::string luaClass = boundedText(data->luaClassName, sizeof data->luaClassName);
    return deliverNamedEvent(data->functionId, name.c_str(), data->source,
                             luaClass.empty() ? "cc.Ref" : luaClass.c_str());
}

int LuaEngine::deliverNotification(veng::__NotificationCenter* centre, const char* name) {
    if (!centre || !name) return 0;
    return callWithText(centre->getObserverHandlerByName(name), name);
}

int LuaEngine::deliverTick(int functionId, float elapsed, veng::Ref* /*unused*/) {
    if (functionId == 0) return 0;
    const int level = _stack->openDelivery(functionId);
    _stack->putFloat(elapsed);
    return _stack->closeDelivery(level, 1);
}

int LuaEngine::deliverNamedEvent(int functionId, const char* name, veng::Ref* object,
                                 const char* luaClassName) {
    const int level = _stack->openDelivery(functionId);
    _stack->putText(name);
    int argCount = 1;
    if (object) {
        _stack->putObject(object, luaClassName ? luaClassName : "cc.Ref");
        argCount = 2;
    }
    return _stack->closeDelivery(level, argCount);
}

int LuaEngine::deliverArmature(int functionId, const veng::ArmatureEventData& data) {
    switch (data.subKind) {
        case veng::ARMATURE_EVENT_MOVEMENT: {
            auto* movement = static_cast<veng::ArmatureMovementData*>(data.payload);
            _stack->putObject(movement->armature, "ccs.Armature");
            _stack->putInt(movement->movementType);
            _stack->putText(movement->movementId.c_str());
            _stack->callHandler(functionId, 3);
            break;
        }
        case veng::ARMATURE_EVENT_FRAME: {
            auto* frame = static_cast<veng::ArmatureFrameData*>(data.payload);
            _stack->putObject(frame->bone, "ccs.Bone");
            _stack->putText(frame->frameEventName.c_str());
            _stack->putInt(frame->originFrameIndex);
            _stack->putInt(frame->currentFrameIndex);
            _stack->callHandler(functionId, 4);
            break;
        }
        case veng::ARMATURE_EVENT_LOAD_PROGRESS:
            _stack->putFloat(*static_cast<float*>(data.payload));
            _stack->callHandler(functionId, 1);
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
    if (!argsComplete(shape, args)) return 0;
    int functionId = findHandler(owner, kind);
    if (functionId == 0) return 0;
    if (shape == HandlerArgs::Armature)
        return deliverArmature(functionId, *static_cast<veng::ArmatureEventData*>(args));

    lua_State* L = _stack->luaState();
    const int level = _stack->openDelivery(functionId);
    int argCount = 0;
    switch (shape) {
        case HandlerArgs::TableView:
            _stack->putObject(asRef(owner), "cc.TableView");
            argCount = 1;
            break;
        case HandlerArgs::TableCell:
            _stack->putObject(asRef(owner), "cc.TableView");
            _stack->putObject(static_cast<veng::TableCellEventArgs*>(args)->cell, "cc.TableViewCell");
            argCount = 2;
            break;
        case HandlerArgs::Int:
            _stack->putInt(*static_cast<int*>(args));
            argCount = 1;
            break;
        case HandlerArgs::Nothing:
            break;
        case HandlerArgs::Armature:  // delivered above
        case HandlerArgs::Unknown:   // refused by argsComplete
            break;
        case HandlerArgs::Acceleration: {
            auto* a = static_cast<veng::AccelerationEventArgs*>(args);
            _stack->putObject(a->event, "cc.Event");
            lua_pushnumber(L, a->acceleration->x);
            lua_pushnumber(L, a->acceleration->y);
            lua_pushnumber(L, a->acceleration->z);
            lua_pushnumber(L, a->acceleration->timestamp);
            argCount = 5;
            break;
        }
        case HandlerArgs::Custom:
            _stack->putObject(static_cast<veng::EventCustom*>(args), "cc.EventCustom");
            argCount = 1;
            break;
        case HandlerArgs::Key: {
            auto* a = static_cast<veng::KeyboardEventArgs*>(args);
            _stack->putInt(a->keyCode);
            _stack->putObject(a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Touch: {
            auto* a = static_cast<veng::TouchEventArgs*>(args);
            _stack->putObject(a->touch, "cc.Touch");
            _stack->putObject(a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Touches: {
            auto* a = static_cast<veng::TouchesEventArgs*>(args);
            lua_createtable(L, static_cast<int>(a->touches.size()), 0);
            int index = 1;
            for (veng::Touch* touch : a->touches) {
                if (!touch) continue;
                _stack->putObject(touch, "cc.Touch");
                lua_rawseti(L, -2, index++);
            }
            _stack->putObject(a->event, "cc.Event");
            argCount = 2;
            break;
        }
        case HandlerArgs::Mouse:
            _stack->putObject(static_cast<veng::MouseEventArgs*>(args)->event, "cc.Event");
            argCount = 1;
            break;
    }
    return _stack->closeDelivery(level, argCount);
}

int LuaEngine::dispatchHandlerEventWithResults(veng::HandlerKind kind, veng::HandlerEventData* data,
                                               int resultCount, const veng::ScriptResultCallback& callback) {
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
    int* index = nullptr;
    if (kind != veng::HANDLER_CELL_COUNT) {
        index = static_cast<veng::CellIndexEventArgs*>(data->args)->index;
        if (!index) return 0;
    }
    int functionId = findHandler(data->owner, kind);
    if (functionId == 0) return 0;
    _stack->putObject(asRef(data->owner), "cc.TableView");
    int argCount = 1;
    if (index) {
        _stack->putLong(*index);
        argCount = 2;
    }
    return _stack->callWithResults(functionId, argCount, fixedResults, callback);
}
