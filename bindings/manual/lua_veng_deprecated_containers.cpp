// The methods of "CCArray" and "CCString" that no engine call of their
// description says: the others are additions rows through the runtime's
// tolua-style engine calls.
#include <algorithm>
#include <cstdint>
#include <string>

#include <tolua++.h>

#include "bindings/auto/deprecated_containers/containers.h"
#include "bindings/manual/lua_veng_deprecated_containers.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/ObjectConversions.h"

using binding::ToluaArgs;
using deprecated_containers::ConstString;
using veng::__Array;
using veng::__String;
using veng::Ref;

int lua_veng_CCArray_indexOfObject(lua_State* L) {
    __Array* self = ToluaArgs::method<__Array>(L, "indexOfObject").object("cc.Ref").self<__Array>();
    // Read as an unsigned 32-bit word: an absent object is 4294967295.
    return binding::push_number(
        L, static_cast<std::uint32_t>(self->getIndexOfObject(binding::tolua_object<Ref>(L, 2))));
}

// A nil text compares as "".
int lua_veng_CCString_compare(lua_State* L) {
    const __String* self = ToluaArgs::method<ConstString>(L, "compare").text().self<__String>();
    const char* text = binding::tolua_text(L, 2);
    return binding::push_number(L, self->compare(text ? text : ""));
}

// The argument is tested as "const CCObject", a class that nothing
// registers: only nil passes, and compares with no object.
int lua_veng_CCString_isEqual(lua_State* L) {
    const __String* self =
        ToluaArgs::method<__String>(L, "isEqual").object("const CCObject").self<__String>();
    lua_pushboolean(L, self->isEqual(binding::tolua_object<Ref>(L, 2)) ? 1 : 0);
    return 1;
}

// The length counts at most the text's own bytes; a nil text is "".
int lua_veng_CCString_createWithData(lua_State* L) {
    ToluaArgs::static_call(L, "CCString", "createWithData").text().number().check();
    const std::string bytes = binding::tolua_bytes(L, 2);
    const ssize_t length = std::min(static_cast<ssize_t>(binding::tolua_number<std::uint32_t>(L, 3)),
                                    static_cast<ssize_t>(bytes.size()));
    push_object_to_lua(
        L, "CCString",
        __String::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), length));
    return 1;
}
