// Engine value trees and containers: pushers, readers, round trips and the
// depth bound that stops self-referencing tables.

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversions/LuaTestState.h"
#include "runtime/conversions/ValueConversions.h"

namespace {

using convtest::LuaTest;
using veng::Value;
using veng::ValueMap;
using veng::ValueMapIntKey;
using veng::ValueVector;

// Checks the conversions between Lua values and engine values in both directions, and what the
// readers do with input they can't keep. The fixture adds a Lua function that builds tables with
// nil holes, and round_trip reads an expression into a Value, pushes it back and returns the text
// of the result. Other tests call the readers and pushers directly on the test's Lua stack. Values
// pushed there stay until popped, so fixed indexes such as 1, 2 and 3 follow the order of the
// pushes, and the stack-height checks show that a reader left nothing behind.
class ValueConversions : public LuaTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because run() needs a working Lua state.
        LuaTest::SetUp();
        // A table of length 3 whose item 2 is nil: the constructor {1, nil, 3}
        // does not guarantee that length, a preallocated array part does.
        run("function holey(a, b, c) local t = require('table.new')(3, 0); "
            "t[1], t[2], t[3] = a, b, c; return t end");
    }

    // Reads the value of a Lua expression as a Value and pushes it back.
    std::string round_trip(const std::string& expr) {
        // The index is taken as an absolute one right after the push, so it still names the source
        // value when more is pushed above it.
        push(expr);
        const int top = lua_gettop(L);
        // Starts as a text so that a skipped input shows: for nil or a function the reader returns
        // true and leaves the Value alone, and "untouched" comes back.
        Value v(std::string("untouched"));
        EXPECT_TRUE(read_value_from_lua(L, top, &v, "test")) << expr;
        EXPECT_EQ(lua_gettop(L), top) << expr;
        push_value_to_lua(L, v);
        std::string text = dump(-1);
        // Two values go: the pushed copy on top and the source value below it. The text had to be
        // taken from the copy before this.
        lua_pop(L, 2);
        return text;
    }
};

// Runs one pusher per case and compares the text of what it left on the stack, which must be
// exactly one value.
TEST_F(ValueConversions, PushersGiveTheLuaFormOfEachType) {
    // Null and unsigned char both become nil, so two of the four items drop out and the rest move
    // up: "a" is item 3 here and key 2 in Lua.
    ValueVector withHole{Value(1), Value(), Value("a"), Value(static_cast<unsigned char>(7))};
    // An entry with a null value leaves no key behind, so "none" is absent from the expected text;
    // key 7 of the next map goes the same way.
    ValueMap map{{"k", Value(1)}, {"none", Value()}, {"list", Value(ValueVector{Value(true)})}};
    ValueMapIntKey intMap{{5, Value(true)}, {-3, Value("x")}, {7, Value()}};
    const veng::Vec2 points[] = {{1, 2}, {3, 4}};
    // In the expected texts, number keys stand in brackets and text keys stand bare. The int-key
    // map gives {-3="x",5=true}, so its keys arrive in Lua as texts, also when it is nested in a
    // Value.
    const std::vector<std::pair<std::function<void(lua_State*)>, std::string>> cases = {
        {[](lua_State* s) { push_value_to_lua(s, Value()); }, "nil"},
        {[](lua_State* s) { push_value_to_lua(s, Value(static_cast<unsigned char>(7))); }, "nil"},
        {[](lua_State* s) { push_value_to_lua(s, Value(-5)); }, "-5"},
        {[](lua_State* s) { push_value_to_lua(s, Value(1.5f)); }, "1.5"},
        {[](lua_State* s) { push_value_to_lua(s, Value(0.1)); }, "0.10000000000000001"},
        {[](lua_State* s) { push_value_to_lua(s, Value(true)); }, "true"},
        {[](lua_State* s) { push_value_to_lua(s, Value("text")); }, "\"text\""},
        {[&](lua_State* s) { push_value_to_lua(s, Value(withHole)); }, "{[1]=1,[2]=\"a\"}"},
        {[&](lua_State* s) { push_value_vector_to_lua(s, withHole); }, "{[1]=1,[2]=\"a\"}"},
        {[&](lua_State* s) { push_value_map_to_lua(s, map); }, "{k=1,list={[1]=true}}"},
        {[&](lua_State* s) { push_int_key_map_to_lua(s, intMap); }, "{-3=\"x\",5=true}"},
        {[&](lua_State* s) {
             push_value_to_lua(s, Value(ValueMap{{"m", Value(intMap)}}));
         },
         "{m={-3=\"x\",5=true}}"},
        {[](lua_State* s) { push_value_vector_to_lua(s, {}); }, "{}"},
        {[](lua_State* s) {
             push_float_vector_to_lua(s, {0.5f, -1});
         },
         "{[1]=0.5,[2]=-1}"},
        {[](lua_State* s) {
             push_string_vector_to_lua(s, {"a", "", "c"});
         },
         "{[1]=\"a\",[2]=\"\",[3]=\"c\"}"},
        {[](lua_State* s) {
             push_vec3_vector_to_lua(s, {{1, 2, 3}});
         },
         "{[1]={x=1,y=2,z=3}}"},
        {[&](lua_State* s) { push_vec2_array_to_lua(s, points, 2); }, "{[1]={x=1,y=2},[2]={x=3,y=4}}"},
        {[&](lua_State* s) { push_vec2_array_to_lua(s, points, 0); }, "{}"},
        {[&](lua_State* s) { push_vec2_array_to_lua(s, points, -1); }, "{}"},
        {[](lua_State* s) { push_vec2_array_to_lua(s, nullptr, 3); }, "{}"},
    };
    for (const auto& c : cases) {
        const int top = lua_gettop(L);
        c.first(L);
        // Fatal, because the dump and the pop below would otherwise work on the wrong stack slot.
        ASSERT_EQ(lua_gettop(L), top + 1) << c.second;
        EXPECT_EQ(dump(-1), c.second);
        lua_pop(L, 1);
        // With no Lua state a pusher has to return without doing anything; the check is simply
        // that the call comes back.
        c.first(nullptr);
    }
}

