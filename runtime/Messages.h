// Every text a binding raises, in one table.
//
// Scripts compare these texts byte for byte (trailing blanks and line breaks
// included), and the bindings they come from chose different ones for the
// same fault over the years. Each text is a named entry here, and the only
// way to raise one is a function of this header, so no binding formats a
// message of its own.
#pragma once

#include <cstddef>

#include "engine/base/CallRefusal.h"

struct lua_State;

namespace binding {

enum class Message : unsigned char {
    // The wrong-count message of each form of binding (the frame's Form).
    CountOfMethod,               // "<name> has wrong number of arguments: 1, was expecting 2 \n"
    CountOfStatic,               // "... was expecting 2\n "
    CountOfOverloadedStatic,     // "... was expecting 2"
    CountOfHandWritten,          // "... was expecting 2\n"
    CountOfHandWrittenTerse,     // "<name> wrong number of arguments: ..."
    CountOfHandWrittenIndented,  // " <name> has wrong number of arguments: ..."
    InvalidArguments,            // "invalid arguments in function '<binding>'"
    InvalidSelf,                 // "invalid 'self' in function '<binding>'"

    // The older hand-written classes that name the method and the class.
    CountOfMethodOfClass,     // "'open' function of XMLHttpRequest wrong number of arguments: ..."
    CountOfMethodOfClassHas,  // "'setFrameEventCallFunc' function of ActionTimeline has wrong number ..."
    CountOfFunctionOfClass,   // "cc.TextureCache:addImageAsync function of TextureCache has wrong ..."
    CountOfFunctionInNode,    // "cc.Node:getPosition function in Node has wrong number ..."
    CountInFunction,          // "'alignItemsInRows' has wrong number of arguments in <function>: ..."
    CountOfBareCreate,        // "create wrong number of arguments: ..."
    ErrorIn,                  // "error in tolua_veng_LayerMultiplex_create \n"

    // tolua++ packages.
    ToluaArgumentError,  // "#ferror in function '<name>'.", expanded by tolua's error function
    InvalidNamedSelf,    // "invalid '<object>' in function '<C function>'\n"

    // Texts of particular bindings.
    EmptyTable,             // a point or vertex list of no entries
    UnparsedParameters,     // a uniform-array setter whose location or count does not read
    ArrayNotAllocated,      // a uniform-array setter whose values found no memory
    TableSizeDiffers,       // a vertex-attribute table whose length is not the count given
    GLFunctionUnavailable,  // a gl function called before any context was made current
    MalformedSearch,        // a search pattern of enumerateChildren or findChildren that does not read

    // The host's checked tolua++ entries, its additions and its objects.
    InvalidArgumentTo,   // "Invalid argument #2 to getcfunction: string expected."
    InvalidCallOf,       // "Invalid call of __index: object and key expected."
    FreedByLastRelease,  // why Lua may not delete a reference-counted object
    ReleaseNotHeld,      // "release of a reference the script does not hold in function '<binding>'"
    TreeTooDeep,         // "addition of a child that would nest nodes deeper than 1000 in function '<binding>'"
    ActionsTooDeep,      // "parts that would nest actions deeper than 1000 in function '<binding>'"
    PartDeepened,        // "deeper parts for an action that is a part of another in function '<binding>'"
    NestedTooDeep,       // "stack overflow (calls into Lua nested deeper than 200)": the nesting bound's refusal
    ObjectWithoutClass,  // a log line: an object forgotten with no class recorded

