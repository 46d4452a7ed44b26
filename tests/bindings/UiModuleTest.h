// A call-table fixture with the "ccui" module opened, and called(name) in Lua:
// the last call of the engine function `name` that the call recorder noted
// ("Button::create(\"a.png\", \"\", \"\", 0)"), or "none"; forgetCalls()
// empties the recorder.
#pragma once

#include <cstring>
#include <string>

extern "C" {
#include "lauxlib.h"
}

#include "bindings/lua_module_entries.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace bindings_test {

class UiModuleTest : public LuaCallTest {
protected:
    explicit UiModuleTest(const char* prelude) : LuaCallTest(prelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        const int top = lua_gettop(L);
        EXPECT_EQ(1, lua_veng_ui_open(L));
        EXPECT_EQ(top, lua_gettop(L));
        lua_pushcfunction(L, lastCallOf);
        lua_setglobal(L, "called");
        lua_pushcfunction(L, forgetCalls);
        lua_setglobal(L, "forgetCalls");
    }

private:
    static int forgetCalls(lua_State*) {
        veng::CallRecorder::clear();
        return 0;
    }

    static int lastCallOf(lua_State* L) {
        const std::string prefix = std::string(luaL_checkstring(L, 1)) + "(";
        const auto& calls = veng::CallRecorder::calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                lua_pushstring(L, it->c_str());
                return 1;
            }
        }
        lua_pushliteral(L, "none");
        return 1;
    }
};

}  // namespace bindings_test
