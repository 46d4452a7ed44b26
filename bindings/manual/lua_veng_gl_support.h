// What the wrappers of the "gl" table share: the argument rule of each
// OpenGL parameter type, the one template behind every direct wrapper, the
// temporary arrays read from Lua tables, and the sizes of pixel rectangles.
//
// Every wrapper tests all its arguments (tolua++'s tests, through
// binding::ToluaArgs) before it converts any, and names its OpenGL function
// (glClear, say) in the runtime's ToluaArgumentError message.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include <lua.hpp>

#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"

namespace gl_module {

// ---- one OpenGL parameter: its test and its conversion ----

template <class P>
struct Param;

// A numeric parameter: the number test, then the type's narrowing of the
// Lua number (luaconv::narrow): GLfloat and GLclampf a 32-bit float; GLenum,
// GLbitfield and GLuint (one C type) truncated, then modulo 2^32, so -1
// arrives as 0xFFFFFFFF; GLint and GLsizei (one C type) truncated to a
// signed 32-bit integer; GLboolean passed as a number its low 8 bits (true
// and false fail the number test).
template <class P>
struct NumberParam {
    static void test(binding::ToluaArgs& args) { args.number(); }
    static P read(lua_State* L, int index) { return binding::tolua_number<P>(L, index); }
};

template <>
struct Param<GLfloat> : NumberParam<GLfloat> {};
template <>
struct Param<GLuint> : NumberParam<GLuint> {};
template <>
struct Param<GLint> : NumberParam<GLint> {};
template <>
struct Param<GLboolean> : NumberParam<GLboolean> {};

// A name: the string test lets nil through, which reaches OpenGL as the
// empty text, never as a null pointer.
template <>
struct Param<const GLchar*> {
    static void test(binding::ToluaArgs& args) { args.text(); }
    static const GLchar* read(lua_State* L, int index) {
        const char* text = binding::tolua_text(L, index);
        return text ? text : "";
    }
};

// Raises unless the OpenGL function is loaded (GLEW loads none before a
// context was made current).
template <class F>
inline void require(lua_State* L, F* function, const char* glFunction) {
    if (!function) binding::raise_gl_function_unavailable(L, glFunction);
}

// ---- the direct wrappers ----

template <class R, class... A, std::size_t... I>
inline void invoke(lua_State* L, R (*function)(A...), std::index_sequence<I...>) {
    (void)L;  // glFinish and the like read nothing
    function(Param<A>::read(L, static_cast<int>(I) + 1)...);
}

// Takes exactly the OpenGL function's parameters, in order, tests them all,
// converts them by their types and makes the call; no result. One
// instantiation per OpenGL signature: the Lua functions that share a
// signature share this body.
template <class R, class... A>
int direct_call(lua_State* L, R (*function)(A...), const char* glFunction) {
    binding::ToluaArgs args = binding::ToluaArgs::module_function(L, glFunction);
    (Param<A>::test(args), ...);
    args.check();
    require(L, function, glFunction);
    invoke(L, function, std::index_sequence_for<A...>{});
    return 0;
}

// The Lua function of a direct wrapper: `function` is an OpenGL function or
// GLEW's pointer to one, read when called (GLEW loads its pointers once a
// context exists). The OpenGL name its failure texts give is the closure's
// upvalue (the Upvalue cell of its row in bindings/auto/gl/functions.bind).
template <auto& function>
int direct(lua_State* L) {
    return direct_call(L, function, lua_tostring(L, lua_upvalueindex(1)));
}

// ---- temporary arrays ----

// A length argument (a signed 32-bit number): a negative length counts as 0.
inline std::size_t length_of(std::int32_t length) {
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using TemporaryArray = std::unique_ptr<T[], FreeMemory>;

// `count` elements zero-filled, or null when they cannot be allocated (the
// wrapper then calls nothing and returns nothing). Never null for 0. The
// memory comes zeroed from calloc, so a large rectangle that GL touches
// only in part costs no more than that part.
template <class T>
inline TemporaryArray<T> zeroed(std::size_t count) {
    return TemporaryArray<T>(static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T))));
}

// Fills out[0 .. count - 1] with the table's entries 1 to count, each read
// raw (no metamethod can raise while the array is alive): a missing or
// non-numeric entry reads as 0, a numeric string is converted.
template <class T, class Convert>
inline void fill_from_table(lua_State* L, int table, T* out, std::size_t count, Convert convert) {
    if (lua_type(L, table) != LUA_TTABLE) return;
    for (std::size_t i = 0; i < count; ++i) {
        lua_rawgeti(L, table, static_cast<int>(i + 1));
        out[i] = convert(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

// The table's first `length` entries, filled as fill_from_table does, in
// at least `count` zeroed elements (what GL reads); null when they cannot
// be allocated.
template <class T, class Convert>
inline TemporaryArray<T> table_values(lua_State* L, int table, std::size_t length, std::size_t count,
                                      Convert convert) {
    auto values = zeroed<T>(length > count ? length : count);
    if (values) fill_from_table(L, table, values.get(), length, convert);
    return values;
}

// A new table of values[0 .. count - 1] as numbers.
template <class T>
inline void push_number_table(lua_State* L, const T* values, std::size_t count) {
    lua_createtable(L, static_cast<int>(count), 0);
    for (std::size_t i = 0; i < count; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(values[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// ---- pixel rectangles ----

// The bytes OpenGL reads (unpack) or writes (pack) for a width x height
// rectangle of the format and type under the current pixel-store state
// (alignment, row length, skipped rows and pixels), rounded up; 0 for an
// empty rectangle. Unknown formats and types count 16 bytes a pixel, the
// most any takes.
std::size_t pixel_rectangle_bytes(bool pack, GLint width, GLint height, GLenum format, GLenum type);

}  // namespace gl_module
