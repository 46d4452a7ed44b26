#include <cstdint>
#include <cstdio>
#include <new>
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
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"
#include "runtime/tolua_fix.h"

using binding::Binding;
using binding::Form;
using veng::Color4F;

namespace {

// ---- DrawNode: splines ----

// The spline methods: the point list at index 2 into an engine point
// array; nothing more when it does not read.
template <class Draw>
int draw_spline(lua_State* L, const Binding& b, Draw draw) {
    veng::DrawNode* self = binding::checked_self_and_count<veng::DrawNode>(L, b);
    if (veng::PointArray* array = point_array_from_lua(L, 2)) draw(self, array);
    return 0;
}

}  // namespace

int lua_veng_DrawNode_drawCardinalSpline(lua_State* L) {
    static constexpr Binding b = binding::hand_written(
        "cc.DrawNode:drawCardinalSpline", "lua_veng_DrawNode_drawCardinalSpline", 4, Form::Method);
    return draw_spline(L, b, [L](veng::DrawNode* self, veng::PointArray* array) {
        double tension = 0;
        std::uint32_t segments = 0;
        Color4F color;
        const bool ok = read_number_from_lua(L, 3, &tension) & read_uint_from_lua(L, 4, &segments) &
                        read_color4f_from_lua(L, 5, &color);
        if (ok) self->drawCardinalSpline(array, luaconv::to_float(tension), segments, color);
    });
}

int lua_veng_DrawNode_drawCatmullRom(lua_State* L) {
    static constexpr Binding b = binding::hand_written("cc.DrawNode:drawCatmullRom",
                                                       "lua_veng_DrawNode_drawCatmullRom", 3, Form::Method);
    return draw_spline(L, b, [L](veng::DrawNode* self, veng::PointArray* array) {
        std::uint32_t segments = 0;
        Color4F color;
        const bool ok = read_uint_from_lua(L, 3, &segments) & read_color4f_from_lua(L, 4, &color);
        if (ok) self->drawCatmullRom(array, segments, color);
    });
}

// ---- GLProgram ----

int lua_veng_GLProgram_create(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.GLProgram:create", "lua_veng_GLProgram_create", 2, Form::HandWrittenTerse);
    binding::check_count(L, b);
    std::string vertexFile, fragmentFile;
    read_string_from_lua(L, 2, &vertexFile);
    read_string_from_lua(L, 3, &fragmentFile);
    auto* program = new (std::nothrow) veng::GLProgram();
    if (!program) return 0;
    program->autorelease();
    program->initWithFilenames(vertexFile, fragmentFile);
    push_object_to_lua(L, "cc.GLProgram", program);
    return 1;
}

int lua_veng_GLProgram_getProgram(lua_State* L) {
    static constexpr Binding b = binding::hand_written("cc.GLProgram:getProgram",
                                                       "lua_veng_GLProgram_getProgram", 0, Form::HandWritten);
    veng::GLProgram* self = binding::checked_self_and_count<veng::GLProgram>(L, b);
    lua_pushnumber(L, self->getProgram());
    return 1;
}

int lua_veng_GLProgram_setUniformLocationF32(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.GLProgram:setUniformLocationF32",
                              "lua_veng_GLProgram_setUniformLocationF32", 2, Form::HandWrittenIndented);
    veng::GLProgram* self = binding::checked_self_and_count<veng::GLProgram>(L, b, 5);
    const std::int32_t location = luaconv::to_int32(tolua_tonumber(L, 2, 0));
    auto f = [L](int index) { return luaconv::to_float(tolua_tonumber(L, index, 0)); };
    switch (binding::argument_count(L)) {
        case 2:
            self->setUniformLocationWith1f(location, f(3));
            break;
        case 3:
            self->setUniformLocationWith2f(location, f(3), f(4));
            break;
        case 4:
            self->setUniformLocationWith3f(location, f(3), f(4), f(5));
            break;
        default:
            self->setUniformLocationWith4f(location, f(3), f(4), f(5), f(6));
            break;
    }
    return 0;
}

namespace {

float to_float(double d) { return luaconv::to_float(d); }

}  // namespace

// ---- GLProgramState ----

int lua_veng_GLProgramState_setVertexAttribPointer(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.GLProgramState:setVertexAttribPointer",
                              "lua_veng_GLProgramState_setVertexAttribPointer", 6, Form::Method);
    veng::GLProgramState* self = binding::checked_self_and_count<veng::GLProgramState>(L, b, 7);
    std::string name;
    std::int32_t size = 0, stride = 0;
    std::uint32_t type = 0;
    bool normalized = false;
    const bool ok = read_string_from_lua(L, 2, &name) & read_int32_from_lua(L, 3, &size) &
                    read_uint_from_lua(L, 4, &type) & read_bool_from_lua(L, 5, &normalized) &
                    read_int32_from_lua(L, 6, &stride);
    if (binding::argument_count(L) == 6) {
        long offset = 0;  // a 32-bit integer, as read_long_from_lua reads it
        if (!(read_long_from_lua(L, 7, &offset) && ok)) return 0;
        self->setVertexAttribPointer(name, size, type, normalized, stride,
                                     reinterpret_cast<void*>(static_cast<std::intptr_t>(offset)));
        return binding::self_result(L);
    }
    std::int32_t count = 0;
    if (!ok || !lua_istable(L, 7) || !read_int32_from_lua(L, 8, &count)) return 0;
    const std::size_t length = lua_objlen(L, 7);
    if (count < 0 || length != static_cast<std::size_t>(count))
        binding::raise_table_size_differs(L, length, count);
    {
        // The state keeps the floats for as long as it may draw with them.
        std::vector<float> data(length);
        gl_module::fill_from_table(L, 7, data.data(), length, to_float);
        self->setVertexAttribPointer(name, size, type, normalized, stride, std::move(data));
    }
    return binding::self_result(L);
}

// ---- GLView ----

int lua_veng_GLView_getAllTouches(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.GLView:getAllTouches", "lua_veng_GLView_getAllTouches", 0, Form::Method);
    veng::GLView* self = binding::checked_self_and_count<veng::GLView>(L, b);
    const std::vector<veng::Touch*> touches = self->getAllTouches();
    lua_newtable(L);
    int index = 0;
    for (veng::Touch* touch : touches) {
        if (!touch) continue;
        push_object_to_lua(L, "cc.Touch", touch);
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}
