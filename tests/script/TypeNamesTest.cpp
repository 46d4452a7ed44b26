// The two Lua type-name maps and lookup_lua_type_name.
#include "engine/base/Event.h"
#include "script/LuaTypeNames.h"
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
    LuaEngine::instance();
    veng::EventCustom custom("e");
    Unrecorded unrecorded;
    const veng::Ref* asRef = &custom;

    EXPECT_STREQ(lookup_lua_type_name(asRef, "cc.Ref"), "cc.EventCustom");
    EXPECT_STREQ(lookup_lua_type_name(static_cast<const veng::Event*>(&unrecorded), "cc.Event"), "cc.Event");
    EXPECT_EQ(lookup_lua_type_name(static_cast<const veng::Ref*>(nullptr), "cc.Ref"), nullptr);

    PlainDerived plain;
    record_lua_type<PlainBase>("PlainBase", "test.PlainBase");
    EXPECT_STREQ(lookup_lua_type_name(static_cast<const PlainBase*>(&plain), "x"), "test.PlainBase");
    EXPECT_STREQ(lookup_lua_type_name(&plain, "test.Default"), "test.Default");
    luaTypeByRttiName.erase(typeid(PlainBase).name());
    luaTypeByClassName.erase("PlainBase");
}

TEST(TypeNames, PlainNamesKeepTheLastWriteAndOpeningClearsOnlyTheRttiMap) {
    LuaEngine::destroyInstance();
    record_lua_type<PlainBase>("Plain", "first.Plain");
    record_lua_type<PlainDerived>("Plain", "second.Plain");
    record_lua_rtti_type<PlainDerived>("rtti.Only");
    EXPECT_EQ(luaTypeByClassName["Plain"], "second.Plain");
    EXPECT_EQ(luaTypeByRttiName[typeid(PlainDerived).name()], "rtti.Only");

    // A new engine opens a new state: the run-time map is rebuilt from the
    // registrations, the plain-name map keeps everything.
    LuaEngine::instance();
    EXPECT_EQ(luaTypeByRttiName.count(typeid(PlainBase).name()), 0u);
    EXPECT_EQ(luaTypeByRttiName.count(typeid(PlainDerived).name()), 0u);
    EXPECT_EQ(luaTypeByRttiName[typeid(veng::Ref).name()], "cc.Ref");
    EXPECT_EQ(luaTypeByClassName["Plain"], "second.Plain");
    EXPECT_EQ(luaTypeByClassName["EventCustom"], "cc.EventCustom");
    luaTypeByClassName.erase("Plain");
    EXPECT_EQ(lua_gettop(LuaEngine::instance()->luaStack()->luaState()), 0);
}

}  // namespace
}  // namespace script_test
