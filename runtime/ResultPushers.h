// Result pushers of the binding frame, one per engine result type.
//
// push_result pushes the one value a binding returns for what the engine
// function gave back. Engine objects go through the script host's object
// push, so the same object is always the same userdata and reaches Lua under
// its most derived registered class; structures become fresh tables.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <tolua++.h>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"
#include "runtime/LuaClass.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/conversions/LuaConversions.h"
#include "runtime/tolua_fix.h"

namespace binding {

// What a "new" binding made: pushed under the class's own Lua name. A Ref
// object is autoreleased first; any other object is handed to Lua's
// collection, whose collector runs its destructor.
template <class T>
struct Created {
    T* object;
};

// The one result of a call that changed its object: argument 1 (the object,
// or the class table) alone on the stack, so calls chain. Answers the count
// of results, 1.
inline int self_result(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

inline void push_result(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }

template <class N, std::enable_if_t<std::is_arithmetic<N>::value || std::is_enum<N>::value, int> = 0>
inline void push_result(lua_State* L, N value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
}

// Up to the first zero byte, as the engine's texts are C texts.
inline void push_result(lua_State* L, const std::string& value) { lua_pushstring(L, value.c_str()); }

inline void push_result(lua_State* L, const char* value) {
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
}

// Nothing converts an untyped pointer: the call's one result is whatever is
// on top of the stack, the object itself for a getter.
inline void push_result(lua_State*, void*) {}

// A result that nothing pushes (a record the frame cannot convert): the
// engine function has run and its value is dropped; the binding's one result
// is whatever is on top of the stack, its last argument or the class table.
struct NotPushed {};
template <class R>
inline NotPushed not_pushed(R&&) {
    return {};
}
inline void push_result(lua_State*, NotPushed) {}

template <class T, std::enable_if_t<
                       !std::is_same<std::remove_cv_t<T>, char>::value && !std::is_void<T>::value, int> = 0>
inline void push_result(lua_State* L, T* object) {
    using Class = std::remove_cv_t<T>;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if constexpr (!LuaClass<Class>::registered) {
        // A class no registration declares: nothing is pushed.
    } else if constexpr (std::is_base_of<veng::Ref, Class>::value) {
        auto* ref = const_cast<Class*>(object);
        toluafix_push_ref_object(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, LuaClass<Class>::name);
    } else {
        tolua_pushusertype(L, const_cast<Class*>(object),
                           lookup_lua_type_name(L, object, LuaClass<Class>::name));
    }
}

template <class T>
inline void push_result(lua_State* L, const Created<T>& made) {
    if constexpr (std::is_base_of<veng::Ref, T>::value) {
        made.object->autorelease();
        toluafix_push_ref_object(L, static_cast<int>(made.object->_ID), &made.object->_luaID, made.object,
                                 LuaClass<T>::name);
    } else {
        tolua_pushusertype(L, made.object, LuaClass<T>::name);
        tolua_register_gc(L, lua_gettop(L));
        toluafix_match_metatable(L, -1);
    }
}

template <class T>
inline void push_result(lua_State* L, const veng::Vector<T*>& items) {
    push_ref_vector_to_lua<T>(L, items);
}

inline void push_result(lua_State* L, const veng::Vec2& v) { push_vec2_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Vec3& v) { push_vec3_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Vec4& v) { push_vec4_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Quaternion& v) { push_quaternion_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Size& v) { push_size_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Rect& v) { push_rect_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Color3B& v) { push_color3b_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Color4B& v) { push_color4b_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Color4F& v) { push_color4f_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Mat4& v) { push_mat4_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::BlendFunc& v) { push_blend_func_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::AffineTransform& v) { push_affine_transform_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::TTFConfig& v) { push_ttf_config_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::FontDefinition& v) { push_font_definition_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::Value& v) { push_value_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::ValueMap& v) { push_value_map_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::ValueVector& v) { push_value_vector_to_lua(L, v); }
inline void push_result(lua_State* L, const veng::ValueMapIntKey& v) { push_int_key_map_to_lua(L, v); }
// A looked-up Value that may be absent (a property the record lacks): one
// that has no type, or is a byte, is pushed as nil rather than nothing, so
// the binding does not hand back its own last argument as the answer.
struct NilWhenUntyped {
    veng::Value value;
};
inline NilWhenUntyped nil_when_untyped(veng::Value value) { return {std::move(value)}; }
inline void push_result(lua_State* L, const NilWhenUntyped& v) {
    const veng::Value::Type type = v.value.getType();
    if (type == veng::Value::Type::NONE || type == veng::Value::Type::BYTE)
        lua_pushnil(L);
    else
        push_value_to_lua(L, v.value);
}

inline void push_result(lua_State* L, const std::vector<std::string>& v) { push_string_vector_to_lua(L, v); }
inline void push_result(lua_State* L, const std::vector<float>& v) { push_float_vector_to_lua(L, v); }
inline void push_result(lua_State* L, const std::vector<veng::Vec3>& v) { push_vec3_vector_to_lua(L, v); }

template <class T>
inline void push_result(lua_State* L, const veng::Map<std::string, T*>& items) {
    push_ref_map_to_lua<T>(L, items);
}

}  // namespace binding
