// cc.GLProgram's uniform-array setters, (location, values, n): the additions
// rows of the shader programs' description name this template with the
// element type, the values per array and the engine setter.
#pragma once

#include <cstdint>
#include <type_traits>

#include "bindings/manual/lua_veng_gl_support.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"

namespace uniform_arrays {

// The values of a uniform-array setter, (values, n) at two slots: n first,
// an unsigned 32-bit count that must read; then n × K values, computed in
// 64 bits (n must fit GL's count, so the array always holds what the setter
// reads) and allocated zeroed, filled from the table's entries 1 to n × K,
// entries past its end or not numbers giving 0. An allocation that fails
// reads, with no values.
template <class Element, int K>
struct UniformValues {
    std::uint32_t n = 0;
    gl_module::TemporaryArray<Element> values;
};

}  // namespace uniform_arrays

namespace binding {

template <class Element, int K>
struct ArgumentSpan<uniform_arrays::UniformValues<Element, K>> {
    static constexpr int least = 2;
    static constexpr int most = 2;
};

template <class Element, int K>
struct ArgOf<uniform_arrays::UniformValues<Element, K>> {
    uniform_arrays::UniformValues<Element, K> value;
    bool read(lua_State* L, int index, const Binding& b) {
        ArgOf<std::uint32_t> n;
        if (!n.read(L, index + 1, b)) return false;
        value.n = n.get();
        const std::uint64_t count = static_cast<std::uint64_t>(value.n) * K;
        value.values = value.n <= 0x7fffffffu ? gl_module::zeroed<Element>(static_cast<std::size_t>(count))
                                              : gl_module::TemporaryArray<Element>();
        if (!value.values) return true;
        const std::size_t length = lua_istable(L, index) ? lua_objlen(L, index) : 0;
        gl_module::fill_from_table(L, index, value.values.get(), count < length ? count : length,
                                   luaconv::narrow<Element>);
        return true;
    }
    uniform_arrays::UniformValues<Element, K>& get() { return value; }
};

}  // namespace binding

namespace uniform_arrays {

// (location, values, n): the location and n both read before deciding, or
// the setter's parse message is raised; values that cannot be allocated
// raise its allocation message (the integer arrays are named "intArray"
// there, the matrices "matrixArry"). Self comes back.
template <class T, class Element, int K, auto set>
int set_uniform_array(lua_State* L, const binding::Binding& described) {
    static_assert(std::is_same_v<Element, int> || std::is_same_v<Element, float>);
    binding::Binding b = described;
    b.unreadable = binding::Message::UnparsedParameters;
    return binding::method<T>(L, b, [](binding::Call& c, T* self) {
        return c.list<std::int32_t, UniformValues<Element, K>>(
            [&](std::int32_t location, UniformValues<Element, K>& array) {
                if (!array.values)
                    return c.refuse<binding::raise_array_not_allocated>(
                        std::is_same_v<Element, int> ? "intArray" : "matrixArry", c.description().nativeName);
                (self->*set)(location, array.values.get(), array.n);
            });
    });
}

}  // namespace uniform_arrays
