// The core module registration: the module table, cc.Ref and both type-name
// maps.
#include <gtest/gtest.h>

#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/actions_base.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/events.h"
#include "bindings/auto/core/glview.h"
#include "bindings/auto/core/node_variants.h"
#include "bindings/lua_module_entries.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

TEST(CoreModuleTest, RefCountsAreVisibleThroughEveryClass) {
    lua_State* L = bindings_test::openState();
    // A created node starts with one reference, and the first number read below is still 1, so
    // pushing the node to Lua adds none.
    veng::Node* node = veng::Node::create();
    binding::push_result(L, node);
    lua_setglobal(L, "node");
    // The count goes from 1 to 2 with retain and back to 1 with release. release returns the node
    // itself, and the count can still be read afterwards because the first reference remains.
    EXPECT_EQ("1, 2, true, 1", bindings_test::run(L,
                                                  "local before = node:getReferenceCount()\n"
                                                  "node:retain()\n"
                                                  "local retained = node:getReferenceCount()\n"
                                                  "local same = rawequal(node:release(), node)\n"
                                                  "return before, retained, same, node:getReferenceCount()"));
    // An action reaches the same method through its own class, with no node involved.
    EXPECT_EQ("1", bindings_test::run(L, "return cc.Hide:create():getReferenceCount()"));
}

TEST(CoreModuleTest, ClassesAreRecordedInBothTypeNameMaps) {
    lua_State* L = bindings_test::openState();
    // The second entry is the bare class name; the Lua name is built from it below.
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::Ref), "Ref"},
        {&typeid(veng::Node), "Node"},
        {&typeid(veng::Action), "Action"},
        {&typeid(veng::ActionManager), "ActionManager"},
        {&typeid(veng::Hide), "Hide"},
        {&typeid(veng::EventCustom), "EventCustom"},
        {&typeid(veng::NodeGrid), "NodeGrid"},
        {&typeid(veng::ProtectedNode), "ProtectedNode"},
        {&typeid(veng::ParallaxNode), "ParallaxNode"},
        {&typeid(veng::Scene), "Scene"},
        {&typeid(veng::Application), "Application"},
        {&typeid(veng::Device), "Device"},
        {&typeid(veng::Console), "Console"},
        {&typeid(veng::AsyncTaskPool), "AsyncTaskPool"},
        {&typeid(veng::AutoPolygon), "AutoPolygon"},
        {&typeid(veng::GLView), "GLView"},
        {&typeid(veng::GLViewImpl), "GLViewImpl"},
    };
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        // The text of a type_info name depends on the compiler, so the key is taken from typeid
        // and never written out.
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
}

TEST(CoreModuleTest, RegistrationIsRepeatableAndLeavesTheStackAsFound) {
    lua_State* L = bindings_test::openState();
    lua_pushinteger(L, 5);  // whatever the caller has on the stack stays
    const int top = lua_gettop(L);
    // Called directly from C++ on a state that already has the classes, so this is a second
    // registration. It answers 1, yet the stack height must not change.
    EXPECT_EQ(1, lua_veng_define_classes(L));
    EXPECT_EQ(top, lua_gettop(L));
    // The hand-written additions follow the registration, as when a state
    // opens, so the state stays as opened for the tests after this one.
    EXPECT_EQ(0, lua_veng_add_manual(L));
    EXPECT_EQ(top, lua_gettop(L));
    // Removes the 5 pushed above, so the state goes on with the stack it had.
    lua_pop(L, 1);
    // The class tables must still be reachable under cc after being registered twice.
    EXPECT_EQ("table, table, table, table",
              bindings_test::run(
                  L, "return type(cc.Ref), type(cc.Node), type(cc.ActionInterval), type(cc.EventCustom)"));
}

}  // namespace
