#pragma once
// Conversions of the records of particular engine modules: font definition,
// TrueType configuration, shader uniforms and attributes, mesh attributes,
// physics records, timeline animation ranges and navigation-mesh records.
// Readers and pushers follow the conventions of LuaConversions.h; a reader's
// value must be a table. Only the fields named here take part; the other
// fields of the caller's record keep their values.

#include "engine/2d/FontDefinition.h"
#include "engine/2d/Label.h"
#include "engine/3d/MeshVertexAttrib.h"
#include "engine/navmesh/NavMeshRecords.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/renderer/ShaderRecords.h"
#include "engine/studio/timeline/AnimationInfo.h"
#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"

struct lua_State;

// Shadow and stroke start off and the fill white, then: "fontName" (text,
// else empty), "fontSize" (missing 32), "fontAlignmentH"/"fontAlignmentV"
// (missing 0), "fontFillColor", "fontDimensions". A true "shadowEnabled"
// turns the shadow on with offset (5, 5), blur 1 and opacity 1; whenever
// "shadowEnabled" is present, "shadowOffset", "shadowBlur" and
// "shadowOpacity" then replace what they name. A true "strokeEnabled" turns
// the stroke on, blue and 1 wide, then "strokeColor" and "strokeSize" apply.
bool read_font_definition_from_lua(lua_State* L, int lo, veng::FontDefinition* outValue,
                                   const char* funcName = nullptr);
void push_font_definition_to_lua(lua_State* L, const veng::FontDefinition& inValue);

// "fontFilePath" (text), "fontSize" (0), "glyphs" (1), "customGlyphs",
// "distanceFieldEnabled" (a boolean only) and "outlineSize" (0). The custom
// glyphs are copied into the configuration, which owns them: they outlive
// the Lua string and every copy of the configuration shares them.
bool read_ttf_config_from_lua(lua_State* L, int lo, veng::TTFConfig* outValue,
                              const char* funcName = nullptr);
void push_ttf_config_to_lua(lua_State* L, const veng::TTFConfig& inValue);

void push_uniform_to_lua(lua_State* L, const veng::Uniform& inValue);
void push_vertex_attrib_to_lua(lua_State* L, const veng::VertexAttrib& inValue);
void push_mesh_vertex_attrib_to_lua(lua_State* L, const veng::MeshVertexAttrib& inValue);

bool read_physics_material_from_lua(lua_State* L, int lo, veng::PhysicsMaterial* outValue,
                                    const char* funcName = nullptr);
void push_physics_material_to_lua(lua_State* L, const veng::PhysicsMaterial& inValue);
// {points = {{x, y}, ...} (the first count), normal = {x, y}, POINT_MAX = 4};
// nil without a record. A count outside 0..POINT_MAX is clamped.
void push_physics_contact_data_to_lua(lua_State* L, const veng::PhysicsContactData* inValue);

// {shape, start, ended, contact, normal, fraction}; the shape is pushed as an
// engine object of "cc.PhysicsShape" (not retained), nil when null. A
// template so that the shape's class need be complete only where a binding
// pushes the record.
template <class RayCastInfo>
void push_physics_raycast_info_to_lua(lua_State* L, const RayCastInfo& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 6);
    push_object_to_lua(L, "cc.PhysicsShape", inValue.shape);
    luaconv::set_top(L, "shape");
    push_vec2_to_lua(L, inValue.start);
    luaconv::set_top(L, "start");
    push_vec2_to_lua(L, inValue.end);
    luaconv::set_top(L, "ended");
    push_vec2_to_lua(L, inValue.contact);
    luaconv::set_top(L, "contact");
    push_vec2_to_lua(L, inValue.normal);
    luaconv::set_top(L, "normal");
    luaconv::set_number(L, "fraction", inValue.fraction);
}

// "name" (text, else empty), "startIndex" and "endIndex" (truncated, else 0).
bool read_animation_info_from_lua(lua_State* L, int lo, veng::AnimationInfo* outValue,
                                  const char* funcName = nullptr);
void push_animation_info_to_lua(lua_State* L, const veng::AnimationInfo& inValue);

// Every field is written: a key that is not a number takes the default
// (radius 0.6, height 2, maxAcceleration 8, maxSpeed 3.5, collision query
// range 12 radii, path optimisation range 30 radii, separationWeight 2,
// updateFlags 27, obstacleAvoidanceType 3, queryFilterType 0).
bool read_navmesh_agent_param_from_lua(lua_State* L, int lo, veng::NavMeshAgentParam* outValue,
                                       const char* funcName = nullptr);
void push_offmesh_link_data_to_lua(lua_State* L, const veng::OffMeshLinkData& inValue);
