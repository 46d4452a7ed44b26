// The hand-written additions of the extension module, which its entry runs
// right after the generated classes: none are registered yet.
#include <lua.hpp>

int lua_veng_extension_add_manual(lua_State* /*L*/) { return 0; }
