// cc.GLProgram's additions: the uniform-array setters and the records the
// program finds by name. The additions rows of the shader programs'
// description name these templates.
#pragma once

#include <string>

#include "bindings/manual/lua_veng_uniform_arrays.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/RecordConversions.h"

namespace shader_program_methods {

// getUniform and getVertexAttrib: the name at index 2, then the record the
// engine finds, or nil; nothing when the name does not read.
template <class T, auto find, auto push>
int found_record(lua_State* L, const binding::Binding& b) {
    return binding::method<T, binding::QuietCall>(L, b, [](binding::QuietCall& c, T* self) {
        return c.list<std::string>([&](const std::string& name) {
            if (const auto* record = (self->*find)(name))
                push(c.L, *record);
            else
                lua_pushnil(c.L);
            return binding::Pushed{1};
        });
    });
}

}  // namespace shader_program_methods
