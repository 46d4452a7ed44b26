/*
 * Converts engine records to and from Lua tables. A reader first asks reader_table for the table's
 * index, where 0 ends the read with false, then takes the fields key by key; the order counts
 * where one field decides how later ones are read. A pusher builds nested tables above the
 * record's own and files each under its key before starting the next. Plain records share member
 * lists, while fonts, contact data and navigation records are written out by hand for their
 * defaults, owned text or nested values.
 */
#include "runtime/conversions/RecordConversions.h"

#include <memory>

#include "runtime/conversions/MemberLists.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ValueConversions.h"

using luaconv::Field;
using luaconv::member;
using luaconv::push_table;
using luaconv::read_field;
using luaconv::read_table;
using luaconv::read_text_field;
using luaconv::reader_table;
using luaconv::set_bool;
using luaconv::set_number;
using luaconv::set_text;
using luaconv::set_top;
using luaconv::to_float;
using luaconv::to_int32;

namespace {

// Runs read(absolute index) on t[key] when it is not nil; returns whether it
// was present.
template <class Read>
bool with_present_field(lua_State* L, int t, const char* key, Read read) {
    // The index handed to read is absolute, so read may push values of its own and still find the
    // field. The single pop takes whatever is on top, so read must leave the stack as deep as it
    // found it.
    lua_getfield(L, t, key);
    const bool present = !lua_isnil(L, -1);
    if (present) read(lua_gettop(L));
    lua_pop(L, 1);
    return present;
}

// A field that only a boolean sets; anything else reads false.
bool bool_field(lua_State* L, int t, const char* key) {
    // The type test is needed because lua_toboolean counts every value but nil and false as true:
    // 0 and the text "false" would both switch the field on.
    lua_getfield(L, t, key);
    const bool value = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return value;
}

// A number or numeric text truncated to a signed 32-bit integer, else
// `otherwise` (nil and other values alike).
int int_field(lua_State* L, int t, const char* key, int otherwise) {
    // Tests isNumber rather than present, so a key holding a table takes `otherwise` just as a
    // missing key does, while 7.9 gives 7.
    const Field f = read_field(L, t, key);
    return f.isNumber ? to_int32(f.value) : otherwise;
}

// The empty text customGlyphs points at when a configuration has none.
const char kNoGlyphs[] = "";

// The Lua form of the flat records, in the order their fields are read and
// set.
constexpr auto kUniform =
    std::make_tuple(member("location", &veng::Uniform::location), member("size", &veng::Uniform::size),
                    member("type", &veng::Uniform::type), member("name", &veng::Uniform::name));
constexpr auto kVertexAttrib =
    std::make_tuple(member("index", &veng::VertexAttrib::index), member("size", &veng::VertexAttrib::size),
                    member("type", &veng::VertexAttrib::type), member("name", &veng::VertexAttrib::name));
constexpr auto kMeshVertexAttrib = std::make_tuple(
    member("size", &veng::MeshVertexAttrib::size), member("type", &veng::MeshVertexAttrib::type),
    member("vertexAttrib", &veng::MeshVertexAttrib::vertexAttrib),
    member("attribSizeBytes", &veng::MeshVertexAttrib::attribSizeBytes));
// Serves both the reader and the pusher, unlike the other lists in this group, which only push: a
// key renamed here changes what scripts may pass as well as what they get back.
constexpr auto kPhysicsMaterial = std::make_tuple(member("density", &veng::PhysicsMaterial::density),
                                                  member("restitution", &veng::PhysicsMaterial::restitution),
                                                  member("friction", &veng::PhysicsMaterial::friction));
// Used for pushing only. read_animation_info_from_lua spells the same three keys itself, so a key
// changed here must be changed there too.
constexpr auto kAnimationInfo = std::make_tuple(member("name", &veng::AnimationInfo::name),
                                                member("startIndex", &veng::AnimationInfo::startIndex),
                                                member("endIndex", &veng::AnimationInfo::endIndex));

}  // namespace

