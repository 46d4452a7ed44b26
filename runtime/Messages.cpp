/*
 * Turns entries of one format table into text and raises them as Lua errors. Most of the raising
 * functions only put their values in the order of their entry's conversions and hand them to
 * raise, which formats in C, adds the script's position and leaves through lua_error. The tolua
 * entry and the script assertion end in tolua_error and luaL_error instead. A format is picked at
 * run time, so the compiler can't check the values against it: change a format and the functions
 * that fill it together.
 */
#include "runtime/Messages.h"

#include <cstdarg>
#include <cstdio>

#include <tolua++.h>

namespace binding {

namespace {

// In the order of Message.
constexpr const char* kFormats[] = {
    "%s has wrong number of arguments: %d, was expecting %d \n",
    "%s has wrong number of arguments: %d, was expecting %d\n ",
    "%s has wrong number of arguments: %d, was expecting %d",
    "%s has wrong number of arguments: %d, was expecting %d\n",
    "%s wrong number of arguments: %d, was expecting %d\n",
    " %s has wrong number of arguments: %d, was expecting %d\n",
    "invalid arguments in function '%s'",
    "invalid 'self' in function '%s'",

    "'%s' function of %s wrong number of arguments: %d, was expecting %d\n",
    "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n",
    "%s function of %s has wrong number of arguments: %d, was expecting %d\n",
    "%s function in Node has wrong number of arguments: %d, was expecting %d\n",
    "'%s' has wrong number of arguments in %s: %d, was expecting %d\n",
    "create wrong number of arguments: %d, was expecting %d\n",
    "error in %s \n",

    "#ferror in function '%s'.",
    "invalid '%s' in function '%s'\n",

    "Table's len equal 0",
    "Parse params error in the %s",
    "Allocate %s in the %s failed!",
    "table size is  %zu,but input size is %d \n",
    "OpenGL function '%s' is not available: no GL context has been made current",
    "search pattern '%s' does not read: %s",

    "Invalid argument #%d to %s: %s expected.",
    "Invalid call of %s: %s expected.",
    "freed by its last release",
    "release of a reference the script does not hold in function '%s'",
    "addition of a child that would nest nodes deeper than %d in function '%s'",
    "parts that would nest actions deeper than %d in function '%s'",
    "deeper parts for an action that is a part of another in function '%s'",
    "stack overflow (calls into Lua nested deeper than 200)",
    "[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n",

    "ASSERT FAILED ON LUA EXECUTE: %s",
    "[LUA-print] %s",
    "[LUA ERROR] %s",
    "[LUA ERROR] (error object is a %s value)",
};
// Compares counts only: the last entry has index 35, so 36 formats are needed. Two formats in
// swapped places still compile and give each other's text, so a new entry goes at the same place
// in both lists.
static_assert(sizeof kFormats / sizeof kFormats[0] ==
                  static_cast<std::size_t>(Message::UnhandledErrorValue) + 1,
              "one format per message");

// Lua's own formatting knows too few conversions (no %zu), so the text is
// made here and raised as luaL_error raises, with the caller's position.
[[noreturn]] void raise(lua_State* L, Message message, ...) {
    // A plain array, because lua_error may leave by longjmp, which runs no destructors. Text past
    // 511 bytes is cut.
    char text[512];
    va_list values;
    va_start(values, message);
    std::vsnprintf(text, sizeof text, message_format(message), values);
    va_end(values);
    // Level 1 is the function that called the running binding, so the position is the script's
    // line. Without line information luaL_where pushes an empty string, which keeps the two
    // operands lua_concat takes.
    luaL_where(L, 1);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

}  // namespace

// The enumerator's value is the index, with no range check, so only declared entries may be
// passed.
const char* message_format(Message message) { return kFormats[static_cast<std::size_t>(message)]; }

// Works without a Lua state and raises nothing. With a nonzero size the result is terminated even
// when cut.
void format_message(char* text, std::size_t size, Message message, ...) {
    va_list values;
    va_start(values, message);
    std::vsnprintf(text, size, message_format(message), values);
    va_end(values);
}

// Fits only entries that take one string and then two ints. With CountOfHandWritten, "cc.Node:f",
// 1 and 2 the text is "cc.Node:f has wrong number of arguments: 1, was expecting 2" and a line
// break. An entry with two names would read argc as a string pointer.
void raise_count_message(lua_State* L, Message entry, const char* luaName, int argc, int expected) {
    raise(L, entry, luaName, argc, expected);
}

void raise_invalid_arguments_of(lua_State* L, const char* nativeName) {
    raise(L, Message::InvalidArguments, nativeName);
}

// The entry is the caller's choice, so it must be one whose format has a single %s and nothing
// else.
void raise_naming(lua_State* L, Message entry, const char* function) { raise(L, entry, function); }

void raise_invalid_self_of(lua_State* L, const char* nativeName) {
    raise(L, Message::InvalidSelf, nativeName);
}

void raise_method_of_class_count(lua_State* L, const char* method, const char* className, int argc,
                                 int expected) {
    raise(L, Message::CountOfMethodOfClass, method, className, argc, expected);
}

void raise_method_of_class_has_count(lua_State* L, const char* method, const char* classText, int argc,
                                     int expected) {
    raise(L, Message::CountOfMethodOfClassHas, method, classText, argc, expected);
}

// Takes the full Lua name, which this format shows without the quotes that the two method forms
// above put around theirs.
void raise_function_of_class_count(lua_State* L, const char* luaName, const char* className, int argc,
                                   int expected) {
    raise(L, Message::CountOfFunctionOfClass, luaName, className, argc, expected);
}

void raise_function_in_node_count(lua_State* L, const char* luaName, int argc, int expected) {
    raise(L, Message::CountOfFunctionInNode, luaName, argc, expected);
}

// The function's name comes before both counts, as in the format, though it reads as a place.
void raise_count_in_function(lua_State* L, const char* method, const char* function, int argc, int expected) {
    raise(L, Message::CountInFunction, method, function, argc, expected);
}

// The format begins with the count, so no name may be passed ahead of argc.
void raise_bare_create_count(lua_State* L, int argc, int expected) {
    raise(L, Message::CountOfBareCreate, argc, expected);
}

void raise_error_in(lua_State* L, const char* function) { raise(L, Message::ErrorIn, function); }

void raise_invalid_named_self(lua_State* L, const char* object, const char* cFunction) {
    raise(L, Message::InvalidNamedSelf, object, cFunction);
}

void raise_empty_table(lua_State* L) { raise(L, Message::EmptyTable); }

void raise_unparsed_parameters(lua_State* L, const char* nativeName) {
    raise(L, Message::UnparsedParameters, nativeName);
}

void raise_array_not_allocated(lua_State* L, const char* arrayName, const char* nativeName) {
    raise(L, Message::ArrayNotAllocated, arrayName, nativeName);
}

// The length must stay a std::size_t and the count an int: the format reads them with %zu and %d,
// and varargs convert neither to the other.
void raise_table_size_differs(lua_State* L, std::size_t length, int count) {
    raise(L, Message::TableSizeDiffers, length, count);
}

void raise_gl_function_unavailable(lua_State* L, const char* glFunction) {
    raise(L, Message::GLFunctionUnavailable, glFunction);
}

void raise_malformed_search(lua_State* L, const char* pattern, const char* fault) {
    raise(L, Message::MalformedSearch, pattern, fault);
}

// The leading "#f" tells tolua_error that this is a function argument error; it drops the mark and
// adds the index, the type found and the type expected from err. An array of 0 selects the wording
// for a single value. A long name is cut at the end of the buffer, so the mark survives.
void tolua_raise_entry(lua_State* L, const char* function, int index, const char* expectedType) {
    tolua_Error err{};
    err.index = index;
    err.array = 0;
    err.type = expectedType;
    char text[160];
    format_message(text, sizeof text, Message::ToluaArgumentError, function);
    tolua_error(L, text, &err);
    __builtin_unreachable();
}

// The index goes first, since the format's %d precedes both strings.
void raise_invalid_argument_to(lua_State* L, int index, const char* function, const char* expected) {
    raise(L, Message::InvalidArgumentTo, index, function, expected);
}

void raise_release_not_held(lua_State* L, const char* nativeName) {
    raise(L, Message::ReleaseNotHeld, nativeName);
}

// Chooses the entry from the refusal the engine noted. The two depth entries take the limit before
// the name, while PartDeepened takes the name alone.
void raise_refused_call(lua_State* L, const char* nativeName) {
    const veng::CallRefusal why = veng::callRefusal();
    // Cleared before raising, because raise doesn't come back; a refusal left set would still be
    // there for a later call.
    veng::clearCallRefusal();
    switch (why) {
        case veng::CallRefusal::ActionsTooDeep:
            raise(L, Message::ActionsTooDeep, veng::kMaxActionDepth, nativeName);
        case veng::CallRefusal::PartDeepened:
            raise(L, Message::PartDeepened, nativeName);
        // Any other value is reported as a tree nested too deep. The cases need no break, since
        // raise never returns.
        default:
            raise(L, Message::TreeTooDeep, veng::kMaxTreeDepth, nativeName);
    }
}

void raise_nested_too_deep(lua_State* L) { raise(L, Message::NestedTooDeep); }

void raise_invalid_call_of(lua_State* L, const char* event, const char* expected) {
    raise(L, Message::InvalidCallOf, event, expected);
}

// luaL_error adds the position itself, as raise does by hand. This entry's format must keep to
// conversions that Lua's own formatter knows, such as the %s it has now.
void raise_script_assert(lua_State* L, const char* text) {
    // Lua formats it: the assertion's text may be longer than any buffer here.
    luaL_error(L, message_format(Message::ScriptAssert), text);
    __builtin_unreachable();
}

}  // namespace binding
