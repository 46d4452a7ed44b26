/*
 * Lets Lua draw splines, build GL programs and feed them uniforms, set vertex attribute pointers
 * and list a view's touches. Each function declares a static Binding with its names, form and
 * least argument count, then gives binding::method or binding::call a lambda. Inside it, c.list
 * names the argument types, which are read from the Lua stack through ArgOf and passed to the
 * inner lambda that does the engine work. Where a method has several lists, they are joined with
 * || and the argument count picks one.
 */
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <tolua++.h>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/glview.h"
#include "bindings/auto/core/shader_programs.h"
#include "bindings/auto/core/touches.h"
#include "bindings/manual/lua_veng_gl_support.h"
#include "engine/2d/DrawNode.h"
#include "engine/actions/ParameterActions.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"
#include "runtime/tolua_fix.h"

using binding::Binding;
using binding::Form;
using binding::Loose;
using binding::Maybe;
using binding::Pushed;
using veng::Color4F;

namespace {

// The point list of a spline: the table's points in a new autoreleased
// engine point array (Data model); it does not read when an item is no
// table or the array cannot be made.
struct SplinePoints {
    // Not owned: the array is autoreleased, so nothing here releases it, and the pointer serves
    // the call it was read for but must not be kept. It stays null until a read succeeds.
    veng::PointArray* array = nullptr;
};

// The floats of an attribute array: entries 1 to #t of a table, each read
// raw, anything but a number giving 0; only a table reads.
struct AttributeFloats {
    std::vector<float> values;
};

}  // namespace

namespace binding {

// Lets c.list take a SplinePoints parameter: read fills the value from one stack index and get
// hands it to the lambda. The specialisation has to be declared before the first list that names
// it, so it cannot move below the methods.
template <>
struct ArgOf<SplinePoints> {
    SplinePoints value;
    bool read(lua_State* L, int index, const Binding&) {
        value.array = point_array_from_lua(L, index);
        return value.array != nullptr;
    }
    SplinePoints& get() { return value; }
};

template <>
struct ArgOf<AttributeFloats> {
    AttributeFloats value;
    bool read(lua_State* L, int index, const Binding&) {
        // The table test comes first because lua_objlen also answers for strings and userdata: the
        // string "abc" would otherwise size the vector to 3.
        if (!lua_istable(L, index)) return false;
        // The vector is sized before the fill, which writes straight through data(). An empty
        // table gives no floats but still reads, so it can match a count of 0.
        value.values.resize(lua_objlen(L, index));
        gl_module::fill_from_table(L, index, value.values.data(), value.values.size(), luaconv::to_float);
        return true;
    }
    // A reference, so that the attribute setter can move the floats out instead of copying them.
    AttributeFloats& get() { return value; }
};

}  // namespace binding

// ---- DrawNode: splines ----

// The point list first (nothing more is read when it does not), then every
// other value before deciding: one that does not read draws nothing. No
// result.

int lua_veng_DrawNode_drawCardinalSpline(lua_State* L) {
    static constexpr Binding b{"cc.DrawNode:drawCardinalSpline", "lua_veng_DrawNode_drawCardinalSpline",
                               Form::Method, true, 4};
    return binding::method<veng::DrawNode, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::DrawNode* self) {
            // Maybe turns a value that does not read into an empty optional instead of ending the
            // list, so the lambda still runs and has to test each optional before dereferencing
            // it.
            return c.list<SplinePoints, Maybe<double>, Maybe<std::uint32_t>, Maybe<Color4F>>(
                [self](SplinePoints& points, std::optional<double> tension,
                       std::optional<std::uint32_t> segments, std::optional<Color4F> color) {
                    // The tests ask whether a value is present, not whether it is non-zero: a
                    // tension of 0 still goes on to the engine. The tension is read as a double
                    // and narrowed by to_float only here.
                    if (tension && segments && color)
                        self->drawCardinalSpline(points.array, luaconv::to_float(*tension), *segments,
                                                 *color);
                });
        });
}

int lua_veng_DrawNode_drawCatmullRom(lua_State* L) {
    static constexpr Binding b{"cc.DrawNode:drawCatmullRom", "lua_veng_DrawNode_drawCatmullRom", Form::Method,
                               true, 3};
    return binding::method<veng::DrawNode, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::DrawNode* self) {
            // The same scheme as drawCardinalSpline without a tension, hence three arguments
            // instead of four: a list that fails ends the reading, while a missing segment count
            // or colour is caught by the lambda's test.
            return c.list<SplinePoints, Maybe<std::uint32_t>, Maybe<Color4F>>(
                [self](SplinePoints& points, std::optional<std::uint32_t> segments,
                       std::optional<Color4F> color) {
                    if (segments && color) self->drawCatmullRom(points.array, *segments, *color);
                });
        });
}

// ---- GLProgram ----

// File names that do not read stay empty.
int lua_veng_GLProgram_create(lua_State* L) {
    static constexpr Binding b{"cc.GLProgram:create", "lua_veng_GLProgram_create", Form::HandWrittenTerse,
                               true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Maybe<std::string>, Maybe<std::string>>(
            [&](std::optional<std::string> vertexFile, std::optional<std::string> fragmentFile) {
                // With nothrow a failed allocation comes back as null, so Lua gets zero results
                // and no C++ exception passes through Lua's frames.
                auto* program = new (std::nothrow) veng::GLProgram();
                if (!program) return Pushed{0};
                // Hands the creating reference to the autorelease pool at once, so no later step
                // has to release the program. Lua receives it before the pool can drain.
                program->autorelease();
                program->initWithFilenames(vertexFile.value_or(std::string()),
                                           fragmentFile.value_or(std::string()));
                push_object_to_lua(c.L, "cc.GLProgram", program);
                return Pushed{1};
            });
    });
}

