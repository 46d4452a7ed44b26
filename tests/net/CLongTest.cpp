// CLong through its Lua class: wrap-around, truncating division, the zero
// divisor and overflowing division (nil), power through doubles, the
// decimal-text parsing and the argument errors.
#include "net/NetTestSupport.h"

#include "net/CLong.h"

namespace {

class CLongLua : public net_test::NetLuaTest {};

// The remainder takes the sign of the dividend: -7 is -3 times 2 plus -1. A nil operand makes the
// arithmetic calls return nil, but compare returns -5, which is distinct from its ordinary results
// -1, 0 and 1.
TEST_F(CLongLua, Operations) {
    struct Case {
        const char* call;
        const char* result;
    };
    // Products keep their low 64 bits: 4294967296 squared is 2^64, which leaves 0, and 3037000500
    // squared is 9223372037000250000, which becomes negative once 2^64 is taken away. Operand
    // texts clamp instead of wrapping. A sign must touch its digits, so '- 7' reads as 0, and the
    // number 1e20 reaches the parser as text that stops being an integer after the 1.
    const Case cases[] = {
        {"plus('9223372036854775807', '1')", "-9223372036854775808"},
        {"minus('-9223372036854775808', '1')", "9223372036854775807"},
        {"multiply('4294967296', '4294967296')", "0"},
        {"multiply('3037000500', '3037000500')", "-9223372036709301616"},
        {"multiply('-3', '7')", "-21"},
        {"divide('-7', '2')", "-3"},
        {"divide('7', '-2')", "-3"},
        {"mod('-7', '2')", "-1"},
        {"mod('7', '-2')", "1"},
        {"divide('1', '0')", "nil"},
        {"mod('1', 'zero')", "nil"},
        {"divide('-9223372036854775808', '-1')", "nil"},
        {"mod('-9223372036854775808', '-1')", "nil"},
        {"divide('-9223372036854775808', '1')", "-9223372036854775808"},
        {"power('2', 62)", "4611686018427387904"},
        {"power('2', 63)", "-9223372036854775808"},
        {"power('2', -1)", "0"},
        {"power('-2', 3)", "-8"},
        {"power('10', 2.9)", "100"},
        {"compare('10', '9')", "1"},
        {"compare('-1', '1')", "-1"},
        {"compare(' 5', '5x')", "0"},
        {"compare(nil, '1')", "-5"},
        {"compare('1', nil)", "-5"},
        {"plus(nil, '1')", "nil"},
        {"minus('1', nil)", "nil"},
        {"power(nil, 2)", "nil"},
        // Operand texts read like a stream extraction.
        {"plus('12abc', '3')", "15"},
        {"plus('abc', '3')", "3"},
        {"plus('  +7', '-2')", "5"},
        {"plus('- 7', '1')", "1"},
        {"plus(1e20, 0)", "1"},
        {"plus(42, 0)", "42"},
        {"plus('99999999999999999999', '0')", "9223372036854775807"},
        {"plus('-99999999999999999999', '0')", "-9223372036854775808"},
    };
    // The colon passes CLong itself as the first argument, ahead of the operands in the row.
    for (const Case& c : cases) EXPECT_EQ(eval(std::string("return CLong:") + c.call), c.result) << c.call;
}

// Argument numbers count CLong as #1, so the operands are #2 and #3. Calling multiply with a dot
// puts '1' in the place of CLong. A missing operand is an error, while an explicit nil is
// accepted, as the operations above show.
TEST_F(CLongLua, ArgumentErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"CLong:plus('1')",
         "error in function 'plus'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
        {"CLong:minus('1', '2', '3')",
         "error in function 'minus'.\n     argument #4 is 'string'; '[no object]' expected.\n"},
        {"CLong.multiply('1', '2')",
         "error in function 'multiply'.\n     argument #1 is 'string'; 'CLong' expected.\n"},
        {"CLong:divide({}, '2')",
         "error in function 'divide'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"CLong:mod('1', true)",
         "error in function 'mod'.\n     argument #3 is 'boolean'; 'string' expected.\n"},
        {"CLong:power('2', 'x')",
         "error in function 'power'.\n     argument #3 is 'string'; 'number' expected.\n"},
        {"CLong:compare()",
         "error in function 'compare'.\n     argument #2 is '[no object]'; 'string' expected.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), std::string("error: ") + c.message) << c.call;
}

TEST(CLongNative, FormatAndParseRoundTripTheExtremes) {
    // The smallest value has no positive counterpart in 64 bits, so code that parses or formats by
    // negating would fail on it.
    for (const char* text : {"0", "-1", "9223372036854775807", "-9223372036854775808"})
        EXPECT_STREQ(CLong::format(CLong::parse(text)), text);
    EXPECT_EQ(CLong::parse(nullptr), 0);
    // Converting NaN to an integer is undefined in C++, so the function must settle on a result
    // itself.
    EXPECT_EQ(CLong::truncateToInt64(0.0 / 0.0), INT64_MIN);
    // Truncation goes toward zero; rounding down would give -2.
    EXPECT_EQ(CLong::truncateToInt64(-1.9), -1);
}

}  // namespace
