// "CCPoint", "CCRect" and "CCSize": factories of plain tables. "new",
// "new_local" and the call on the class table all do the same.
#include "bindings/manual/lua_veng_deprecated.h"

#include "engine/math/Geometry.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/StructConversions.h"

using binding::ToluaArgs;

namespace {

// With the class and exactly `Count` numbers the value is made from them;
// with the class alone every field is 0; anything else raises "new"'s
// argument error (whichever of the three names was called).
template <int Count, class Push>
int make_value(lua_State* L, const char* luaClass, Push push) {
    float values[Count] = {};
    if (ToluaArgs::static_call(L, luaClass, "new").numbers(Count).fits()) {
        for (int i = 0; i < Count; ++i) values[i] = binding::tolua_number<float>(L, i + 2);
    } else {
        ToluaArgs::static_call(L, luaClass, "new").check();
    }
    push(values);
    return 1;
}

int newPoint(lua_State* L) {
    return make_value<2>(L, "CCPoint", [L](const float* v) { push_vec2_to_lua(L, veng::Vec2(v[0], v[1])); });
}

int newSize(lua_State* L) {
    return make_value<2>(L, "CCSize", [L](const float* v) { push_size_to_lua(L, veng::Size(v[0], v[1])); });
}

int newRect(lua_State* L) {
    return make_value<4>(L, "CCRect",
                         [L](const float* v) { push_rect_to_lua(L, veng::Rect(v[0], v[1], v[2], v[3])); });
}

void declare_value(lua_State* L, const char* luaClass, lua_CFunction make) {
    const luaL_Reg functions[] = {{"new", make}, {"new_local", make}, {".call", make}, {nullptr, nullptr}};
    binding::declare_tolua_class(L, luaClass, "", nullptr, functions);
}

}  // namespace

void lua_veng_deprecated_register_values(lua_State* L) {
    declare_value(L, "CCPoint", newPoint);
    declare_value(L, "CCRect", newRect);
    declare_value(L, "CCSize", newSize);
}
