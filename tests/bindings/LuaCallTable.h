// Runs Lua snippets in the real script host's state and reports what they
// returned, for tests written as tables of calls and their exact results.
#pragma once

#include <string>

struct lua_State;

namespace bindings_test {

// The script host's state with the script engine installed, so engine
// objects that die are cut loose from their userdata. Also registers the
// probe classes and turns the call recorder on, emptied.
lua_State* openState();

// Runs `code` as a chunk after a prelude defining err(f, ...): the text of
// the error f raises (without a position, as it is raised in a C function),
// or "no error". Returns tostring of every result joined with ", ", or
// "error: <message>" when the chunk itself fails. Checks the stack is left
// as found.
std::string run(lua_State* L, const std::string& code);

// Releases the objects autoreleased so far, as the end of a frame does.
void drainPool();

struct LuaCase {
    const char* code;
    const char* expected;
};

}  // namespace bindings_test
