// The templates of the bounding volumes' additions that are not plain
// engine calls (those name binding::engine_method), and the accessors of
// their vector members; the additions and variables rows of the volumes'
// description name them.
#pragma once

#include "bindings/auto/lua_class_names.h"
#include "engine/3d/BoundingVolumes.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/StructConversions.h"

namespace bounds {

// volume._min and the like: a fresh table of the member's vector, nothing
// for anything but a live object of the class.
template <auto member>
int vec3_getter(lua_State* L) {
    using Volume = typename binding::DataMember<decltype(member)>::Class;
    static constexpr binding::Binding b{"", "", binding::Form::HandWritten, true, 0};
    return binding::method<Volume, binding::AccessorCall>(L, b, [](binding::AccessorCall& c, Volume* self) {
        return c.list<binding::AnyArguments>([self](binding::AnyArguments) { return self->*member; });
    });
}

// volume._min = v: acts on exactly (object, value) and leaves the member as
// it is for a value that is no table; nothing for anything but a live object
// of the class.
template <auto member>
int vec3_setter(lua_State* L) {
    using Volume = typename binding::DataMember<decltype(member)>::Class;
    static constexpr binding::Binding b{"", "", binding::Form::HandWritten, true, 1};
    return binding::method<Volume, binding::AccessorCall>(L, b, [](binding::AccessorCall& c, Volume* self) {
        return c.list<veng::Vec3>([self](const veng::Vec3& value) { self->*member = value; });
    });
}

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
