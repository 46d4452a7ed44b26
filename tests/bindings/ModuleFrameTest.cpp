// What the editor and optional modules add to the binding frame, through the
// second probe module: a base from an earlier module in the same namespace
// table, a Lua base that no registration declares, bindings named after the
// engine function they call, the records of those modules, an object taken by
// reference, and plain engine objects destroyed while Lua holds them.
#include <gtest/gtest.h>

#include "engine/base/PlainObjects.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/ProbeEngine.h"
#include "tests/bindings/generated/addon/addon.h"

namespace {

const char* kModuleFramePrelude =
    "local a = cc.ProbeAddon:new()\n"
    "local r = cc.ProbeRecords:new()\n";

class ModuleFrameTest : public bindings_test::LuaCallTest {
protected:
    ModuleFrameTest() : LuaCallTest(kModuleFramePrelude) {}
};

TEST_F(ModuleFrameTest, AClassMayNameABaseOfAnEarlierModule) {
    expectTable({
        {"a:setInt(5) return tolua.type(a), a:getInt(), a:measure('x')", "cc.ProbeAddon, 5, 0"},
        // Both modules fill the one "cc" table, beside the core's classes.
        {"return type(cc.Probe), type(cc.ProbeAddon), type(cc.Node)", "table, table, table"},
        {"return rawequal(getmetatable(cc.ProbeAddon), cc.Probe)", "true"},
    });
}

TEST_F(ModuleFrameTest, AnUnregisteredBaseGivesNothingToInherit) {
    expectTable({
        {"local p = cc.ProbeProcess:new() p:setLevel(3) return tolua.type(p), p:getLevel()",
         "cc.ProbeProcess, 3"},
        {"local p = cc.ProbeProcess:new() return p.retain, p.getReferenceCount", "nil, nil"},
        {"return r:holdsRef(r), r:holdsRef(nil)", "true, false"},
        {"return err(r.holdsRef, r, cc.ProbeProcess:new())",
         "invalid arguments in function 'lua_veng_addon_ProbeRecords_holdsRef'"},
        {"local reg = debug.getregistry() return reg.tolua_super[reg['cc.ProbeProcess']]['cc.ProbeBaseless']",
         "true"},
    });
}

TEST_F(ModuleFrameTest, RenamedBindingsTakeTheEngineFunctionsName) {
    expectTable({
        {"return err(a.measure, a, {})",
         "invalid arguments in function 'lua_veng_addon_ProbeAddon_measureLength'"},
        {"return err(a.measure, a)",
         "cc.ProbeAddon:measureLength has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.ProbeAddon.stop, cc.ProbeAddon, 1)",
         "cc.ProbeAddon:end has wrong number of arguments: 1, was expecting 0\n "},
        {"return rawequal(cc.ProbeAddon:stop(), cc.ProbeAddon)", "true"},
        // The class table holds the Lua name only.
        {"return rawget(cc.ProbeAddon, 'measure') ~= nil, rawget(cc.ProbeAddon, 'measureLength')",
         "true, nil"},
    });
    EXPECT_EQ("ProbeAddon::end()", veng::CallRecorder::last());
}

TEST_F(ModuleFrameTest, TheRecordsOfTheModulesTravelAsTables) {
    expectTable({
        {"r:setMaterial({density = 1, restitution = 0.5, friction = 0.25}) local m = r:getMaterial() "
         "return m.density, m.restitution, m.friction",
         "1, 0.5, 0.25"},
        {"r:setAnimationInfo({name = 'walk', startIndex = 2, endIndex = 9.7}) local i = r:getAnimationInfo() "
         "return i.name, i.startIndex, i.endIndex",
         "walk, 2, 9"},
        {"r:setAgentParam({maxSpeed = 7}) return r:getAgentMaxSpeed(), r:getAgentUpdateFlags()", "7, 27"},
        {"r:setTexParams({minFilter = 1, magFilter = 2, wrapS = 3, wrapT = 0x812F}) return r:getTexWrapT()",
         "33071"},
        {"local l = r:getOffMeshLink() return l.startPosition.x, l.startPosition.z, l.endPosition.y",
         "1, 3, 5"},
        {"local v = r:getVertexAttrib() return v.size, v.type, v.vertexAttrib, v.attribSizeBytes",
         "3, 5126, 1, 12"},
        {"local c = r:getContact(true) return #c.points, c.points[2].x, c.normal.y, c.POINT_MAX",
         "2, 3, 1, 4"},
        // No contact pushes nothing: the call's one result is its argument.
        {"return r:getContact(false)", "false"},
        {"return err(r.setMaterial, r, 5)",
         "invalid arguments in function 'lua_veng_addon_ProbeRecords_setMaterial'"},
        {"return err(r.setAnimationInfo, r, 'walk')",
         "invalid arguments in function 'lua_veng_addon_ProbeRecords_setAnimationInfo'"},
        {"return err(r.setAgentParam, r, nil)",
         "invalid arguments in function 'lua_veng_addon_ProbeRecords_setAgentParam'"},
        {"return err(r.setTexParams, r, true)",
         "invalid arguments in function 'lua_veng_addon_ProbeRecords_setTexParams'"},
    });
}

TEST_F(ModuleFrameTest, AnObjectTakenByReferenceRefusesNil) {
    expectTable({
        {"return err(a.copyFrom, a, nil)",
         "invalid arguments in function 'lua_veng_addon_ProbeAddon_copyFrom'"},
        {"return err(a.copyFrom, a, cc.Node:new())",
         "invalid arguments in function 'lua_veng_addon_ProbeAddon_copyFrom'"},
        {"return rawequal(a:copyFrom(cc.ProbeAddon:new()), a)", "true"},
    });
    veng::CallRecorder::clear();
    EXPECT_EQ("", run("a:copyFrom(cc.Probe:new())"));
    EXPECT_EQ("ProbeAddon::copyFrom({...})", veng::CallRecorder::last());
}

TEST_F(ModuleFrameTest, APlainSingletonDestroyedByTheEngineCutsItsUserdataLoose) {
    expectTable({
        {"local s = cc.ProbeService:getInstance() local v = s:getValue() cc.ProbeService:destroyInstance() "
         "return v, err(s.getValue, s)",
         "11, invalid 'self' in function 'lua_veng_addon_ProbeService_getValue'"},
        // The next instance, wherever it lives, has a userdata of its own.
        {"local s = cc.ProbeService:getInstance() cc.ProbeService:destroyInstance() "
         "local t = cc.ProbeService:getInstance() return rawequal(s, t), t:getValue(), tolua.type(t)",
         "false, 11, cc.ProbeService"},
    });
}

// An object Lua made with "new" and the engine then destroyed: its userdata
// is cut loose and Lua's collector forgets it.
TEST_F(ModuleFrameTest, APlainObjectLuaOwnsLeavesTheCollectorsList) {
    const int before = veng::ProbeOwned::alive;
    ASSERT_EQ("", run("owned = cc.ProbeOwned:new()"));
    auto* owned = global<veng::ProbeOwned>("owned");
    veng::deletePlainObject(owned);
    EXPECT_EQ(before, veng::ProbeOwned::alive);
    // Off the collector's list: a new object at that address that Lua does
    // not own is never collected in its place.
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
    lua_pushlightuserdata(L, owned);
    lua_rawget(L, -2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ("invalid 'self' in function 'lua_veng_ProbeOwned_getValue'",
              run("return err(owned.getValue, owned)"));
    EXPECT_EQ("", run("owned = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, veng::ProbeOwned::alive);
}

}  // namespace