int lua_veng_GLProgram_getProgram(lua_State* L) {
    static constexpr Binding b{"cc.GLProgram:getProgram", "lua_veng_GLProgram_getProgram", Form::HandWritten,
                               true, 0};
    return binding::method<veng::GLProgram>(L, b, [](binding::Call& c, veng::GLProgram* self) {
        // Unlike create, which pushes its own result and reports the number in Pushed, this lambda
        // returns a plain value and leaves the pushing to the list.
        return c.list<>([self] { return self->getProgram(); });
    });
}

// The location, then one to four floats, each a number (anything else 0).
int lua_veng_GLProgram_setUniformLocationF32(lua_State* L) {
    static constexpr Binding b{"cc.GLProgram:setUniformLocationF32",
                               "lua_veng_GLProgram_setUniformLocationF32", Form::HandWrittenIndented, true,
                               2};
    using F = Loose<float>;
    return binding::method<veng::GLProgram, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::GLProgram* self) {
            // Each list takes one exact argument count, and || stops at the one that matched. A
            // call with (5, 0.5, 1, 2) has four arguments, so it passes over the first two lists
            // and reaches setUniformLocationWith3f with x = 0.5, y = 1, z = 2. The least count of
            // 2 in the binding is this first form, a location and one float.
            return c.list<Loose<std::int32_t>, F>([self](std::int32_t location, float x) {
                self->setUniformLocationWith1f(location, x);
            }) || c.list<Loose<std::int32_t>, F, F>([self](std::int32_t location, float x, float y) {
                self->setUniformLocationWith2f(location, x, y);
            }) ||
                   c.list<Loose<std::int32_t>, F, F, F>(
                       [self](std::int32_t location, float x, float y, float z) {
                           self->setUniformLocationWith3f(location, x, y, z);
                       }) ||
                   c.list<Loose<std::int32_t>, F, F, F, F>(
                       [self](std::int32_t location, float x, float y, float z, float w) {
                           self->setUniformLocationWith4f(location, x, y, z, w);
                       });
        });
}

// ---- GLProgramState ----

// (name, size, type, normalized, stride, offset) or (..., floats, count):
// the values read before deciding, and one that does not read gives no
// result; a float array of another length than its count raises.
struct AttribPointerRules : binding::QuietRules {
    static constexpr binding::Reading reading = binding::Reading::Every;
    static constexpr binding::VoidResult voidResult = binding::VoidResult::Self;
};
using AttribPointerCall = binding::BasicCall<AttribPointerRules>;

int lua_veng_GLProgramState_setVertexAttribPointer(lua_State* L) {
    static constexpr Binding b{"cc.GLProgramState:setVertexAttribPointer",
                               "lua_veng_GLProgramState_setVertexAttribPointer", Form::Method, true, 6};
    return binding::method<veng::GLProgramState, AttribPointerCall>(
        L, b, [](AttribPointerCall& c, veng::GLProgramState* self) {
            // Six arguments pick this list and seven the next, so the sixth is read as an offset
            // here and as a table of floats there.
            return c.list<std::string, std::int32_t, std::uint32_t, bool, std::int32_t, long>(
                       [self](const std::string& name, std::int32_t size, std::uint32_t type, bool normalized,
                              std::int32_t stride, long offset) {
                           // The engine parameter is a pointer, so the offset travels as a pointer
                           // value. The step through intptr_t brings it to pointer width first,
                           // which matters where long is narrower than a pointer.
                           self->setVertexAttribPointer(
                               name, size, type, normalized, stride,
                               reinterpret_cast<void*>(static_cast<std::intptr_t>(offset)));
                       }) ||
                   c.list<std::string, std::int32_t, std::uint32_t, bool, std::int32_t, AttributeFloats,
                          std::int32_t>([&](const std::string& name, std::int32_t size, std::uint32_t type,
                                            bool normalized, std::int32_t stride, AttributeFloats& floats,
                                            std::int32_t count) {
                       const std::size_t length = floats.values.size();
                       // The sign is tested before the cast, which would turn -1 into the largest
                       // size_t. A table of 12 floats passes with a count of 12 and is refused
                       // with 16. The return keeps the engine call below from running on a
                       // mismatch.
                       if (count < 0 || length != static_cast<std::size_t>(count))
                           return c.refuse<binding::raise_table_size_differs>(length, count);
                       // The state keeps the floats for as long as it may draw with them.
                       self->setVertexAttribPointer(name, size, type, normalized, stride,
                                                    std::move(floats.values));
                   });
        });
}

// ---- GLView ----

int lua_veng_GLView_getAllTouches(lua_State* L) {
    static constexpr Binding b{"cc.GLView:getAllTouches", "lua_veng_GLView_getAllTouches", Form::Method, true,
                               0};
    return binding::method<veng::GLView>(L, b, [](binding::Call& c, veng::GLView* self) {
        return c.list<>([&] {
            // Held by value, so the loop walks its own list of pointers while objects are being
            // pushed to Lua.
            const std::vector<veng::Touch*> touches = self->getAllTouches();
            lua_newtable(c.L);
            int index = 0;
            for (veng::Touch* touch : touches) {
                if (!touch) continue;
                push_object_to_lua(c.L, "cc.Touch", touch);
                // The touch is on top of the stack and the table just below it, hence -2;
                // lua_rawseti pops the touch again. The index grows only for touches that are
                // pushed, so a null leaves no hole: A, null, B becomes t[1] = A, t[2] = B.
                lua_rawseti(c.L, -2, ++index);
            }
            // Only the table is left on the stack, and without touches it is an empty table, not
            // nil.
            return Pushed{1};
        });
    });
}