// A table whose item 1 is set is read as a list, any other as a map. The list form drops named
// keys, so {[1]='a', [2]='b', name='c'} loses "name".
TEST_F(ValueConversions, ReadValueDecidesArrayOrMapByItemOne) {
    // Functions are dropped as values and a list closes up behind them: in {1, 'a', true, print,
    // {x = 1}} the table moves from 5 to 4. Maps also drop boolean and table keys. A text ends at
    // its first zero byte, so 'a\0b' gives "a". The metatable case holds no entry of its own and
    // comes out empty, whatever its __index answers for key 1.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"{10, 20}", "{[1]=10,[2]=20}"},
        {"{a = 1}", "{a=1}"},
        {"{[2] = 'x'}", "{2=\"x\"}"},  // item 1 is nil: a map keyed "2"
        {"{}", "{}"},
        {"'s'", "\"s\""},
        {"'a\\0b'", "\"a\""},
        {"true", "true"},
        {"1.5", "1.5"},
        {"'12'", "\"12\""},  // strings stay strings
        {"print", "\"untouched\""},
        {"nil", "\"untouched\""},
        {"{1, 'a', true, print, {x = 1}}", "{[1]=1,[2]=\"a\",[3]=true,[4]={x=1}}"},
        {"{f = print, n = 2, [true] = 1, [{}] = 2}", "{n=2}"},
        {"holey(1, nil, 3)", "{[1]=1,[2]=3}"},
        {"{[1] = 'a', [2] = 'b', name = 'c'}", "{[1]=\"a\",[2]=\"b\"}"},
        {"setmetatable({}, {__index = function(_, k) if k == 1 then return 'm' end end})", "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(round_trip(c.first), c.second) << c.first;
}

// Called directly, the map reader does not look at item 1: a table that would be read as a list
// keeps its four entries here, the name and the fraction included.
TEST_F(ValueConversions, NumbersBecomeDoublesAndNumberKeysBecomeTexts) {
    push("{[1] = 'a', [2] = 'b', name = 'c', [1.5] = 'd'}");
    ValueMap map;
    // lua_tolstring turns a number into text in place, and doing that to the key itself confuses a
    // walk with lua_next. Four entries under the right texts show that number keys were converted
    // without upsetting the walk.
    ASSERT_TRUE(read_value_map_from_lua(L, 1, &map));
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map["1"].asString(), "a");
    EXPECT_EQ(map["2"].asString(), "b");
    EXPECT_EQ(map["name"].asString(), "c");
    EXPECT_EQ(map["1.5"].asString(), "d");
    EXPECT_EQ(lua_type(L, 1), LUA_TTABLE);

    Value v;
    push("{7}");
    ASSERT_TRUE(read_value_from_lua(L, 2, &v));
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    // The 7 looks like an integer but is stored as a double, the type of Lua's own numbers here.
    EXPECT_EQ(v.asValueVector().at(0).getType(), Value::Type::DOUBLE);

    // A number key and the same text meet in one entry.
    push("{[3] = 'n', ['3'] = 's'}");
    ValueMap merged;
    ASSERT_TRUE(read_value_map_from_lua(L, 3, &merged));
    ASSERT_EQ(merged.size(), 1u);
    // Lua promises no order for a walk over the keys, so either value may be the one written last;
    // only the single entry is certain.
    EXPECT_TRUE(merged["3"].asString() == "n" || merged["3"].asString() == "s");
    EXPECT_EQ(lua_gettop(L), 3);
}

