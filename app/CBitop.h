#pragma once
// 32-bit bitwise operations for scripts (LuaJIT's numbers are doubles).
// The Lua names are bitand/bitor/bitxor/bitnot; in C++ those words are
// operator spellings, hence the camel case here.
#include <cstdint>

class CBitop {
public:
    static std::int32_t bitAnd(std::int32_t a, std::int32_t b) { return a & b; }
    static std::int32_t bitOr(std::int32_t a, std::int32_t b) { return a | b; }
    static std::int32_t bitXor(std::int32_t a, std::int32_t b) { return a ^ b; }
    static std::int32_t bitNot(std::int32_t a) { return ~a; }
};