    // The script host.
    ScriptAssert,         // "ASSERT FAILED ON LUA EXECUTE: <text>"
    ScriptPrint,          // a log line: what release_print prints
    UnhandledError,       // a log line: an error no script handler received
    UnhandledErrorValue,  // the same for an error value that is no text
};

// The entry's printf format.
const char* message_format(Message message);

// The text of an entry with its values, cut at `size` bytes; for the texts
// that another raising function (tolua's error) expands.
void format_message(char* text, std::size_t size, Message message, ...);

// Each raises its entry as a Lua error (positioned as luaL_error does);
// none returns.

// A wrong-count entry of the frame's forms, naming the binding's Lua name.
[[noreturn]] void raise_count_message(lua_State* L, Message entry, const char* luaName, int argc,
                                      int expected);
[[noreturn]] void raise_invalid_arguments_of(lua_State* L, const char* nativeName);
// An entry whose one value names a function: InvalidArguments,
// UnparsedParameters or ErrorIn.
[[noreturn]] void raise_naming(lua_State* L, Message entry, const char* function);
[[noreturn]] void raise_invalid_self_of(lua_State* L, const char* nativeName);

// "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n".
[[noreturn]] void raise_method_of_class_count(lua_State* L, const char* method, const char* className,
                                              int argc, int expected);
// The studio additions' shape, with "has" before "wrong". The class text is
// given as the message shows it (the bone's is "Bone ").
[[noreturn]] void raise_method_of_class_has_count(lua_State* L, const char* method, const char* classText,
                                                  int argc, int expected);
// "<luaName> function of <className> has wrong number of arguments: %d, was expecting %d\n".
[[noreturn]] void raise_function_of_class_count(lua_State* L, const char* luaName, const char* className,
                                                int argc, int expected);
// "<luaName> function in Node has wrong number of arguments: %d, was expecting %d\n".
[[noreturn]] void raise_function_in_node_count(lua_State* L, const char* luaName, int argc, int expected);
// "'<method>' has wrong number of arguments in <function>: %d, was expecting %d\n"
// (the menu's row and column layouts).
[[noreturn]] void raise_count_in_function(lua_State* L, const char* method, const char* function, int argc,
                                          int expected);
// The count message of "create" of "cc.Menu", which names neither class nor method.
[[noreturn]] void raise_bare_create_count(lua_State* L, int argc, int expected);
// "error in <function> \n": the one message of a creator whose arguments do not read.
[[noreturn]] void raise_error_in(lua_State* L, const char* function);

// "invalid '<object>' in function '<cFunction>'\n".
[[noreturn]] void raise_invalid_named_self(lua_State* L, const char* object, const char* cFunction);

// "Table's len equal 0".
[[noreturn]] void raise_empty_table(lua_State* L);
// "Parse params error in the <binding>".
[[noreturn]] void raise_unparsed_parameters(lua_State* L, const char* nativeName);
// "Allocate <array> in the <binding> failed!".
[[noreturn]] void raise_array_not_allocated(lua_State* L, const char* arrayName, const char* nativeName);
// "table size is  <length>,but input size is <count> \n".
[[noreturn]] void raise_table_size_differs(lua_State* L, std::size_t length, int count);
// "OpenGL function '<name>' is not available: no GL context has been made current".
[[noreturn]] void raise_gl_function_unavailable(lua_State* L, const char* glFunction);
// "search pattern '<pattern>' does not read: <why>" (engine/2d/ChildSearch.h
// says which patterns read).
[[noreturn]] void raise_malformed_search(lua_State* L, const char* pattern, const char* fault);

// The argument error of the tolua++ packages' `function` for the value at
// `index` (which may be negative: an entry fetched from a table argument)
// that is not of `expectedType`: "#ferror in function '<function>'."
// expanded by tolua's error function.
[[noreturn]] void tolua_raise_entry(lua_State* L, const char* function, int index, const char* expectedType);

// "Invalid argument #<index> to <function>: <expected> expected.".
[[noreturn]] void raise_invalid_argument_to(lua_State* L, int index, const char* function,
                                            const char* expected);
// "release of a reference the script does not hold in function '<nativeName>'":
// a release beyond the references the script took.
[[noreturn]] void raise_release_not_held(lua_State* L, const char* nativeName);
// The entry of the refusal the engine noted during the call of
// `nativeName` (CallRefusal.h), which it clears.
[[noreturn]] void raise_refused_call(lua_State* L, const char* nativeName);
// The nesting bound's refusal of a call from a script into the engine made
// without the C stack for the deepest walk it may start.
[[noreturn, gnu::cold]] void raise_nested_too_deep(lua_State* L);
// "Invalid call of <event>: <expected> expected.".
[[noreturn]] void raise_invalid_call_of(lua_State* L, const char* event, const char* expected);
// "ASSERT FAILED ON LUA EXECUTE: <text>", the text whole.
[[noreturn]] void raise_script_assert(lua_State* L, const char* text);

}  // namespace binding
