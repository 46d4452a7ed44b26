// The records of the editor and optional modules in the binding frame: what
// a binding reads from a table and pushes back for the physics, navigation
// mesh, timeline and texture records. The conversions themselves live with
// the others; these only pick them per type.
#pragma once

#include "engine/3d/MeshVertexAttrib.h"
#include "engine/navmesh/NavMeshRecords.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/renderer/TexParams.h"
#include "engine/studio/timeline/AnimationInfo.h"
#include "runtime/ArgumentReaders.h"
#include "runtime/conversions/LuaConversions.h"

namespace binding {

BINDING_TABLE_ARG(veng::PhysicsMaterial, read_physics_material_from_lua);
BINDING_TABLE_ARG(veng::NavMeshAgentParam, read_navmesh_agent_param_from_lua);
BINDING_TABLE_ARG(veng::AnimationInfo, read_animation_info_from_lua);
BINDING_TABLE_ARG(veng::TexParams, read_tex_params_from_lua);

inline void push_result(lua_State* L, const veng::PhysicsMaterial& v) { push_physics_material_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::AnimationInfo& v) { push_animation_info_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::OffMeshLinkData& v) { push_offmesh_link_data_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::MeshVertexAttrib& v) {
    push_mesh_vertex_attrib_to_lua(L, v);
}

// Contact data is the physics engine's own record, not an object: a table,
// or nothing at all for none, so the call's one result is then whatever is
// on top of the stack.
inline void push_result(lua_State* L, const veng::PhysicsContactData* v) {
    if (v) push_physics_contact_data_to_lua(L, v);
}
inline void push_result(lua_State* L, veng::PhysicsContactData* v) {
    push_result(L, static_cast<const veng::PhysicsContactData*>(v));
}

}  // namespace binding