// Fails only when reader_table gives no table. The results of the nested colour and size readers
// are dropped, so a bad "fontFillColor" does not fail the whole definition.
bool read_font_definition_from_lua(lua_State* L, int lo, veng::FontDefinition* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    if (t == 0) return false;
    veng::FontDefinition& def = *outValue;
    // The caller may pass a record that was filled before, so both switches and the fill are reset
    // first. _dimensions is not reset: without "fontDimensions" it keeps the caller's value.
    def._shadow._shadowEnabled = false;
    def._stroke._strokeEnabled = false;
    def._fontFillColor = veng::Color3B::WHITE;

    read_text_field(L, t, "fontName", &def._fontName);
    const Field size = read_field(L, t, "fontSize");
    // The 32 stands in only for a missing key; a value that is present goes through to_int32
    // whatever its type.
    def._fontSize = size.present ? to_int32(size.value) : 32;
    def._alignment = static_cast<veng::TextHAlignment>(to_int32(read_field(L, t, "fontAlignmentH").value));
    def._vertAlignment =
        static_cast<veng::TextVAlignment>(to_int32(read_field(L, t, "fontAlignmentV").value));
    with_present_field(L, t, "fontFillColor",
                       [&](int v) { read_color3b_from_lua(L, v, &def._fontFillColor); });
    with_present_field(L, t, "fontDimensions", [&](int v) { read_size_from_lua(L, v, &def._dimensions); });

    veng::FontShadow& shadow = def._shadow;
    // Presence and value are tracked apart. {shadowEnabled = false, shadowBlur = 3} leaves the
    // shadow off but still stores the blur, while without "shadowEnabled" the other shadow keys
    // are not looked at and the record's old offset, blur and opacity stay.
    const bool shadowGiven = with_present_field(L, t, "shadowEnabled", [&](int v) {
        shadow._shadowEnabled = lua_type(L, v) == LUA_TBOOLEAN && lua_toboolean(L, v);
    });
    if (shadowGiven) {
        // These defaults must go in before the keys below are read, or they would overwrite them.
        // {shadowEnabled = true, shadowBlur = 3} ends with offset (5, 5), blur 3 and opacity 1.
        if (shadow._shadowEnabled) {
            shadow._shadowOffset = veng::Size(5, 5);
            shadow._shadowBlur = 1;
            shadow._shadowOpacity = 1;
        }
        with_present_field(L, t, "shadowOffset",
                           [&](int v) { read_size_from_lua(L, v, &shadow._shadowOffset); });
        const Field blur = read_field(L, t, "shadowBlur");
        if (blur.present) shadow._shadowBlur = to_float(blur.value);
        const Field opacity = read_field(L, t, "shadowOpacity");
        if (opacity.present) shadow._shadowOpacity = to_float(opacity.value);
    }

    veng::FontStroke& stroke = def._stroke;
    stroke._strokeEnabled = bool_field(L, t, "strokeEnabled");
    // Stricter than the shadow: unless the switch is true, "strokeColor" and "strokeSize" are
    // ignored and the record keeps its old colour and size.
    if (stroke._strokeEnabled) {
        stroke._strokeSize = 1;
        stroke._strokeColor = veng::Color3B::BLUE;
        with_present_field(L, t, "strokeColor",
                           [&](int v) { read_color3b_from_lua(L, v, &stroke._strokeColor); });
        const Field strokeSize = read_field(L, t, "strokeSize");
        if (strokeSize.present) stroke._strokeSize = to_float(strokeSize.value);
    }
    return true;
}

