// The global matrix and vector functions of the scripts ("mat4_multiply",
// "vec3_cross", ...) over the engine's Mat4 and Vec3, on plain Lua tables.
// None raises: a wrong count or an argument that does not read gives no
// result. Output placeholders are read for their kind and never changed; the
// result is always a new table. The core registration sets them into the
// global table as bindings/auto/core/math_globals.bind lists them.
#include <tolua++.h>

#include <optional>

#include "bindings/auto/core/math_globals.h"
#include "engine/math/MathTypes.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/StructConversions.h"

namespace math_globals {
namespace {

using binding::AnyArguments;
using binding::Binding;
using binding::Form;
using binding::Loose;
using binding::Pushed;
using veng::Mat4;
using veng::Quaternion;
using veng::Vec3;
using veng::Vec4;

// Globals: their first argument is in slot 1, and nothing they are given
// raises; a count or a value that does not fit gives no result.
struct GlobalRules : binding::QuietRules {
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
    static constexpr int firstArgument = 1;
};
using GlobalCall = binding::BasicCall<GlobalRules>;

// The description of a global: its name, for all it says.
constexpr Binding global(const char* name) { return Binding{name, name, Form::HandWritten, false, 0}; }

// An output part of mat4_decompose: asked for unless its slot holds nil, in
// which case it reads as not asked; asked for, it must read as P does.
template <class P>
struct Part {};

}  // namespace
}  // namespace math_globals

namespace binding {

template <class P>
struct ArgOf<math_globals::Part<P>> {
    Arg<P> part;
    bool asked = false;
    bool read(lua_State* L, int index, const Binding& b) {
        asked = !lua_isnil(L, index);
        return !asked || part.read(L, index, b);
    }
    std::optional<P> get() {
        if (!asked) return std::nullopt;
        return part.get();
    }
};

}  // namespace binding

namespace math_globals {

int mat4_getInversed(lua_State* L) {
    static constexpr Binding b = global("mat4_getInversed");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, AnyArguments>([](const Mat4& m, AnyArguments) { return m.getInversed(); });
    });
}

int mat4_transformVector(lua_State* L) {
    static constexpr Binding b = global("mat4_transformVector");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, Vec4, Vec4>([](const Mat4& m, const Vec4& v, Vec4& dst) {
            m.transformVector(v, &dst);
            return dst;
        }) ||
               c.list<Mat4, Loose<float>, Loose<float>, Loose<float>, Loose<float>, Vec3>(
                   [](const Mat4& m, float x, float y, float z, float w, Vec3& dst) {
                       m.transformVector(x, y, z, w, &dst);
                       return dst;
                   });
    });
}

// A part is asked for unless its slot holds nil; a slot past the last
// argument asks too (and does not read), so the matrix alone gives nothing.
int mat4_decompose(lua_State* L) {
    static constexpr Binding b = global("mat4_decompose");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, Part<Vec3>, Part<Quaternion>, Part<Vec3>, AnyArguments>(
            [&](const Mat4& m, std::optional<Vec3> scale, std::optional<Quaternion> rotation,
                std::optional<Vec3> translation, AnyArguments) {
                if (!scale && !rotation && !translation) return Pushed{0};
                m.decompose(scale ? &*scale : nullptr, rotation ? &*rotation : nullptr,
                            translation ? &*translation : nullptr);
                lua_newtable(c.L);
                if (scale) {
                    push_vec3_to_lua(c.L, *scale);
                    lua_setfield(c.L, -2, "scale");
                }
                if (rotation) {
                    push_quaternion_to_lua(c.L, *rotation);
                    lua_setfield(c.L, -2, "rotation");
                }
                if (translation) {
                    push_vec3_to_lua(c.L, *translation);
                    lua_setfield(c.L, -2, "translation");
                }
                return Pushed{1};
            });
    });
}

int mat4_multiply(lua_State* L) {
    static constexpr Binding b = global("mat4_multiply");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, Mat4, AnyArguments>(
            [](const Mat4& m, const Mat4& n, AnyArguments) { return m * n; });
    });
}

int mat4_translate(lua_State* L) {
    static constexpr Binding b = global("mat4_translate");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, Vec3>([](Mat4& m, const Vec3& v) {
            m.translate(v);
            return m;
        });
    });
}

int mat4_createRotationZ(lua_State* L) {
    static constexpr Binding b = global("mat4_createRotationZ");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4, Loose<float>>([](Mat4& dst, float angle) {
            Mat4::createRotationZ(angle, &dst);
            return dst;
        });
    });
}

int mat4_setIdentity(lua_State* L) {
    static constexpr Binding b = global("mat4_setIdentity");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Mat4>([](Mat4& m) {
            m.setIdentity();
            return m;
        });
    });
}

int mat4_createTranslation(lua_State* L) {
    static constexpr Binding b = global("mat4_createTranslation");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Loose<float>, Loose<float>, Loose<float>, Mat4>([](float x, float y, float z,
                                                                         Mat4& dst) {
            Mat4::createTranslation(x, y, z, &dst);
            return dst;
        }) || c.list<Vec3, Mat4>([](const Vec3& v, Mat4& dst) {
            Mat4::createTranslation(v, &dst);
            return dst;
        });
    });
}

int mat4_createRotation(lua_State* L) {
    static constexpr Binding b = global("mat4_createRotation");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Quaternion, Mat4>([](const Quaternion& q, Mat4& dst) {
            Mat4::createRotation(q, &dst);
            return dst;
        }) || c.list<Vec3, Loose<float>, Mat4>([](const Vec3& axis, float angle, Mat4& dst) {
            Mat4::createRotation(axis, angle, &dst);
            return dst;
        });
    });
}

int vec3_cross(lua_State* L) {
    static constexpr Binding b = global("vec3_cross");
    return binding::call<GlobalCall>(L, b, [](GlobalCall& c) {
        return c.list<Vec3, Vec3>([](const Vec3& a, const Vec3& v) { return a.cross(v); }) ||
               c.list<Vec3, Vec3, Vec3>([](const Vec3& a, const Vec3& v, Vec3& dst) {
                   Vec3::cross(a, v, &dst);
                   return dst;
               });
    });
}

}  // namespace math_globals
