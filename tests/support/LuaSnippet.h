// Runs a chunk of Lua in a state and tells what came of it, as text.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace test_support {

struct SnippetResult {
    bool ok = false;
    std::string error;                // the error the chunk raised, as tostring gives it
    std::vector<std::string> values;  // tostring of each result

    // The results joined by `separator`, or "error: <error>".
    std::string joined(const std::string& separator) const;
    // The first result ("nil" when there is none), or the error.
    std::string first() const;
};

// Runs `code` as a chunk in protected mode and leaves the stack as it found
// it. The chunk is named `chunkName` in Lua's messages ("=name" for a name as
// it stands, see lua_load), or after its own text, as luaL_loadstring names a
// chunk, when none is given.
SnippetResult runSnippet(lua_State* L, const std::string& code, const char* chunkName = nullptr);

}  // namespace test_support
