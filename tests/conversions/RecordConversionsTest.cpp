// Module records: each reader from an empty table (its defaults), with every
// field set, and with the odd values scripts pass; each pusher's fields.

#include <string>
#include <vector>

#include "conversions/LuaTestState.h"
#include "runtime/conversions/RecordConversions.h"

namespace {

using convtest::LuaTest;

struct RecordCase {
    const char* lua;    // the table read
    const char* check;  // a condition on r, the record read and pushed back
};

// The reader and the pusher are tested together: a Lua expression is read into a C++ record, the
// record is pushed back as a new table, and the condition runs on that table. A failing condition
// can therefore come from either half.
class RecordConversions : public LuaTest {
protected:
    // Reads each case into a copy of `start` with `read`, pushes the result
    // with `push` and checks the condition on it.
    template <class Record, class Read, class Push>
    void expect_records(Read read, Push pushBack, const Record& start, const std::vector<RecordCase>& cases) {
        // Every case starts from a cleared stack with a filler string in slot 1, so the table sits
        // in slot 2. A reader that ignored its index argument would meet the filler and fail.
        for (const RecordCase& c : cases) {
            lua_settop(L, 0);
            lua_pushstring(L, "filler");
            push(c.lua);
            // A fresh copy for each case keeps values written by one case out of the next. Any
            // field the reader skips still shows the value from `start`, which is how the cases
            // tell a kept field from a defaulted one.
            Record record = start;
            // A failed ASSERT returns from this helper alone: the remaining cases are not run, but
            // the test that called it goes on with its next statement.
            ASSERT_TRUE(read(L, 2, &record, "test")) << c.lua;
            // Checked before the push, so that a value left behind by the reader is not confused
            // with the table the pusher adds. The two expected slots are the filler and the source
            // table.
            EXPECT_EQ(lua_gettop(L), 2) << c.lua;
            pushBack(L, record);
            EXPECT_TRUE(holds(-1, c.check)) << "reading " << c.lua;
        }
        lua_settop(L, 0);
        Record record = start;
        // Each value is popped again, so the next one also lands at index 1. An empty table counts
        // as a record with defaults, but a value that is no table must be refused.
        for (const char* notTable : {"nil", "5", "'t'"}) {
            push(notTable);
            EXPECT_FALSE(read(L, 1, &record, "test")) << notTable;
            lua_pop(L, 1);
        }
        // The cases above read this kind of value from a live state, so a false result here can be
        // put down to the null record or the null state.
        push("{}");
        EXPECT_FALSE(read(L, 1, nullptr, "test"));
        EXPECT_FALSE(read(nullptr, 1, &record, "test"));
        EXPECT_EQ(lua_gettop(L), 1);
    }
};

// Three rules meet in this reader. Name, size, alignment and fill colour fall back to defaults
// when missing; the dimensions keep their old value; shadow and stroke details depend on their
// enabling key, and the two treat an explicit false differently.
TEST_F(RecordConversions, FontDefinitionDefaultsShadowAndStroke) {
    // A record that already holds values, to show what the reader leaves.
    veng::FontDefinition start;
    start._dimensions = veng::Size(11, 12);
    start._fontFillColor = veng::Color3B(1, 2, 3);
    // Both switches start as true, so the false expected from an empty table proves that a missing
    // key turns the effect off instead of leaving it alone.
    start._shadow._shadowEnabled = true;
    // 9 marks a blur that was not written. Enabling the shadow without a blur gives 1, and an
    // explicit false with shadowBlur = 4 still stores 4, but a missing or non-boolean switch
    // leaves the 9.
    start._shadow._shadowBlur = 9;
    start._stroke._strokeEnabled = true;
    // 7 marks a stroke size that was not written. Unlike the shadow, a stroke switched off with an
    // explicit false ignores its other keys: strokeSize = 3 is dropped and the 7 stays.
    start._stroke._strokeSize = 7;
    start._stroke._strokeColor = veng::Color3B(4, 5, 6);
    // A default stands in for a missing key, not always for a bad value: a missing fontSize gives
    // 32, but 'abc' gives 0. Likewise an enabled stroke without a colour is 0, 0, 255, while the
    // colour {r = 9} gives 9, 0, 0, because the missing channels of a given table are 0.
    expect_records<veng::FontDefinition>(
        read_font_definition_from_lua, push_font_definition_to_lua, start,
        {
            {"{}",
             "r.fontName == '' and r.fontSize == 32 and r.fontAlignmentH == 0 and r.fontAlignmentV == 0 "
             "and r.fontFillColor.r == 255 and r.fontFillColor.g == 255 and r.fontFillColor.b == 255 "
             "and r.fontDimensions.width == 11 and r.shadowEnabled == false and r.shadowBlur == 9 "
             "and r.strokeEnabled == false and r.strokeSize == 7"},
            {"{fontName = 'Arial', fontSize = 20.7, fontAlignmentH = 2, fontAlignmentV = '1', "
             "fontFillColor = {r = 10, g = 20, b = 30}, fontDimensions = {width = 100, height = 50}}",
             "r.fontName == 'Arial' and r.fontSize == 20 and r.fontAlignmentH == 2 and r.fontAlignmentV == 1 "
             "and r.fontFillColor.r == 10 and r.fontFillColor.b == 30 and r.fontDimensions.height == 50"},
            {"{fontName = 5, fontSize = 'abc'}", "r.fontName == '5' and r.fontSize == 0"},
            {"{fontName = true, fontFillColor = 7, fontDimensions = 'x'}",
             "r.fontName == '' and r.fontFillColor.r == 255 and r.fontDimensions.width == 11"},
            {"{shadowEnabled = true}",
             "r.shadowEnabled and r.shadowOffset.width == 5 and r.shadowOffset.height == 5 "
             "and r.shadowBlur == 1 and r.shadowOpacity == 1"},
            {"{shadowEnabled = true, shadowOffset = {width = 2, height = -2}, shadowBlur = 3, shadowOpacity "
             "= 0.5}",
             "r.shadowEnabled and r.shadowOffset.height == -2 and r.shadowBlur == 3 and r.shadowOpacity == "
             "0.5"},
            {"{shadowEnabled = false, shadowBlur = 4}", "r.shadowEnabled == false and r.shadowBlur == 4"},
            {"{shadowEnabled = 1}", "r.shadowEnabled == false and r.shadowBlur == 9"},
            {"{shadowBlur = 4}",
             "r.shadowEnabled == false and r.shadowBlur == 9"},  // ignored without shadowEnabled
            {"{strokeEnabled = true}",
             "r.strokeEnabled and r.strokeSize == 1 and r.strokeColor.r == 0 "
             "and r.strokeColor.g == 0 and r.strokeColor.b == 255"},
            {"{strokeEnabled = true, strokeColor = {r = 9}, strokeSize = 2.5}",
             "r.strokeEnabled and r.strokeColor.r == 9 and r.strokeColor.b == 0 and r.strokeSize == 2.5"},
            {"{strokeEnabled = false, strokeSize = 3}",
             "r.strokeEnabled == false and r.strokeSize == 7 "
             "and r.strokeColor.r == 4"},
            {"{strokeEnabled = 'yes', strokeSize = 3}", "r.strokeEnabled == false and r.strokeSize == 7"},
        });
}

TEST_F(RecordConversions, FontDefinitionPushedReadsBackTheSame) {
    veng::FontDefinition def;
    def._fontName = "Hei";
    def._fontSize = 18;
    def._alignment = veng::TextHAlignment::RIGHT;
    def._vertAlignment = veng::TextVAlignment::BOTTOM;
    def._dimensions = veng::Size(300, 40);
    def._fontFillColor = veng::Color3B(9, 8, 7);
    // The shadow is off but has a blur of 2. That blur survives the round trip because the pusher
    // writes shadowEnabled as a real false, and the reader takes the details whenever the key is a
    // boolean.
    def._shadow._shadowEnabled = false;
    def._shadow._shadowBlur = 2;
    // The stroke has to be on here: with strokeEnabled false the reader would skip the colour and
    // the size, and the comparisons below could not hold.
    def._stroke._strokeEnabled = true;
    def._stroke._strokeColor = veng::Color3B(1, 1, 1);
    def._stroke._strokeSize = 3;
    push_font_definition_to_lua(L, def);
    EXPECT_TRUE(holds(-1, "r.shadowEnabled == false and r.strokeEnabled == true"));
    // Built with its constructor's values, not copied from `def`, so the name, colours and sizes
    // compared below have to travel through the table.
    veng::FontDefinition back;
    ASSERT_TRUE(read_font_definition_from_lua(L, 1, &back));
    EXPECT_EQ(back._fontName, def._fontName);
    EXPECT_EQ(back._fontSize, def._fontSize);
    EXPECT_EQ(back._alignment, def._alignment);
    EXPECT_EQ(back._vertAlignment, def._vertAlignment);
    EXPECT_EQ(back._dimensions, def._dimensions);
    EXPECT_EQ(back._fontFillColor, def._fontFillColor);
    EXPECT_EQ(back._shadow._shadowEnabled, false);
    EXPECT_EQ(back._shadow._shadowBlur, 2);
    EXPECT_EQ(back._stroke._strokeEnabled, true);
    EXPECT_EQ(back._stroke._strokeColor, def._stroke._strokeColor);
    EXPECT_EQ(back._stroke._strokeSize, 3);
}

TEST_F(RecordConversions, TtfConfigDefaultsAndOwnedCustomGlyphs) {
    // Every field starts away from its default. In contrast to the font definition's dimensions,
    // nothing here is kept when a key is missing: the empty table must replace the path, size,
    // glyph set, custom glyphs, flag and outline.
    veng::TTFConfig start("old.ttf", 99, veng::GlyphCollection::CUSTOM, "old", true, 9);
    expect_records<veng::TTFConfig>(
        read_ttf_config_from_lua, push_ttf_config_to_lua, start,
        {
            {"{}",
             "r.fontFilePath == '' and r.fontSize == 0 and r.glyphs == 1 and r.customGlyphs == '' "
             "and r.distanceFieldEnabled == false and r.outlineSize == 0"},
            {"{fontFilePath = 'fonts/a.ttf', fontSize = 24.9, glyphs = 3, customGlyphs = 'abc', "
             "distanceFieldEnabled = true, outlineSize = '2'}",
             "r.fontFilePath == 'fonts/a.ttf' and r.fontSize == 24 and r.glyphs == 3 and r.customGlyphs == "
             "'abc' "
             "and r.distanceFieldEnabled == true and r.outlineSize == 2"},
            {"{distanceFieldEnabled = 1, glyphs = 'x', fontSize = {}}",
             "r.distanceFieldEnabled == false and r.glyphs == 1 and r.fontSize == 0"},
            {"{customGlyphs = 12345, fontFilePath = 7}",
             "r.customGlyphs == '12345' and r.fontFilePath == '7'"},
            {"{customGlyphs = true}", "r.customGlyphs == ''"},
        });

    // The glyphs outlive the Lua string they came from, in every copy.
    veng::TTFConfig kept;
    {
        // The string is joined at run time, so the config table is what refers to it. It has 43
        // characters: 40 times g, then the number 123 turned into text.
        run("config = {customGlyphs = string.rep('g', 40) .. 123}");
        lua_getglobal(L, "config");
        // This record dies at the end of the inner block. What is checked afterwards is the
        // assigned copy, which must not depend on the record it was copied from.
        veng::TTFConfig read;
        ASSERT_TRUE(read_ttf_config_from_lua(L, -1, &read));
        kept = read;
        // The table has to leave the stack before the collection, since a stack slot keeps a value
        // alive just as the global does. Once both are gone, Lua is free to release the string.
        lua_pop(L, 1);
        run("config = nil; collectgarbage(); collectgarbage()");
    }
    // customGlyphs is a plain pointer, and building a std::string from null is undefined, so the
    // test has to stop here if the glyphs were lost.
    ASSERT_NE(kept.customGlyphs, nullptr);
    EXPECT_EQ(std::string(kept.customGlyphs), std::string(40, 'g') + "123");

    veng::TTFConfig none;
    // A null pointer must reach the script as an empty string, so that scripts find a string in
    // this field either way.
    none.customGlyphs = nullptr;
    push_ttf_config_to_lua(L, none);
    // The size 12 and glyph set 0 are what a default-built record holds. They differ from what the
    // reader puts in for missing keys, 0 and 1, so an empty table does not give the same record as
    // the constructor.
    EXPECT_TRUE(holds(-1, "r.customGlyphs == '' and r.fontSize == 12 and r.glyphs == 0"));
}

// Each record is compared with a dump of its whole table, so an extra, missing or renamed field
// fails the test as surely as a wrong value. The dumps list their keys in alphabetical order,
// whatever order the pusher used.
TEST_F(RecordConversions, ShaderAndMeshRecordsPushTheirFields) {
    veng::Uniform u;
    // The location is signed and must arrive as -1, while the attribute index further down is
    // unsigned and must arrive as 4294967295. Passing either through the other signedness would
    // change the number.
    u.location = -1;
    u.size = 4;
    u.type = 0x8B5C;
    u.name = "u_MVPMatrix";
    push_uniform_to_lua(L, u);
    EXPECT_EQ(dump(-1), "{location=-1,name=\"u_MVPMatrix\",size=4,type=35676}");
    veng::VertexAttrib a;
    a.index = 4294967295u;
    a.size = 3;
    a.type = 0x1406;
    a.name = "a_position";
    push_vertex_attrib_to_lua(L, a);
    EXPECT_EQ(dump(-1), "{index=4294967295,name=\"a_position\",size=3,type=5126}");
    veng::MeshVertexAttrib m;
    m.size = 2;
    m.type = 0x1406;
    m.vertexAttrib = 5;
    m.attribSizeBytes = 8;
    push_mesh_vertex_attrib_to_lua(L, m);
    EXPECT_EQ(dump(-1), "{attribSizeBytes=8,size=2,type=5126,vertexAttrib=5}");
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(RecordConversions, PhysicsMaterialAndContactData) {
    expect_records<veng::PhysicsMaterial>(
        read_physics_material_from_lua, push_physics_material_to_lua, veng::PhysicsMaterial(9, 9, 9),
        {
            {"{}", "r.density == 0 and r.restitution == 0 and r.friction == 0"},
            {"{density = 0.5, restitution = 0.25, friction = 2}",
             "r.density == 0.5 and r.restitution == 0.25 and r.friction == 2"},
            {"{density = 0.5, restitution = '1', friction = 'x'}",
             "r.density == 0.5 and r.restitution == 1 and r.friction == 0"},
        });

    // The helper leaves a table on the stack. Clearing it lets the final depth of 3 count just the
    // three contact pushes below.
    lua_settop(L, 0);
    veng::PhysicsContactData data;
    // Points move from index 0 in C++ to index 1 in Lua. With a count of 2, the two unused entries
    // of the array must not appear in the dump, while POINT_MAX still reports the capacity of 4.
    data.points[0] = veng::Vec2(1, 2);
    data.points[1] = veng::Vec2(3, 4);
    data.count = 2;
    data.normal = veng::Vec2(0, 1);
    push_physics_contact_data_to_lua(L, &data);
    EXPECT_EQ(dump(-1), "{POINT_MAX=4,normal={x=0,y=1},points={[1]={x=1,y=2},[2]={x=3,y=4}}}");
    data.count = 99;  // never read past the points
    push_physics_contact_data_to_lua(L, &data);
    EXPECT_TRUE(holds(-1, "#r.points == 4"));
    // Null data pushes nil instead of nothing, so a caller can rely on finding one new value on
    // the stack after each call.
    push_physics_contact_data_to_lua(L, nullptr);
    EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
    EXPECT_EQ(lua_gettop(L), 3);
}

TEST_F(RecordConversions, AnimationInfoReadsNameAndIndices) {
    // Indices are cut toward zero, so 3.7 becomes 3, and numeric text is accepted. A number beyond
    // 32 bits such as 1e20 becomes -2147483648, while text that is no number becomes 0.
    expect_records<veng::AnimationInfo>(
        read_animation_info_from_lua, push_animation_info_to_lua, veng::AnimationInfo("old", 7, 8),
        {
            {"{}", "r.name == '' and r.startIndex == 0 and r.endIndex == 0"},
            {"{name = 5}", "r.name == '5' and r.startIndex == 0 and r.endIndex == 0"},
            {"{name = 'walk', startIndex = 3.7, endIndex = '10'}",
             "r.name == 'walk' and r.startIndex == 3 and r.endIndex == 10"},
            {"{startIndex = 1e20, endIndex = 'x'}", "r.startIndex == -2147483648 and r.endIndex == 0"},
        });
}

TEST_F(RecordConversions, NavMeshAgentParamWritesEveryField) {
    veng::NavMeshAgentParam start;
    // 99 is none of the expected defaults, so a field the reader failed to write would stand out
    // in the first case.
    start.radius = start.height = start.maxAcceleration = start.maxSpeed = 99;
    start.collisionQueryRange = start.pathOptimizationRange = start.separationWeight = 99;
    start.updateFlags = start.obstacleAvoidanceType = start.queryFilterType = 99;
    // The helper needs a function that turns the record back into a table for the conditions. This
    // one writes all ten fields as plain numbers; widening a float to double is exact, so it adds
    // no rounding of its own.
    auto pushParam = [](lua_State* s, const veng::NavMeshAgentParam& p) {
        lua_createtable(s, 0, 10);
        const std::pair<const char*, double> fields[] = {{"radius", p.radius},
                                                         {"height", p.height},
                                                         {"maxAcceleration", p.maxAcceleration},
                                                         {"maxSpeed", p.maxSpeed},
                                                         {"collisionQueryRange", p.collisionQueryRange},
                                                         {"pathOptimizationRange", p.pathOptimizationRange},
                                                         {"separationWeight", p.separationWeight},
                                                         {"updateFlags", p.updateFlags},
                                                         {"obstacleAvoidanceType", p.obstacleAvoidanceType},
                                                         {"queryFilterType", p.queryFilterType}};
        for (const auto& f : fields) {
            lua_pushnumber(s, f.second);
            // lua_setfield pops the number it stores, which brings the table back to the top for
            // the next round and leaves it there as the single result.
            lua_setfield(s, -2, f.first);
        }
    };
    // The conditions run in this Lua state, so the function must exist before the first case. It
    // is needed because 0.6 held as a float and widened again is not equal to Lua's double 0.6.
    run("function near(a, b) return math.abs(a - b) < 1e-5 end");
    // The two ranges default to multiples of the radius, 12 and 30 times: radius 1 gives 12 and
    // 30, and the default 0.6 gives 7.2 and 18. The last three fields keep the low 8 bits, so 256
    // becomes 0, -1 becomes 255 and 300 becomes 44. A radius that is no number falls back to 0.6,
    // not to 0.
    expect_records<veng::NavMeshAgentParam>(
        read_navmesh_agent_param_from_lua, pushParam, start,
        {
            {"{}",
             "near(r.radius, 0.6) and r.height == 2 and r.maxAcceleration == 8 and r.maxSpeed == 3.5 "
             "and near(r.collisionQueryRange, 7.2) and near(r.pathOptimizationRange, 18) "
             "and r.separationWeight == 2 and r.updateFlags == 27 and r.obstacleAvoidanceType == 3 "
             "and r.queryFilterType == 0"},
            {"{radius = 1}",
             "r.radius == 1 and r.collisionQueryRange == 12 and r.pathOptimizationRange == 30"},
            {"{radius = 1, collisionQueryRange = 5, pathOptimizationRange = '6'}",
             "r.collisionQueryRange == 5 and r.pathOptimizationRange == 6"},
            {"{updateFlags = 256, obstacleAvoidanceType = -1, queryFilterType = 300}",
             "r.updateFlags == 0 and r.obstacleAvoidanceType == 255 and r.queryFilterType == 44"},
            {"{radius = 'wide', height = true}", "near(r.radius, 0.6) and r.height == 2"},
            {"{radius = 2, height = 3, maxAcceleration = 4, maxSpeed = 5, collisionQueryRange = 6, "
             "pathOptimizationRange = 7, separationWeight = 8, updateFlags = 9, obstacleAvoidanceType = 10, "
             "queryFilterType = 11}",
             "r.radius == 2 and r.height == 3 and r.maxAcceleration == 4 and r.maxSpeed == 5 "
             "and r.collisionQueryRange == 6 and r.pathOptimizationRange == 7 and r.separationWeight == 8 "
             "and r.updateFlags == 9 and r.obstacleAvoidanceType == 10 and r.queryFilterType == 11"},
            {"{radius = 0.5, height = 1, maxAcceleration = 2, maxSpeed = 3, separationWeight = 4}",
             "r.radius == 0.5 and r.height == 1 and r.maxAcceleration == 2 and r.maxSpeed == 3 "
             "and r.separationWeight == 4 and r.collisionQueryRange == 6"},
        });
}

TEST_F(RecordConversions, OffMeshLinkDataPushesTwoPositions) {
    veng::OffMeshLinkData link;
    link.startPosition = veng::Vec3(1, 2, 3);
    // -1, 0 and 0.5 have exact float forms, so the dump shows them without rounding digits and can
    // be compared as text.
    link.endPosition = veng::Vec3(-1, 0, 0.5f);
    push_offmesh_link_data_to_lua(L, link);
    EXPECT_EQ(dump(-1), "{endPosition={x=-1,y=0,z=0.5},startPosition={x=1,y=2,z=3}}");
    EXPECT_EQ(lua_gettop(L), 1);
}

}  // namespace
