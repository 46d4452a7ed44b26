// cc.GLProgram's uniform-array setters, (location, values, n): the additions
// rows of the shader programs' description name this template with the
// element type, the values per array and the engine setter.
#pragma once

#include <cstdint>
#include <type_traits>

#include "bindings/manual/lua_veng_gl_support.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ScalarConversions.h"

namespace uniform_arrays {

// n × K values are read from the table at index 3, entries past its end or
// not numbers giving 0. n × K is computed in 64 bits and n must fit GL's
// count, so the array always holds what the setter reads. The integer
// arrays are named "intArray" in the allocation failure, the matrices
// "matrixArry".
template <class T, class Element, int K, auto set>
int set_uniform_array(lua_State* L, const binding::Binding& b) {
    static_assert(std::is_same_v<Element, int> || std::is_same_v<Element, float>);
    constexpr bool integers = std::is_same_v<Element, int>;
    T* self = binding::checked_self<T>(L, b);
    binding::check_count_between(L, b, 3, 3);
    std::int32_t location = 0;
    std::uint32_t n = 0;
    const bool ok = read_int32_from_lua(L, 2, &location) & read_uint_from_lua(L, 4, &n);
    if (!ok) binding::raise_unparsed_parameters(L, b.nativeName);
    const std::uint64_t count = static_cast<std::uint64_t>(n) * K;
    bool allocated = false;
    {
        auto values = n <= 0x7fffffffu ? gl_module::zeroed<Element>(static_cast<std::size_t>(count))
                                       : gl_module::TemporaryArray<Element>();
        if (values) {
            allocated = true;
            const std::size_t length = lua_istable(L, 3) ? lua_objlen(L, 3) : 0;
            gl_module::fill_from_table(L, 3, values.get(), count < length ? count : length, [](double d) {
                if constexpr (integers)
                    return static_cast<Element>(luaconv::to_int32(d));
                else
                    return luaconv::to_float(d);
            });
            (self->*set)(location, values.get(), n);
        }
    }
    if (!allocated) binding::raise_array_not_allocated(L, integers ? "intArray" : "matrixArry", b.nativeName);
    return binding::self_result(L);
}

}  // namespace uniform_arrays
