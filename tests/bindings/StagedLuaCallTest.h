// A fixture for tables of Lua calls that take input: each case on a fresh
// headless stage (HeadlessStage.h), with the ui module open (the focus
// listener's Lua methods come with it) and the Lua globals raise(input) and
// drain(), the end of a frame, after which what the pool held is held only
// by its owners.
#pragma once

#include <gtest/gtest.h>

#include "bindings/lua_module_entries.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

// A prelude for such tables: fireEvent(kind) raises one event of a kind
// through the dispatcher `d`, which the prelude defines before it: a custom
// event named "e", a mouse, key or focus event that the script makes, an
// acceleration, or ("touch" and "touches") a press and release of the left
// button on the stage's view.
#define BINDINGS_TEST_FIRE_EVENT                                                    \
    "local function fireEvent(kind)\n"                                              \
    "  if kind == 'custom' then d:dispatchEvent(cc.EventCustom:new('e'))\n"         \
    "  elseif kind == 'mouse' then d:dispatchEvent(cc.EventMouse:new(1))\n"         \
    "  elseif kind == 'key' then d:dispatchEvent(cc.EventKeyboard:new(65, true))\n" \
    "  elseif kind == 'focus' then d:dispatchEvent(cc.EventFocus:new(nil, nil))\n"  \
    "  elseif kind == 'acceleration' then raise('acceleration')\n"                  \
    "  else raise('press') raise('release') end\n"                                  \
    "end\n"

namespace bindings_test {

class StagedLuaCallTest : public LuaCallTest, protected test_support::HeadlessStage {
protected:
    StagedLuaCallTest(const char* prelude, const char* title) : LuaCallTest(prelude), _title(title) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        ASSERT_TRUE(openStage(_title));
        ASSERT_EQ(1, lua_veng_ui_open(L));
        installRaise(L);
        lua_register(L, "drain", drainFromLua);
    }

    void TearDown() override {
        director->setOpenGLView(nullptr);
        LuaCallTest::TearDown();
    }

private:
    const char* _title;
};

}  // namespace bindings_test
