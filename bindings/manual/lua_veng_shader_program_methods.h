// cc.GLProgram's additions: the uniform-array setters and the records the
// program finds by name. The additions rows of the shader programs'
// description name these templates.
#pragma once

#include <string>

#include "bindings/manual/lua_veng_uniform_arrays.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/conversions/ScalarConversions.h"

namespace shader_program_methods {

// getUniform and getVertexAttrib: the name at index 2, then the record the
// engine finds, or nil; nothing when the name does not read.
template <class T, auto find, auto push>
int found_record(lua_State* L, const binding::Binding& b) {
    T* self = binding::checked_self_and_count<T>(L, b);
    std::string name;
    if (!read_string_from_lua(L, 2, &name)) return 0;
    if (const auto* record = (self->*find)(name))
        push(L, *record);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace shader_program_methods
