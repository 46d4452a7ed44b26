// Argument readers of the binding frame, one per engine parameter type.
//
// Arg<P> keeps the value read for an engine parameter of type P for the
// length of the engine call: read() fills it from a stack slot and says
// whether the slot fits, get() hands it to the engine in the form P takes.
// The rules per type (what nil gives, how numbers narrow) are those of the
// conversions; these wrappers only pick the conversion for each type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <tolua++.h>

#include "engine/actions/BezierConfig.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"
#include "runtime/BindingDescription.h"
#include "runtime/CallHolds.h"
#include "runtime/LuaClass.h"
#include "runtime/conversions/LuaConversions.h"

namespace binding {

// The engine parameter type without reference and top-level const, except
// that pointers keep what they point to (const Node* reads as Node*).
template <class P>
using ParamValue = std::remove_cv_t<std::remove_reference_t<P>>;

template <class V, class Enable = void>
struct ArgOf;

template <class P>
using Arg = ArgOf<ParamValue<P>>;

// How many Lua values the reader of V takes: one, except the hand-written
// bindings' readers of a value that may be left out (0 or 1) and of the
// remaining arguments (any count, kAnyCount standing for no bound).
inline constexpr int kAnyCount = 1 << 20;
template <class V>
struct ArgumentSpan {
    static constexpr int least = 1;
    static constexpr int most = 1;
};

template <>
struct ArgOf<bool> {
    bool value = false;
    bool read(lua_State* L, int index, const Binding& b) {
        return read_bool_from_lua(L, index, &value, b.luaName);
    }
    bool& get() { return value; }
};

// A number narrowed by its type's rule (luaconv::narrow), read in place:
// these sit on the path of most calls.
template <class V>
struct NumberArg {
    V value{};
    bool read(lua_State* L, int index, const Binding&) {
        lua_Number n = 0;
        if (!luaconv::slot_number(L, index, &n)) return false;
        value = luaconv::narrow<V>(n);
        return true;
    }
    V& get() { return value; }
};

// Every number type the engine takes: double, float, the integers of up to
// 32 bits, long, unsigned long and the enumerations.
template <class V>
struct ArgOf<V, std::enable_if_t<std::is_enum<V>::value ||
                                 (std::is_arithmetic<V>::value && !std::is_same<V, bool>::value &&
                                  (sizeof(V) <= sizeof(std::int32_t) || std::is_same<V, double>::value ||
                                   std::is_same<V, long>::value || std::is_same<V, unsigned long>::value))>>
    : NumberArg<V> {};

template <>
struct ArgOf<std::string> {
    std::string value;
    bool read(lua_State* L, int index, const Binding& b) {
        return read_string_from_lua(L, index, &value, b.luaName);
    }
    std::string& get() { return value; }
};

// A text parameter that takes no number (marked "[string only]" in a
// description): read as any text is, except that a number is not taken as
// its text, so a later list of the binding that takes a number gets it.
struct StringOnly {};

template <>
struct ArgOf<StringOnly> : ArgOf<std::string> {
    bool read(lua_State* L, int index, const Binding& b) {
        return lua_type(L, index) != LUA_TNUMBER && ArgOf<std::string>::read(L, index, b);
    }
};

// A C text parameter gets the text read, alive for the call.
template <>
struct ArgOf<const char*> {
    std::string value;
    bool read(lua_State* L, int index, const Binding& b) {
        return read_string_from_lua(L, index, &value, b.luaName);
    }
    const char* get() { return value.c_str(); }
};

// No Lua value converts to an untyped pointer: such a list never fits.
template <>
struct ArgOf<void*> {
    bool read(lua_State*, int, const Binding&) { return false; }
    void* get() { return nullptr; }
};

// A parameter that no reader takes (a record the frame cannot convert): it
// is counted, and reading it always fails, so a list holding it never
// reaches the engine.
struct NoReader {};
template <>
struct ArgOf<NoReader> {
    bool read(lua_State*, int, const Binding&) { return false; }
    NoReader get() { return {}; }
};

// Callbacks are counted but not read: the engine gets an empty function, so
// its callback is cleared or left unset. Lua functions reach the engine only
// through the hand-written bindings.
template <class R, class... A>
struct ArgOf<std::function<R(A...)>> {
    bool read(lua_State*, int, const Binding&) { return true; }
    std::function<R(A...)> get() { return {}; }
};

// No Lua value converts to a Bezier configuration: such a list never fits,
// and the engine is never called with one.
template <>
struct ArgOf<veng::_ccBezierConfig> {
    veng::_ccBezierConfig value{};
    bool read(lua_State*, int, const Binding&) { return false; }
    veng::_ccBezierConfig& get() { return value; }
};

// An object of the parameter's Lua class or a class derived from it; nil is
// a null pointer. Engine objects keep Ref as their primary base, so the
// pointer tolua++ holds is the object's own address. The object is held
// until the call returns (CallHolds.h).
template <class T>
struct ArgOf<T*, std::enable_if_t<!std::is_void<std::remove_cv_t<T>>::value &&
                                  !std::is_same<std::remove_cv_t<T>, char>::value>> {
    T* value = nullptr;
    ReaderHold<T> held;
    bool read(lua_State* L, int index, const Binding&) {
        using Class = std::remove_cv_t<T>;
        if (!check_lua_usertype(L, index, LuaClass<Class>::name, 0)) return false;
        value = static_cast<T*>(tolua_tousertype(L, index, nullptr));
        hold_read(held, value);
        return true;
    }
    T* get() { return value; }
};

// Whether the bindings know a Lua class for the engine class T.
template <class T, class = void>
struct HasLuaClass : std::false_type {};
template <class T>
struct HasLuaClass<T, std::void_t<decltype(LuaClass<T>::name)>> : std::true_type {};

// An engine object taken by reference ("const CCBReader&", a copy
// constructor's argument): an object of the class or a derived one. A
// reference cannot be null, so nil and a userdata whose object is gone are
// refused.
template <class T>
struct ArgOf<T, std::enable_if_t<std::is_class<T>::value && HasLuaClass<T>::value>> {
    T* value = nullptr;
    ReaderHold<T> held;
    bool read(lua_State* L, int index, const Binding&) {
        if (lua_isnoneornil(L, index) || !check_lua_usertype(L, index, LuaClass<T>::name, 0)) return false;
        value = static_cast<T*>(tolua_tousertype(L, index, nullptr));
        hold_read(held, value);
        return value != nullptr;
    }
    T& get() { return *value; }
};

// An array of objects, each retained by the vector for the call; items that
// are not objects of the element class are skipped.
template <class T>
struct ArgOf<veng::Vector<T*>> {
    veng::Vector<T*> value;
    bool read(lua_State* L, int index, const Binding& b) {
        return read_ref_vector_from_lua<T>(L, index, &value, b.luaName);
    }
    veng::Vector<T*>& get() { return value; }
};

// A point list: items 1 to #t of a table, each an {x, y} table (an item that
// is no table does not read the list).
template <>
struct ArgOf<std::vector<veng::Vec2>> {
    std::vector<veng::Vec2> value;
    bool read(lua_State* L, int index, const Binding& b) {
        veng::Vec2* points = nullptr;
        int count = 0;
        if (!read_vec2_array_from_lua(L, index, &points, &count, b.luaName)) return false;
        value.assign(points, points + count);
        delete[] points;
        return true;
    }
    std::vector<veng::Vec2>& get() { return value; }
};

// A value structure or record read from a table by its conversion,
// `convert(L, index, &value, name)`. A record that carries engine objects is
// read by a conversion that also takes the holds of what it reads
// (`convert(L, index, &value, name, &holds)`, which takes its objects with
// take_object_from_lua): the reader keeps them, so each object is held from
// its read until the call returns.
template <class Type, auto convert>
struct TableArg {
    static constexpr bool takesObjects =
        std::is_invocable_v<decltype(convert), lua_State*, int, Type*, const char*, ReadHolds*>;
    Type value{};
    std::conditional_t<takesObjects, ReadHolds, NoHold> holds;
    bool read(lua_State* L, int index, const Binding& b) {
        if constexpr (takesObjects)
            return convert(L, index, &value, b.luaName, &holds);
        else
            return convert(L, index, &value, b.luaName);
    }
    Type& get() { return value; }
};

#define BINDING_TABLE_ARG(Type, reader) \
    template <>                         \
    struct ArgOf<Type> : TableArg<Type, &reader> {}

BINDING_TABLE_ARG(veng::Vec2, read_vec2_from_lua);
BINDING_TABLE_ARG(veng::Vec3, read_vec3_from_lua);
BINDING_TABLE_ARG(veng::Vec4, read_vec4_from_lua);
BINDING_TABLE_ARG(veng::Quaternion, read_quaternion_from_lua);
BINDING_TABLE_ARG(veng::Size, read_size_from_lua);
BINDING_TABLE_ARG(veng::Rect, read_rect_from_lua);
BINDING_TABLE_ARG(veng::Color3B, read_color3b_from_lua);
BINDING_TABLE_ARG(veng::Color4B, read_color4b_from_lua);
BINDING_TABLE_ARG(veng::Color4F, read_color4f_from_lua);
BINDING_TABLE_ARG(veng::Mat4, read_mat4_from_lua);
BINDING_TABLE_ARG(veng::BlendFunc, read_blend_func_from_lua);
BINDING_TABLE_ARG(veng::AffineTransform, read_affine_transform_from_lua);
BINDING_TABLE_ARG(veng::TTFConfig, read_ttf_config_from_lua);
BINDING_TABLE_ARG(veng::FontDefinition, read_font_definition_from_lua);
BINDING_TABLE_ARG(veng::Value, read_value_from_lua);
BINDING_TABLE_ARG(veng::ValueMap, read_value_map_from_lua);
BINDING_TABLE_ARG(veng::ValueVector, read_value_vector_from_lua);
BINDING_TABLE_ARG(veng::ValueMapIntKey, read_int_key_map_from_lua);
BINDING_TABLE_ARG(std::vector<std::string>, read_string_vector_from_lua);
BINDING_TABLE_ARG(std::vector<float>, read_float_vector_from_lua);
BINDING_TABLE_ARG(std::vector<int>, read_int_vector_from_lua);
BINDING_TABLE_ARG(std::vector<veng::Vec3>, read_vec3_vector_from_lua);

}  // namespace binding
