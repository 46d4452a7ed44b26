// "setBlendFunc" of the classes with a blend function, taking two numbers
// (source and destination factor) besides the generated binding's {src, dst}
// table. The bindings are additions rows of the classes' descriptions, each
// installed by lua_veng_add_manual in place of the generated one, to which
// any other count goes on.
#pragma once

#include <cstdint>

#include "runtime/HandWritten.h"
#include "runtime/conversions/ScalarConversions.h"

namespace blend_setters {

// With exactly two values after self: src, then dst (a src that does not
// read leaves dst unread), set with no result. Any other count is the
// generated binding's, which takes the table and returns self.
template <class T, lua_CFunction generated>
int set_factors(lua_State* L, const binding::Binding& b) {
    if (lua_gettop(L) != 3) return generated(L);
    T* self = binding::checked_self<T>(L, b);
    std::int32_t src = 0, dst = 0;
    if (!read_int32_from_lua(L, 2, &src, b.luaName) || !read_int32_from_lua(L, 3, &dst, b.luaName)) return 0;
    veng::BlendFunc blend;
    blend.src = static_cast<unsigned int>(src);
    blend.dst = static_cast<unsigned int>(dst);
    self->setBlendFunc(blend);
    return 0;
}

}  // namespace blend_setters
