// What a binding says about itself in its messages: its description, which
// every generated and hand-written binding gives the frame and its readers.
#pragma once

#include "runtime/Messages.h"

namespace binding {

// How the binding is called; decides the wrong-count message.
enum class Form : unsigned char {
    New,                  // cc.X:new(...)
    Method,               // obj:m(...), argument 1 is self
    Static,               // cc.X:m(...), one engine function
    StaticOverloaded,     // cc.X:m(...), several engine functions
    HandWritten,          // a hand-written method that counts its arguments itself
    HandWrittenTerse,     // as HandWritten, without "has": "%s wrong number of arguments: ..."
    HandWrittenIndented,  // as HandWritten, after a leading blank: " %s has wrong number ..."

    // The older hand-written classes, whose count messages name the method
    // and its class (the Lua name's, without its module, unless the
    // description gives the class as the message shows it).
    MethodOfClass,     // "'open' function of XMLHttpRequest wrong number of arguments: ..."
    MethodOfClassHas,  // "'setFrameEventCallFunc' function of ActionTimeline has wrong number ..."
    FunctionOfClass,   // "cc.TextureCache:addImageAsync function of TextureCache has wrong ..."
    FunctionInNode,    // "cc.Node:getPosition function in Node has wrong number ..."
    CountInFunction,   // "'alignItemsInRows' has wrong number of arguments in <native name>: ..."
    BareCreate,        // "create wrong number of arguments: ...", which names nothing
};

// What a binding says about itself in its messages.
struct Binding {
    const char* luaName;     // "cc.Node:addChild", for the wrong-count message and the readers
    const char* nativeName;  // "lua_veng_Node_addChild", for the invalid-arguments message
    Form form;
    bool oneFunction;  // one engine function: read everything, then report invalid arguments
    int expected;      // the count the wrong-count message names
    // The class as an older class's count message shows it, where that is
    // not the Lua name's class ("Bone ", with its blank).
    const char* countClass = nullptr;
    // What an argument that does not read raises, naming `nativeName`:
    // invalid arguments, or a particular text of the message table that names
    // a function (UnparsedParameters, ErrorIn).
    Message unreadable = Message::InvalidArguments;
};

// The description `b` with the count message of another form: a shared
// template whose binding counts in an older class's way, named by additions
// rows whose description gives the hand-written form.
constexpr Binding with_form(Binding b, Form form) {
    b.form = form;
    return b;
}

}  // namespace binding