void push_font_definition_to_lua(lua_State* L, const veng::FontDefinition& inValue) {
    if (!L) return;
    // 13 is the number of keys set below. It only presizes the table, so a wrong count costs time,
    // not correctness.
    lua_createtable(L, 0, 13);
    set_text(L, "fontName", inValue._fontName.c_str());
    set_number(L, "fontSize", inValue._fontSize);
    set_number(L, "fontAlignmentH", static_cast<int>(inValue._alignment));
    set_number(L, "fontAlignmentV", static_cast<int>(inValue._vertAlignment));
    push_color3b_to_lua(L, inValue._fontFillColor);
    set_top(L, "fontFillColor");
    push_size_to_lua(L, inValue._dimensions);
    set_top(L, "fontDimensions");
    set_bool(L, "shadowEnabled", inValue._shadow._shadowEnabled);
    push_size_to_lua(L, inValue._shadow._shadowOffset);
    set_top(L, "shadowOffset");
    set_number(L, "shadowBlur", inValue._shadow._shadowBlur);
    set_number(L, "shadowOpacity", inValue._shadow._shadowOpacity);
    // The colour and size are pushed even when the stroke is off, but reading such a table back
    // skips them, so they do not survive a round trip. Shadow values do, because "shadowEnabled"
    // is then present.
    set_bool(L, "strokeEnabled", inValue._stroke._strokeEnabled);
    push_color3b_to_lua(L, inValue._stroke._strokeColor);
    set_top(L, "strokeColor");
    set_number(L, "strokeSize", inValue._stroke._strokeSize);
}

bool read_ttf_config_from_lua(lua_State* L, int lo, veng::TTFConfig* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    if (t == 0) return false;
    veng::TTFConfig& config = *outValue;
    read_text_field(L, t, "fontFilePath", &config.fontFilePath);
    // Passes through an integer although the field is a float: 24.5 is stored as 24. The pusher
    // writes the float itself, so a fractional size set in native code is cut when its table is
    // read back.
    config.fontSize = static_cast<float>(int_field(L, t, "fontSize", 0));
    config.glyphs = static_cast<veng::GlyphCollection>(int_field(L, t, "glyphs", 1));

    // The glyphs are copied: a number converted to text is held by nothing
    // once this returns, and the engine keeps the configuration far longer
    // than any Lua string is guaranteed to live.
    config.customGlyphs = kNoGlyphs;
    // Lets go of the text held from an earlier read. customGlyphs has already been moved to
    // kNoGlyphs, so it does not point into the released string.
    config.customGlyphsText.reset();
    lua_getfield(L, t, "customGlyphs");
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // For a number this rewrites the stack slot as text. The slot is a copy made by
        // lua_getfield, so the script's table keeps its number.
        const char* text = lua_tostring(L, -1);
        // Empty text, or text starting with a zero byte, allocates nothing and stays on kNoGlyphs.
        if (*text) {
            auto owned = std::make_shared<const std::string>(text);
            // The pointer stays good after the move below: moving a shared_ptr hands over
            // ownership and leaves the string object where it is.
            config.customGlyphs = owned->c_str();
            config.customGlyphsText = std::move(owned);
        }
    }
    lua_pop(L, 1);

    config.distanceFieldEnabled = bool_field(L, t, "distanceFieldEnabled");
    config.outlineSize = int_field(L, t, "outlineSize", 0);
    return true;
}

void push_ttf_config_to_lua(lua_State* L, const veng::TTFConfig& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 6);
    set_text(L, "fontFilePath", inValue.fontFilePath.c_str());
    set_number(L, "fontSize", inValue.fontSize);
    set_number(L, "glyphs", static_cast<int>(inValue.glyphs));
    // The reader points customGlyphs at kNoGlyphs rather than null, so a configuration it filled
    // has text to push here even without custom glyphs.
    set_text(L, "customGlyphs", inValue.customGlyphs);
    set_bool(L, "distanceFieldEnabled", inValue.distanceFieldEnabled);
    set_number(L, "outlineSize", inValue.outlineSize);
}

void push_uniform_to_lua(lua_State* L, const veng::Uniform& inValue) { push_table(L, inValue, kUniform); }

