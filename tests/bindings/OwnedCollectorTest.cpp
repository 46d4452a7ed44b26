// The collector of a Lua-owned engine class called by a script: anything but
// an object of the class is refused, and an object it destroys is forgotten
// by its userdata, so neither a second call nor the garbage collector
// destroys it again.
#include <gtest/gtest.h>

#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/ProbeEngine.h"

namespace {

class OwnedCollectorTest : public bindings_test::LuaCallTest {
protected:
    OwnedCollectorTest() : LuaCallTest("local collect = cc.ProbeOwned['.collector'] ") {}
};

TEST_F(OwnedCollectorTest, RefusesForeignValuesAndForgetsWhatItDestroys) {
    const int before = veng::ProbeOwned::alive;
    expectTable({
        {"return err(collect, cc.Node:create())",
         "error in function '.collector'.\n     argument #1 is 'cc.Node'; 'cc.ProbeOwned' expected.\n"},
        {"return err(collect)",
         "error in function '.collector'.\n     argument #1 is '[no object]'; 'cc.ProbeOwned' expected.\n"},
        {"return err(collect, 1)",
         "error in function '.collector'.\n     argument #1 is 'number'; 'cc.ProbeOwned' expected.\n"},
        {"local o = cc.ProbeOwned:new() collect(o) return tolua.isnull(o), err(o.getValue, o)",
         "true, invalid 'self' in function 'lua_veng_ProbeOwned_getValue'"},
        {"local o = cc.ProbeOwned:new() collect(o) collect(o) o = nil collectgarbage() collectgarbage() "
         "return 1",
         "1"},
    });
    EXPECT_EQ("", run("collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, veng::ProbeOwned::alive);
}

}  // namespace
