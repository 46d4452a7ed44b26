// The records in which the engine and the bindings report events to the
// installed script engine. Plain data: every pointer is borrowed for the call.
#pragma once

#include <string>
#include <vector>

namespace veng {

class Ref;
class Node;
class Touch;
class Event;
class EventCustom;

// The number under which the script side keeps a Lua function for an object.
using HandlerKind = int;

enum HandlerKindValue : int {
    HANDLER_NODE = 0,
    HANDLER_MENU_TAP = 1,
    HANDLER_CALL_FUNC = 2,
    HANDLER_LAYER_TOUCHES = 4,
    HANDLER_LAYER_KEYPAD = 5,
    HANDLER_LAYER_ACCELEROMETER = 6,
    HANDLER_CONTROL_FIRST = 7,  // 7 + bit number of a 9-bit control event mask
    HANDLER_CONTROL_LAST = 15,
    HANDLER_WEBSOCKET_OPEN = 16,
    HANDLER_WEBSOCKET_MESSAGE = 17,
    HANDLER_WEBSOCKET_CLOSE = 18,
    HANDLER_WEBSOCKET_ERROR = 19,
    HANDLER_GL_DRAW = 20,
    HANDLER_SCROLL = 21,
    HANDLER_ZOOM = 22,
    HANDLER_CELL_TOUCHED = 23,
    HANDLER_CELL_HIGHLIGHT = 24,
    HANDLER_CELL_UNHIGHLIGHT = 25,
    HANDLER_CELL_WILL_RECYCLE = 26,
    HANDLER_CELL_SIZE = 27,
    HANDLER_CELL_AT_INDEX = 28,
    HANDLER_CELL_COUNT = 29,
    HANDLER_XHR_READY_STATE = 30,
    HANDLER_ASSETS_PROGRESS = 31,
    HANDLER_ASSETS_SUCCESS = 32,
    HANDLER_ASSETS_ERROR = 33,
    HANDLER_ARMATURE = 35,
    HANDLER_LISTENER_ACCELERATION = 36,
    HANDLER_LISTENER_CUSTOM = 37,
    HANDLER_KEY_PRESSED = 38,
    HANDLER_KEY_RELEASED = 39,
    HANDLER_TOUCH_BEGAN = 40,
    HANDLER_TOUCH_MOVED = 41,
    HANDLER_TOUCH_ENDED = 42,
    HANDLER_TOUCH_CANCELLED = 43,
    HANDLER_TOUCHES_BEGAN = 44,
    HANDLER_TOUCHES_MOVED = 45,
    HANDLER_TOUCHES_ENDED = 46,
    HANDLER_TOUCHES_CANCELLED = 47,
    HANDLER_MOUSE_DOWN = 48,
    HANDLER_MOUSE_UP = 49,
    HANDLER_MOUSE_MOVE = 50,
    HANDLER_MOUSE_SCROLL = 51,
    HANDLER_CONTACT_BEGIN = 53,
    HANDLER_CONTACT_PRESOLVE = 54,
    HANDLER_CONTACT_POSTSOLVE = 55,
    HANDLER_CONTACT_SEPARATE = 56,
    HANDLER_FOCUS = 57,
    HANDLER_SKELETON_START = 64,
    HANDLER_SKELETON_END = 65,
    HANDLER_SKELETON_COMPLETE = 66,
    HANDLER_SKELETON_EVENT = 67,
    HANDLER_CUSTOM_FIRST = 10000,
};

using ScriptEventKind = int;

enum ScriptEventKindValue : int {
    SCRIPT_EVENT_NODE = 0,
    SCRIPT_EVENT_MENU_TAP = 1,
    SCRIPT_EVENT_CALL_FUNC = 2,
    SCRIPT_EVENT_SCHEDULE = 3,
    SCRIPT_EVENT_TOUCH = 4,
    SCRIPT_EVENT_TOUCHES = 5,
    SCRIPT_EVENT_KEYPAD = 6,
    SCRIPT_EVENT_ACCELEROMETER = 7,
    SCRIPT_EVENT_CONTROL = 8,
    SCRIPT_EVENT_NAMED = 9,
};

// Node event action codes (SCRIPT_EVENT_NODE).
enum NodeEventAction : int {
    NODE_ON_ENTER = 0,
    NODE_ON_EXIT = 1,
    NODE_ON_ENTER_TRANSITION_DID_FINISH = 2,
    NODE_ON_EXIT_TRANSITION_DID_START = 3,
    NODE_ON_CLEANUP = 4,
};

// Touch action codes (SCRIPT_EVENT_TOUCH and SCRIPT_EVENT_TOUCHES).
enum TouchEventAction : int {
    TOUCH_ACTION_BEGAN = 0,
    TOUCH_ACTION_MOVED = 1,
    TOUCH_ACTION_ENDED = 2,
    TOUCH_ACTION_CANCELLED = 3,
};

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

struct ScriptEventRecord {
    ScriptEventKind kind;
    void* data;  // the kind's record below
};

// Kinds 0, 1, 2, 7, 8: the object the event is about and a kind-specific value
// (node: int* action code; call-func: Node* target; accelerometer:
// Acceleration*; control: int* event mask).
struct ObjectEventData {
    Ref* object;
    void* value;
};

struct TickEventData {
    int functionId;
    float elapsed;
    Node* node;  // not used
};

struct TouchEventData {
    int action;
    Node* node;
    Touch* touch;
    Event* event;  // not used
};

struct MultiTouchEventData {
    int action;
    Node* node;
    const std::vector<Touch*>* touches;
    Event* event;  // not used
};

struct KeyEventData {
    int keyCode;
    Node* node;
};

struct NamedEventData {
    int functionId;
    char name[64];          // NUL-terminated
    Ref* source;            // may be null
    char luaClassName[64];  // NUL-terminated, may be empty
};

// A listener, view, delegate or wrapper reporting through dispatchHandlerEvent.
struct HandlerEventData {
    void* owner;  // the object holding the handler
    void* args;   // the kind's argument record below
};

// Kinds 23 to 26: the table cell (an engine TableViewCell).
struct TableCellEventArgs {
    Ref* cell;
};

// Kinds 27 and 28.
struct CellIndexEventArgs {
    int* index;
};

// Kind 36.
struct AccelerationEventArgs {
    Acceleration* acceleration;
    Event* event;
};

// Kinds 38 and 39.
struct KeyboardEventArgs {
    int keyCode;
    Event* event;
};

// Kinds 40 to 43.
struct TouchEventArgs {
    Touch* touch;
    Event* event;
};

// Kinds 44 to 47.
struct TouchesEventArgs {
    std::vector<Touch*> touches;
    Event* event;
};

// Kinds 48 to 51.
struct MouseEventArgs {
    Event* event;
};

// Kind 35 (armature bindings).
enum ArmatureEventSubKind : int {
    ARMATURE_EVENT_MOVEMENT = 0,
    ARMATURE_EVENT_FRAME = 1,
    ARMATURE_EVENT_LOAD_PROGRESS = 2,
};

struct ArmatureEventData {
    int subKind;
    void* payload;  // ArmatureMovementData*, ArmatureFrameData* or float*
};

struct ArmatureMovementData {
    Ref* armature;  // an engine Armature
    int movementType;
    std::string movementId;
};

struct ArmatureFrameData {
    Ref* bone;  // an engine Bone
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

}  // namespace veng
