// The engine module entries that the state opener and the launch call:
// each returns its documented result and leaves the Lua stack as found, also
// when "_G" is not a table; the core classes exist with their bases.
#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

using ModuleEntriesTest = LuaHostTest;

// Calls each entry straight from C++ instead of through lua_call, so no results are moved or
// trimmed and anything an entry leaves behind stays visible on the stack.
TEST_F(ModuleEntriesTest, EveryEntryLeavesTheStackAsFound) {
    struct Entry {
        const char* name;
        int (*entry)(lua_State*);
        // The number the entry returns, not a count of values it pushes: even an entry that
        // returns 1 must leave just the mark.
        int expected;
    };
    const Entry entries[] = {
        {"lua_veng_define_classes", lua_veng_define_classes, 1},
        {"lua_veng_gl_define_classes", lua_veng_gl_define_classes, 1},
        {"lua_veng_add_manual", lua_veng_add_manual, 0},
        {"lua_veng_experimental_define_classes", lua_veng_experimental_define_classes, 1},
        {"lua_veng_experimental_add_manual", lua_veng_experimental_add_manual, 0},
        {"lua_veng_GLNode_add_methods", lua_veng_GLNode_add_methods, 1},
        {"lua_veng_physics_define_classes", lua_veng_physics_define_classes, 1},
        {"lua_veng_physics_add_manual", lua_veng_physics_add_manual, 0},
        {"lua_veng_deprecated_define_classes", lua_veng_deprecated_define_classes, 0},
        {"lua_veng_deprecated_add_manual", lua_veng_deprecated_add_manual, 0},
        {"lua_veng_simpleaudio_open", lua_veng_simpleaudio_open, 1},
        {"lua_veng_network_open", lua_veng_network_open, 1},
        {"lua_veng_builder_open", lua_veng_builder_open, 1},
        {"lua_veng_studio_open", lua_veng_studio_open, 1},
        {"lua_veng_ui_open", lua_veng_ui_open, 1},
        {"lua_veng_extension_open", lua_veng_extension_open, 1},
        {"lua_veng_spine_open", lua_veng_spine_open, 1},
        {"lua_veng_3d_open", lua_veng_3d_open, 1},
        {"lua_veng_audioengine_open", lua_veng_audioengine_open, 1},
        {"lua_veng_physics3d_open", lua_veng_physics3d_open, 1},
        {"lua_veng_navmesh_open", lua_veng_navmesh_open, 1},
    };
    // Two passes over the table: the first assignment changes nothing, the second keeps the
    // globals table in saved_G and puts 5 in its "_G" field. Plain global names still resolve in
    // the second pass, because Lua finds them through the state's own globals table and not
    // through that field.
    for (const char* globals : {"_G = _G", "saved_G = _G _G = 5"}) {
        ASSERT_EQ(run(globals), "");
        for (const Entry& e : entries) {
            // The mark shows both kinds of damage: a value too many changes the top, and a value
            // popped or replaced below changes index 1.
            lua_pushstring(L, "mark");
            EXPECT_EQ(e.entry(L), e.expected) << e.name;
            ASSERT_EQ(lua_gettop(L), 1) << e.name;
            EXPECT_STREQ(lua_tostring(L, 1), "mark") << e.name;
            lua_settop(L, 0);
        }
    }
    // saved_G is still reachable as a plain global while "_G" is 5, so the script can put the
    // table back itself.
    ASSERT_EQ(run("_G = saved_G saved_G = nil"), "");
}

// A generated entry registers its module only while "_G" is a table.
TEST_F(ModuleEntriesTest, AGeneratedEntryRegistersNothingWithoutAGlobalTable) {
    // Clearing ccs first matters: a table registered earlier would otherwise make the later nil
    // check fail for the wrong reason.
    ASSERT_EQ(run("ccs = nil saved_G = _G _G = 5"), "");
    EXPECT_EQ(lua_veng_studio_open(L), 1);
    // The table has to be back before the check, since rawget needs one as its first argument.
    ASSERT_EQ(run("_G = saved_G saved_G = nil"), "");
    EXPECT_EQ(run("assert(rawget(_G, 'ccs') == nil)"), "");
    // The same call with the table restored does register, which ties the earlier absence to "_G"
    // alone.
    EXPECT_EQ(lua_veng_studio_open(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(run("assert(type(ccs) == 'table' and type(ccs.AlphaFrame) == 'table')"), "");
}

TEST_F(ModuleEntriesTest, TheCoreClassesExistWithTheirBases) {
    struct Case {
        const char* luaClass;
        // Null means that just the class's metatable is checked, with no object pushed.
        const char* base;
    };
    const Case cases[] = {
        {"cc.Node", "cc.Ref"},  {"cc.MenuItem", "cc.Node"},     {"cc.Touch", "cc.Ref"},
        {"cc.Event", "cc.Ref"}, {"cc.EventCustom", "cc.Event"}, {"ScriptHandlerMgr", nullptr},
    };
    for (const Case& c : cases) {
        luaL_getmetatable(L, c.luaClass);
        EXPECT_TRUE(lua_istable(L, -1)) << c.luaClass;
        lua_pop(L, 1);
        if (!c.base) continue;
        // An object of the class is a kind of its base.
        auto* object = new TestObject();
        // The object is boxed under the class in the table, so the check below follows the
        // registered inheritance and not the C++ type of TestObject.
        stack->putObject(object, c.luaClass);
        tolua_Error err;
        EXPECT_TRUE(tolua_isusertype(L, lua_gettop(L), c.base, 0, &err)) << c.luaClass;
        lua_pop(L, 1);
        object->release();
    }
    // The metatables above sit in the registry; scripts reach classes through the nested cc table,
    // so that path is checked separately.
    EXPECT_EQ(run("assert(type(cc.Node) == 'table' and type(cc.EventCustom) == 'table')"), "");
}

}  // namespace
}  // namespace script_test
