// The templates of the bounding volumes' additions that are not plain
// engine calls (those name binding::engine_method); the additions rows of
// the volumes' description name them, and the volumes' hand-written
// registration installs the bindings generated from those rows.
#pragma once

#include "bindings/manual/lua_veng_3d_bounds.h"
#include "engine/3d/BoundingVolumes.h"
#include "runtime/HandWritten.h"

namespace bounds {

// A method whose first argument is an array of "cc.Vec3", a class no module
// registers: only nil passes its object test, and nil is no array, so the
// call never reads and does nothing.
template <class T, class... Rest>
int vec3_array_call(lua_State* L, const binding::Binding& b) {
    return binding::method<T, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, T*) { return c.list<binding::NoReader, Rest...>([](auto&&...) {}); });
}

// ray:intersects(box): a live oriented box, never nil, and no distance.
template <class T>
int intersects_box(lua_State* L, const binding::Binding& b) {
    return binding::method<T, binding::QuietCall>(L, b, [](binding::QuietCall& c, T* self) {
        return c.list<veng::OBB>([&](const veng::OBB& box) { return self->intersects(box); });
    });
}

}  // namespace bounds