// The vector reader adds to what the vector holds. The map reader overwrites equal keys and keeps
// the others, so "b" survives a table that has only "a".
TEST_F(ValueConversions, ContainerReadersAppendOrReplaceAndRefuseNonTables) {
    ValueVector vec{Value("kept")};
    push("holey(1, nil, 'x')");
    ASSERT_TRUE(read_value_vector_from_lua(L, -1, &vec));
    // Makes sure the hole lies inside the table's length; with a length of 1, 'x' would be out of
    // reach and the closing up would go untested.
    ASSERT_EQ(lua_objlen(L, -1), 3u);
    ASSERT_EQ(vec.size(), 3u);  // appended after what was there; the nil closed up
    EXPECT_EQ(vec[0].asString(), "kept");
    EXPECT_EQ(vec[2].asString(), "x");

    ValueMap map{{"a", Value(1)}, {"b", Value(2)}};
    push("{a = 'new'}");
    ASSERT_TRUE(read_value_map_from_lua(L, -1, &map));
    EXPECT_EQ(map["a"].asString(), "new");
    EXPECT_EQ(map["b"].asInt(), 2);

    const int top = lua_gettop(L);
    ValueMapIntKey intMap;
    // Each of these is refused by the three container readers, which return false instead of
    // treating the value as an empty table.
    for (const char* notTable : {"nil", "5", "'t'"}) {
        push(notTable);
        EXPECT_FALSE(read_value_vector_from_lua(L, -1, &vec)) << notTable;
        EXPECT_FALSE(read_value_map_from_lua(L, -1, &map)) << notTable;
        EXPECT_FALSE(read_int_key_map_from_lua(L, -1, &intMap)) << notTable;
        lua_pop(L, 1);
    }
    EXPECT_FALSE(read_value_vector_from_lua(L, top + 1, &vec));
    EXPECT_FALSE(read_value_vector_from_lua(nullptr, 1, &vec));
    // Index 1 still holds the table from holey(), so the missing output alone causes the refusal;
    // the same goes for the null output two lines on.
    EXPECT_FALSE(read_value_map_from_lua(L, 1, nullptr));
    Value v;
    EXPECT_FALSE(read_value_from_lua(L, 1, nullptr));
    // An empty slot counts as success for a single Value, while the container readers refuse it.
    EXPECT_TRUE(read_value_from_lua(L, top + 1, &v));  // nothing there: unchanged
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(lua_gettop(L), top);
}

