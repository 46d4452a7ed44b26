// "setBlendFunc" of the classes with a blend function, taking two numbers
// (source and destination factor) besides the generated binding's {src, dst}
// table. The bindings are additions rows of the classes' descriptions, each
// installed by lua_veng_add_manual in place of the generated one, to which
// any other count goes on.
#pragma once

#include <cstdint>

#include "runtime/HandWritten.h"

namespace blend_setters {

// With exactly two values after an object of the class (or nil): src, then
// dst (a src that does not read leaves dst unread), set with no result; a
// value that does not read does nothing. Any other call is the generated
// binding's, which takes the table and returns self.
template <class T, lua_CFunction generated>
int set_factors(lua_State* L, const binding::Binding& b) {
    return binding::method_or<T, binding::QuietCall>(
        L, b, {2}, generated, [](binding::QuietCall& c, T* self) {
            return c.list<std::int32_t, std::int32_t>([self](std::int32_t src, std::int32_t dst) {
                veng::BlendFunc blend;
                blend.src = static_cast<unsigned int>(src);
                blend.dst = static_cast<unsigned int>(dst);
                self->setBlendFunc(blend);
            });
        });
}

}  // namespace blend_setters
