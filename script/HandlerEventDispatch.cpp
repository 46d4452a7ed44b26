// The script host's deliveries of handler events: the table views' and
// scroll views' events and questions, the asset manager's reports, the
// armature's events and the event listeners' events. Each finds the handler
// of the owner and kind wherever it was filed, pushes exactly the kind's
// arguments on that handler's state and calls it there; the Lua stack is
// left at the level the delivery found.
#include "script/HandlerEventDispatch.h"

#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/extension/TableView.h"
#include "engine/studio/armature/Armature.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/ObjectConversions.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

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

// Kinds whose args share a struct fall into one shape, so argsComplete and the push switch in
// deliver_handler_event work on shapes alone. The args arrive as void*, and the shape is what
// picks the cast: a kind listed under the wrong shape would be read as another struct.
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
            // HANDLER_CELL_SIZE, HANDLER_CELL_AT_INDEX and HANDLER_CELL_COUNT end here too,
            // because they expect results back and go through deliver_handler_event_with_results.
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
            // An empty list refuses the event, but the entries are not looked at here: a list
            // holding one null touch passes and reaches the handler as an empty table.
            return a->event && !a->touches.empty();
        }
        case HandlerArgs::Mouse:
            return static_cast<veng::MouseEventArgs*>(args)->event != nullptr;
        case HandlerArgs::Unknown:
            return false;
        default:
            // TableView, Nothing, Int and Custom need no more than a non-null args, which
            // deliver_handler_event has checked before it asks.
            return true;
    }
}

// Chooses what to push by subKind, which also fixes the type behind the void* payload. It opens
// its own delivery, and an unlisted subKind leaves that delivery without a call.
int deliverArmature(const LuaHandler& handler, const veng::ArmatureEventData& data) {
    LuaDelivery delivery(handler.borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    switch (data.subKind) {
        case veng::ARMATURE_EVENT_MOVEMENT: {
            auto* movement = static_cast<veng::ArmatureMovementData*>(data.payload);
            push_object_to_lua(L, "ccs.Armature", movement->armature);
            lua_pushinteger(L, movement->movementType);
            lua_pushstring(L, movement->movementId.c_str());
            delivery.call(3);
            break;
        }
        case veng::ARMATURE_EVENT_FRAME: {
            auto* frame = static_cast<veng::ArmatureFrameData*>(data.payload);
            push_object_to_lua(L, "ccs.Bone", frame->bone);
            lua_pushstring(L, frame->frameEventName.c_str());
            lua_pushinteger(L, frame->originFrameIndex);
            lua_pushinteger(L, frame->currentFrameIndex);
            // The count must match the pushes of the case: bone, event name and two indices make
            // 4, against 3 for a movement and 1 for a load progress.
            delivery.call(4);
            break;
        }
        case veng::ARMATURE_EVENT_LOAD_PROGRESS:
            // Here the payload points straight at a float, not at a struct as in the two cases
            // above.
            lua_pushnumber(L, *static_cast<float*>(data.payload));
            delivery.call(1);
            break;
        default:
            break;
    }
    // Armature events never answer: the call's result is not passed on.
    return 0;
}

}  // namespace

