// The two Lua type-name maps and lookup_lua_type_name.
#include "engine/base/Event.h"
#include "runtime/LuaTypeNames.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

class Unrecorded : public veng::Event {
public:
    Unrecorded() : veng::Event(veng::Event::Type::CUSTOM) {}
};

// No virtual functions: the static type decides.
struct PlainBase {
    int value = 0;
};
struct PlainDerived : PlainBase {};

TEST(TypeNames, LookupNamesTheMostDerivedRecordedClass) {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    veng::EventCustom custom("e");
    Unrecorded unrecorded;
    const veng::Ref* asRef = &custom;

    EXPECT_STREQ(lookup_lua_type_name(L, asRef, "cc.Ref"), "cc.EventCustom");
    EXPECT_STREQ(lookup_lua_type_name(L, static_cast<const veng::Event*>(&unrecorded), "cc.Event"), "cc.Event");
    EXPECT_EQ(lookup_lua_type_name(L, static_cast<const veng::Ref*>(nullptr), "cc.Ref"), nullptr);

    PlainDerived plain;
    record_lua_type<PlainBase>(L, "PlainBase", "test.PlainBase");
    EXPECT_STREQ(lookup_lua_type_name(L, static_cast<const PlainBase*>(&plain), "x"), "test.PlainBase");
    EXPECT_STREQ(lookup_lua_type_name(L, &plain, "test.Default"), "test.Default");
    luaTypeByRttiName(L).erase(typeid(PlainBase).name());
    luaTypeByClassName(L).erase("PlainBase");
}

// Each state has its own pair of maps: a plain name keeps the last write in
// its state, and a new state knows only what its own registrations record.
TEST(TypeNames, PlainNamesKeepTheLastWriteAndEachStateKeepsItsOwnMaps) {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    record_lua_type<PlainBase>(L, "Plain", "first.Plain");
    record_lua_type<PlainDerived>(L, "Plain", "second.Plain");
    record_lua_rtti_type<PlainDerived>(L, "rtti.Only");
    EXPECT_EQ(luaTypeByClassName(L)["Plain"], "second.Plain");
    EXPECT_EQ(luaTypeByRttiName(L)[typeid(PlainDerived).name()], "rtti.Only");

    LuaStack* other = LuaStack::newStack();
    other->retain();
    lua_State* L2 = other->luaState();
    EXPECT_EQ(luaTypeByRttiName(L2).count(typeid(PlainDerived).name()), 0u);
    EXPECT_EQ(luaTypeByClassName(L2).count("Plain"), 0u);
    EXPECT_EQ(luaTypeByRttiName(L2)[typeid(veng::Ref).name()], "cc.Ref");
    EXPECT_EQ(luaTypeByClassName(L2)["EventCustom"], "cc.EventCustom");
    PlainDerived plain;
    record_lua_rtti_type<PlainDerived>(L2, "there.Plain");
    EXPECT_STREQ(lookup_lua_type_name(L2, &plain, "x"), "there.Plain");
    EXPECT_STREQ(lookup_lua_type_name(L, &plain, "x"), "rtti.Only");
    other->release();

    // Closing the other state leaves this one's maps as they were.
    EXPECT_STREQ(lookup_lua_type_name(L, &plain, "x"), "rtti.Only");
    EXPECT_EQ(luaTypeByClassName(L)["Plain"], "second.Plain");
    luaTypeByClassName(L).erase("Plain");
    luaTypeByRttiName(L).erase(typeid(PlainDerived).name());
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace script_test
