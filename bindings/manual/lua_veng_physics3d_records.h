// The tables of the 3-D physics: the rigid-body description a body is made
// from, the ray cast's hit record and the collision record handed to
// collision callbacks.
//   description: {mass, localInertia = {x, y, z}, shape, originalTransform
//                 = {16 numbers}, disableSleep}
//   hit:         {hitPosition = {x, y, z}, hitNormal = {x, y, z}, hitObj}
//   collision:   {objA, objB, collisionPointList = {{localPositionOnA,
//                 worldPositionOnA, localPositionOnB, worldPositionOnB,
//                 worldNormalOnB}, ...} or nil without points}
#pragma once

#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

struct lua_State;

namespace binding {
class ReadHolds;
}

// A reader's `holds` (those of the call's reader) holds the record's object
// from its read until the call returns, whatever the rest of the reading
// runs. Without holds nothing holds it: for a caller that runs no script
// while it reads or uses the record.

// Fills every field from the table at `lo`; a field that is absent or
// unusable gets its fallback (no shape, a zero inertia, the record's own
// transform for an array that is not of 16 items). False only for a null
// state or record, or a value that is not a table.
bool read_physics3d_rigid_body_des_from_lua(lua_State* L, int lo, veng::Physics3DRigidBodyDes* outValue,
                                            const char* funcName = nullptr,
                                            binding::ReadHolds* holds = nullptr);

// A table sets the record (vectors that are not tables read as zero, an
// object that is not a physics object as none); any other value leaves it
// as it is. False only for a null state or record.
bool read_physics3d_hit_result_from_lua(lua_State* L, int lo, veng::Physics3DWorld::HitResult* outValue,
                                        const char* funcName = nullptr, binding::ReadHolds* holds = nullptr);
void push_physics3d_hit_result_to_lua(lua_State* L, const veng::Physics3DWorld::HitResult& value);

void push_physics3d_collision_point_to_lua(lua_State* L,
                                           const veng::Physics3DCollisionInfo::CollisionPoint& value);
void push_physics3d_collision_info_to_lua(lua_State* L, const veng::Physics3DCollisionInfo& value);