void push_vertex_attrib_to_lua(lua_State* L, const veng::VertexAttrib& inValue) {
    push_table(L, inValue, kVertexAttrib);
}

void push_mesh_vertex_attrib_to_lua(lua_State* L, const veng::MeshVertexAttrib& inValue) {
    push_table(L, inValue, kMeshVertexAttrib);
}

bool read_physics_material_from_lua(lua_State* L, int lo, veng::PhysicsMaterial* outValue, const char*) {
    return read_table(L, lo, outValue, kPhysicsMaterial);
}

void push_physics_material_to_lua(lua_State* L, const veng::PhysicsMaterial& inValue) {
    push_table(L, inValue, kPhysicsMaterial);
}

void push_physics_contact_data_to_lua(lua_State* L, const veng::PhysicsContactData* inValue) {
    if (!L) return;
    if (!inValue) {
        lua_pushnil(L);
        return;
    }
    // The count comes from the physics engine; never read past the points.
    int count = inValue->count;
    // The two bounds turn a count of -1 into 0 and one of POINT_MAX + 3 into POINT_MAX.
    if (count < 0) count = 0;
    if (count > veng::PhysicsContactData::POINT_MAX) count = veng::PhysicsContactData::POINT_MAX;
    lua_createtable(L, 0, 3);
    push_vec2_array_to_lua(L, inValue->points, count);
    set_top(L, "points");
    push_vec2_to_lua(L, inValue->normal);
    set_top(L, "normal");
    // The fixed capacity, not the number of contacts: scripts find that from the length of
    // "points".
    set_number(L, "POINT_MAX", veng::PhysicsContactData::POINT_MAX);
}

bool read_animation_info_from_lua(lua_State* L, int lo, veng::AnimationInfo* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    if (t == 0) return false;
    read_text_field(L, t, "name", &outValue->name);
    outValue->startIndex = int_field(L, t, "startIndex", 0);
    outValue->endIndex = int_field(L, t, "endIndex", 0);
    return true;
}

void push_animation_info_to_lua(lua_State* L, const veng::AnimationInfo& inValue) {
    push_table(L, inValue, kAnimationInfo);
}

bool read_navmesh_agent_param_from_lua(lua_State* L, int lo, veng::NavMeshAgentParam* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    if (t == 0) return false;
    veng::NavMeshAgentParam& p = *outValue;
    // Falls back on isNumber, so a key of the wrong type gets the default too.
    auto number = [L, t](const char* key, double otherwise) {
        const Field f = read_field(L, t, key);
        return f.isNumber ? f.value : otherwise;
    };
    // Must be read first: the two range defaults below are multiples of the radius just stored. A
    // script that gives only radius = 0.5 gets ranges of 6 and 15.
    p.radius = to_float(number("radius", 0.6));
    p.height = to_float(number("height", 2));
    p.maxAcceleration = to_float(number("maxAcceleration", 8));
    p.maxSpeed = to_float(number("maxSpeed", 3.5));
    p.collisionQueryRange = to_float(number("collisionQueryRange", p.radius * 12.0));
    p.pathOptimizationRange = to_float(number("pathOptimizationRange", p.radius * 30.0));
    p.separationWeight = to_float(number("separationWeight", 2));
    // The last three are reduced to a single byte, so a value above 255 wraps instead of being
    // refused: 300 is stored as 44.
    p.updateFlags = luaconv::to_uint8(number("updateFlags", 27));
    p.obstacleAvoidanceType = luaconv::to_uint8(number("obstacleAvoidanceType", 3));
    p.queryFilterType = luaconv::to_uint8(number("queryFilterType", 0));
    return true;
}

void push_offmesh_link_data_to_lua(lua_State* L, const veng::OffMeshLinkData& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 2);
    push_vec3_to_lua(L, inValue.startPosition);
    set_top(L, "startPosition");
    push_vec3_to_lua(L, inValue.endPosition);
    set_top(L, "endPosition");
}