// First a map is pushed and read back unchanged, although its keys were texts in between; then
// come keys that need real conversion.
TEST_F(ValueConversions, IntKeyMapConvertsKeysAsAtoiAndRoundTrips) {
    ValueMapIntKey original{{5, Value(true)}, {-3, Value("x")}};
    push_int_key_map_to_lua(L, original);
    ValueMapIntKey back;
    ASSERT_TRUE(read_int_key_map_from_lua(L, 1, &back));
    EXPECT_EQ(back, original);

    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit: '7abc' gives 7, 1.5 gives 1 and abc gives 0. Numbers too large for an int are held at
    // INT_MAX or INT_MIN. The eight results differ, so no entry overwrites another.
    push(
        "{['7abc'] = 'a', abc = 'b', [1.5] = 'c', [' 12'] = 'd', ['+4'] = 'e', "
        "['99999999999'] = 'f', ['-99999999999'] = 'g', [-2] = 'h'}");
    ValueMapIntKey keys;
    ASSERT_TRUE(read_int_key_map_from_lua(L, 2, &keys));
    const std::vector<std::pair<int, const char*>> expected = {
        {7, "a"}, {0, "b"}, {1, "c"}, {12, "d"}, {4, "e"}, {INT_MAX, "f"}, {INT_MIN, "g"}, {-2, "h"}};
    // The size is compared before the lookups, because operator[] adds a missing key and would
    // change it.
    EXPECT_EQ(keys.size(), expected.size());
    for (const auto& e : expected) EXPECT_EQ(keys[e.first].asString(), e.second) << e.first;
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(ValueConversions, NestedTreesRoundTripLuaToEngineToLua) {
    const char* tree =
        "{name = 'map', size = {width = 2, height = 3}, layers = {{id = 1, tiles = {1, 2, 3}}, "
        "{id = 2, visible = false}}, props = {[1] = 'first', [2] = 'second'}}";
    // The tree keeps to shapes that survive the trip. props has an item 1, so it is read as a list
    // and its keys stay numbers; starting at 2, they would come back as texts.
    EXPECT_EQ(round_trip(tree), dump_expr(tree));
}

// A reference to a table that is still being read is left out, and its neighbours stay: in the
// first case 'end' moves from item 3 to item 2. In the last case item 1 is the table itself, which
// still selects the list form, so x is lost and nothing remains.
TEST_F(ValueConversions, SelfReferencingTablesAreCutWhereTheyRecur) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"(function() local t = {1}; t[2] = t; t[3] = 'end'; return t end)()", "{[1]=1,[2]=\"end\"}"},
        {"(function() local t = {a = 1}; t.me = t; return t end)()", "{a=1}"},
        {"(function() local a = {}; local b = {a}; a.b = b; return a end)()", "{b={}}"},
        // Two references to itself per level would double the work at each
        // level without the cut.
        {"(function() local t = {x = 1}; for i = 1, 40 do t['k' .. i] = t end; return t end)()", "{x=1}"},
        {"(function() local t = {}; for i = 1, 40 do t[i] = t end; t.x = 1; return t end)()", "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(round_trip(c.first), c.second) << c.first;

    // The vector, map and argument readers cut the same way.
    run("cyclic = {1}; cyclic[2] = cyclic; cyclicMap = {k = 1}; cyclicMap.me = cyclicMap");
    lua_getglobal(L, "cyclic");
    ValueVector vec;
    ASSERT_TRUE(read_value_vector_from_lua(L, 1, &vec));
    // Only the number 1 is left, as the second item was the table itself.
    EXPECT_EQ(vec.size(), 1u);
    lua_getglobal(L, "cyclicMap");
    ValueMapIntKey intMap;
    ASSERT_TRUE(read_int_key_map_from_lua(L, 2, &intMap));
    EXPECT_EQ(intMap.size(), 1u);
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(ValueConversions, NestingDeeperThanTheBoundIsLeftOut) {
    // The chain has 101 tables, the outer one and 100 inside it, so the bound must be lower than
    // that for the cut to show.
    run("deep = {}; local t = deep; for i = 1, 100 do t.x = {}; t = t.x end; t.x = 'bottom'");
    run("function depth(t) local n = 0; while type(t) == 'table' do n = n + 1; t = t.x end; return n end");
    lua_getglobal(L, "deep");
    Value v;
    ASSERT_TRUE(read_value_from_lua(L, 1, &v));
    push_value_to_lua(L, v);
    // The outermost table counts as level 1, so exactly kMaxValueTreeDepth tables come back and
    // the text at the bottom is gone.
    EXPECT_TRUE(holds(-1, "depth(r) == " + std::to_string(luaconv::kMaxValueTreeDepth)));
    EXPECT_EQ(lua_gettop(L), 2);
}

// Slot 1 holds the object of a method call and is skipped. A count of 4 covers slots 2 to 5, and
// the function in slot 3 is dropped, which leaves three values.
TEST_F(ValueConversions, ArgsAsValueVectorReadsSlotsTwoToCountPlusOne) {
    lua_pushstring(L, "self");
    push("1");
    push("print");
    push("{a = 'b'}");
    push("'s'");
    ValueVector args;
    EXPECT_FALSE(read_args_as_value_vector(L, 0, &args));
    EXPECT_FALSE(read_args_as_value_vector(nullptr, 3, &args));
    ASSERT_TRUE(read_args_as_value_vector(L, 4, &args));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].asDouble(), 1);
    EXPECT_EQ(args[1].asValueMap().at("a").asString(), "b");
    EXPECT_EQ(args[2].asString(), "s");
    ASSERT_TRUE(read_args_as_value_vector(L, 10, &args));  // slots past the top give nothing
    // The second call reads the same slots again and appends: 3 + 3 = 6.
    EXPECT_EQ(args.size(), 6u);
    EXPECT_EQ(lua_gettop(L), 5);
}

