#include "tests/bindings/ProbeEngine.h"

#include "tests/bindings/generated/probe/probe.h"

namespace veng {
int ProbeOwned::alive = 0;
}  // namespace veng

// The one hand-written binding of the probe classes: stands for bindings that
// a description marks hand-written but registers like the generated ones.
int lua_veng_ProbeHolder_fetch(lua_State* L) {
    lua_pushnumber(L, 42);
    return 1;
}
