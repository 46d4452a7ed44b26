// ScriptValue: ownership, copies, and how putValue builds Lua values.
#include <string>

#include "engine/base/Event.h"
#include "script/ScriptValue.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

using ScriptValueTest = LuaHostTest;

TEST_F(ScriptValueTest, ValuesReachLuaAsTheirTypes) {
    auto* custom = new veng::EventCustom("e");
    ScriptValueArray bytes = {ScriptValue::makeInt(72), ScriptValue::makeInt(105)};
    ScriptValueDict inner = {{"deep", ScriptValue::makeBool(true)}};
    ScriptValueArray list = {ScriptValue::makeDict(inner), ScriptValue::makeString("two")};
    // Covers the conversions with an edge: text stops at its zero byte, so these 8 bytes arrive as
    // "cut", a null C string becomes an empty one, and an object declared as cc.Ref arrives under
    // its real class, cc.EventCustom.
    ScriptValueDict outer = {
        {"b", ScriptValue::makeFloat(0.1f)},
        {"a", ScriptValue::makeArray(list)},
        {"text", ScriptValue::makeString(std::string("cut\0here", 8))},
        {"null", ScriptValue::makeString(static_cast<const char*>(nullptr))},
        {"object", ScriptValue::makeObject(custom, "cc.Ref")},
        {"empty", ScriptValue::makeDict({})},
        {"none", ScriptValue::makeArray({})},
    };
    stack->putValueArray(bytes);
    lua_setglobal(L, "bytes");
    stack->putValue(ScriptValue::makeDict(outer));
    lua_setglobal(L, "outer");
    stack->putValue(ScriptValue::makeObject(nullptr, "cc.Ref"));
    lua_setglobal(L, "nothing");
    EXPECT_EQ(lua_gettop(L), 0);
    // 0.1f widened to a double is about 1.5e-9 away from 0.1, hence unequal yet within 1e-8.
    EXPECT_EQ(run("assert(#bytes == 2 and bytes[1] == 72 and bytes[2] == 105)"
                  "assert(outer.b ~= 0.1 and math.abs(outer.b - 0.1) < 1e-8)"
                  "assert(outer.a[1].deep == true and outer.a[2] == 'two' and #outer.a == 2)"
                  "assert(outer.text == 'cut' and outer.null == '')"
                  "assert(tolua.type(outer.object) == 'cc.EventCustom')"
                  "assert(next(outer.empty) == nil and next(outer.none) == nil)"
                  "assert(nothing == nil)"),
              "");
    float nearest = 0.1f;
    lua_getglobal(L, "outer");
    lua_getfield(L, -1, "b");
    // Lua must hold exactly the widened float, with no rounding on the way.
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(nearest));
    lua_settop(L, 0);
    // Drops the Lua references to the tables before the test gives up its own reference to the
    // event.
    ASSERT_EQ(run("bytes, outer = nil"), "");
    custom->release();
}

TEST_F(ScriptValueTest, CopiesOwnTheirContentsAndObjectsAreRetainedOncePerCopy) {
    auto* object = new TestObject();
    {
        // One reference belongs to the test and one to the value; the copy and the list element
        // below add one each.
        ScriptValue original = ScriptValue::makeObject(object, "cc.Ref");
        EXPECT_EQ(object->getReferenceCount(), 2u);
        ScriptValue copy;
        copy.copy(original);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        // The pointers differ while the texts match: each value owns its own type name.
        EXPECT_NE(copy.luaType(), original.luaType());
        EXPECT_EQ(*copy.luaType(), "cc.Ref");
        ScriptValueArray inList = {copy};
        EXPECT_EQ(object->getReferenceCount(), 4u);
        // Clearing gives the reference back and leaves an integer value, not an unusable one.
        copy.clear();
        EXPECT_EQ(copy.type(), SCRIPT_VALUE_INT);
        EXPECT_EQ(object->getReferenceCount(), 3u);
    }
    // The end of the block destroyed original and inList, leaving the test's own reference.
    EXPECT_EQ(object->getReferenceCount(), 1u);

    ScriptValue text = ScriptValue::makeString("abc");
    ScriptValue textCopy = text;
    EXPECT_NE(text.stringValue(), textCopy.stringValue());
    ScriptValueDict dict = {{"k", text}};
    ScriptValue nested = ScriptValue::makeDict(dict);
    // The source lives in the dictionary that nested owns, so copy must take its contents before
    // letting go of the old ones.
    nested.copy(nested.dictValue()->at("k"));  // copying from inside itself
    EXPECT_EQ(*nested.stringValue(), "abc");
    object->release();
}

}  // namespace
}  // namespace script_test
