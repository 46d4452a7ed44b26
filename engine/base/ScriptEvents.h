// The records in which the engine and the bindings report events to the
// installed script engine. Plain data: every pointer is borrowed for the call.
// A feature's own records sit with the feature; the list of handler kinds
// sits with the script handlers (script/HandlerKinds.h).
#pragma once

namespace veng {

class Ref;
class Node;

// The number under which the script side keeps a Lua function for an object.
using HandlerKind = int;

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

}  // namespace veng