// Works through the refusals that answer 0 (null data, incomplete args, no handler filed, no
// delivery) before anything is pushed. For HANDLER_KEY_PRESSED, say, the shape is Key, two values
// are pushed, and the answer of call(2) is returned.
int deliver_handler_event(veng::HandlerKind kind, veng::HandlerEventData* data) {
    // Null args end the event even for HANDLER_ASSETS_SUCCESS, which pushes nothing, so its sender
    // must still pass some pointer.
    if (!data || !data->owner || !data->args) return 0;
    void* owner = data->owner;
    void* args = data->args;
    const HandlerArgs shape = handlerArgs(kind);
    if (!argsComplete(shape, args)) return 0;
    const LuaHandler* handler = ScriptHandlerMgr::filed(owner, kind);
    if (!handler) return 0;
    // Must come before the delivery below is opened, since deliverArmature opens one itself for
    // the same handler.
    if (shape == HandlerArgs::Armature)
        return deliverArmature(*handler, *static_cast<veng::ArmatureEventData*>(args));

    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    int argCount = 0;
    switch (shape) {
        case HandlerArgs::TableView:
            // The table view is the owner the handler was filed under; args pass the null check
            // but are not read for this shape.
            push_object_to_lua(L, "cc.TableView", asRef(owner));
            argCount = 1;
            break;
        case HandlerArgs::TableCell:
            push_object_to_lua(L, "cc.TableView", asRef(owner));
            push_object_to_lua(L, "cc.TableViewCell", static_cast<veng::TableCellEventArgs*>(args)->cell);
            argCount = 2;
            break;
        case HandlerArgs::Int:
            lua_pushinteger(L, *static_cast<int*>(args));
            argCount = 1;
            break;
        case HandlerArgs::Nothing:
            break;
        // With these two cases named and no default, a compiler that warns about unhandled
        // enumerators will point at a shape added later but not pushed here.
        case HandlerArgs::Armature:  // delivered above
        case HandlerArgs::Unknown:   // refused by argsComplete
            break;
        case HandlerArgs::Acceleration: {
            auto* a = static_cast<veng::AccelerationEventArgs*>(args);
            push_object_to_lua(L, "cc.Event", a->event);
            lua_pushnumber(L, a->acceleration->x);
            lua_pushnumber(L, a->acceleration->y);
            lua_pushnumber(L, a->acceleration->z);
            lua_pushnumber(L, a->acceleration->timestamp);
            argCount = 5;
            break;
        }
        case HandlerArgs::Custom:
            // args is the event itself and not a struct around it, so the sender must have passed
            // an EventCustom pointer: a cast from void* cannot adjust a base class pointer.
            push_object_to_lua(L, "cc.EventCustom", static_cast<veng::EventCustom*>(args));
            argCount = 1;
            break;
        case HandlerArgs::Key: {
            auto* a = static_cast<veng::KeyboardEventArgs*>(args);
            lua_pushinteger(L, a->keyCode);
            push_object_to_lua(L, "cc.Event", a->event);
            argCount = 2;
            break;
        }
        case HandlerArgs::Touch: {
            auto* a = static_cast<veng::TouchEventArgs*>(args);
            push_object_to_lua(L, "cc.Touch", a->touch);
            push_object_to_lua(L, "cc.Event", a->event);
            argCount = 2;
            break;
        }
        case HandlerArgs::Touches: {
            auto* a = static_cast<veng::TouchesEventArgs*>(args);
            lua_createtable(L, static_cast<int>(a->touches.size()), 0);
            // Counts the touches stored, not the places in the list, so a skipped null leaves no
            // hole: {A, null, B} becomes t[1] = A, t[2] = B.
            int index = 1;
            for (veng::Touch* touch : a->touches) {
                if (!touch) continue;
                push_object_to_lua(L, "cc.Touch", touch);
                lua_rawseti(L, -2, index++);
            }
            push_object_to_lua(L, "cc.Event", a->event);
            argCount = 2;
            break;
        }
        case HandlerArgs::Mouse:
            push_object_to_lua(L, "cc.Event", static_cast<veng::MouseEventArgs*>(args)->event);
            argCount = 1;
            break;
    }
    return delivery.call(argCount);
}

int deliver_handler_event_with_results(veng::HandlerKind kind, veng::HandlerEventData* data, int resultCount,
                                       const veng::ScriptResultCallback& callback) {
    // The kind fixes how many results are asked for, and resultCount only has to be positive:
    // HANDLER_CELL_SIZE with a resultCount of 1 still hands the callback 2.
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
    // Stays null for HANDLER_CELL_COUNT, whose handler gets the table view alone; the same null
    // later decides between one argument and two. For the other two kinds a null index pointer
    // ends the question with 0.
    int* index = nullptr;
    if (kind != veng::HANDLER_CELL_COUNT) {
        index = static_cast<veng::CellIndexEventArgs*>(data->args)->index;
        if (!index) return 0;
    }
    const LuaHandler* handler = ScriptHandlerMgr::filed(data->owner, kind);
    if (!handler) return 0;
    LuaDelivery delivery(handler->borrow());
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    push_object_to_lua(L, "cc.TableView", asRef(data->owner));
    int argCount = 1;
    if (index) {
        lua_pushnumber(L, static_cast<double>(*index));
        argCount = 2;
    }
    // The callback reads the results where they lie and pops them itself.
    if (!delivery.callForResults(argCount, fixedResults)) return 0;
    // Runs while `delivery` is still in scope, with the results on top of L. The 1 returned
    // afterwards reports the call's success, whether or not a callback was given.
    if (callback) callback(L, fixedResults);
    return 1;
}