// Items that can't be converted are skipped without failing the read, and results are appended to
// the output vector.
TEST_F(ValueConversions, ScalarVectorReadersKeepItemsOfTheirKind) {
    const int top = lua_gettop(L);
    push("{'a', 2, true, 1.5}");
    std::vector<std::string> strings{"kept"};
    ASSERT_TRUE(read_string_vector_from_lua(L, -1, &strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"kept", "a", "2", "1.5"}));
    // In Lua '2' == 2 is false, so this would fail if the reader had converted the item inside the
    // table.
    EXPECT_TRUE(holds(-1, "r[2] == 2"));  // the table's number was not turned into text

    push("{1.9, '4', 'x', -2.5, 3e10, 0/0}");
    std::vector<int> ints;
    ASSERT_TRUE(read_int_vector_from_lua(L, -1, &ints));
    // Fractions are cut towards zero, so 1.9 gives 1 and -2.5 gives -2; 'x' is skipped. 3e10 and
    // NaN do not fit an int, and both come out as INT_MIN.
    EXPECT_EQ(ints, (std::vector<int>{1, 4, -2, INT_MIN, INT_MIN}));

    push("{0.5, '2', {}, 0.1}");
    std::vector<float> floats;
    ASSERT_TRUE(read_float_vector_from_lua(L, -1, &floats));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 2, 0.1f}));

    push("{{x = 1}, 5, {y = 2, z = '3'}}");
    std::vector<veng::Vec3> vecs;
    ASSERT_TRUE(read_vec3_vector_from_lua(L, -1, &vecs));
    // The 5 is skipped, missing coordinates become 0 and the text '3' is read as a number.
    EXPECT_EQ(vecs, (std::vector<veng::Vec3>{{1, 0, 0}, {0, 2, 3}}));

    push("{}");
    ASSERT_TRUE(read_int_vector_from_lua(L, -1, &ints));
    // An empty table is a success that adds nothing, so the five earlier numbers stay.
    EXPECT_EQ(ints.size(), 5u);

    push("'not a table'");
    EXPECT_FALSE(read_string_vector_from_lua(L, -1, &strings));
    EXPECT_FALSE(read_int_vector_from_lua(L, -1, &ints));
    EXPECT_FALSE(read_float_vector_from_lua(L, -1, &floats));
    EXPECT_FALSE(read_vec3_vector_from_lua(L, -1, &vecs));
    EXPECT_FALSE(read_int_vector_from_lua(L, lua_gettop(L) + 1, &ints));
    EXPECT_FALSE(read_int_vector_from_lua(L, 1, nullptr));
    EXPECT_EQ(lua_gettop(L), top + 6);
}

// Unlike the vector readers, one item that is no table fails the whole read here. An empty table
// succeeds but gives no array, so callers can't take true to mean that the pointer was set.
TEST_F(ValueConversions, Vec2ArrayAllocatesOnlyForACompleteRead) {
    const struct {
        const char* lua;
        bool ok;
        int count;  // -1: outputs untouched
    } cases[] = {
        {"{}", true, -1},     {"{{x = 1}, 5}", false, -1},
        {"{5}", false, -1},   {"{{x = 1}, {y = '2'}, {}}", true, 3},
        {"'abc'", false, -1}, {"nil", false, -1},
    };
    for (const auto& c : cases) {
        push(c.lua);
        const int top = lua_gettop(L);
        // Null and 0 are the marks of untouched outputs, which the cases with count -1 look for.
        veng::Vec2* points = nullptr;
        int count = 0;
        EXPECT_EQ(read_vec2_array_from_lua(L, top, &points, &count, "test"), c.ok) << c.lua;
        EXPECT_EQ(lua_gettop(L), top) << c.lua;
        if (c.count < 0) {
            EXPECT_EQ(points, nullptr) << c.lua;
            EXPECT_EQ(count, 0) << c.lua;
        } else {
            ASSERT_NE(points, nullptr);
            ASSERT_EQ(count, c.count);
            EXPECT_EQ(points[0], veng::Vec2(1, 0));
            EXPECT_EQ(points[1], veng::Vec2(0, 2));
            EXPECT_EQ(points[2], veng::Vec2(0, 0));
        }
        // The array belongs to the caller and is freed with delete[], which does nothing for the
        // cases that left it null.
        delete[] points;
        lua_pop(L, 1);
    }
}

}  // namespace
