// Scalar readers: one table of cases per reader. Every read is checked for
// its result, its value (or an untouched out value on failure) and an
// unchanged stack depth, both at an absolute and at a relative index.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "conversions/LuaTestState.h"
#include "runtime/conversions/ScalarConversions.h"

namespace {

using convtest::LuaTest;

// An absent slot differs from a slot holding nil: the bool and string readers accept nil but must
// refuse an index where there is no value at all.
constexpr const char* kPastTop = nullptr;  // the case reads one slot past the top

template <class T>
struct ReadCase {
    const char* lua;  // expression whose value is read, or kPastTop
    bool ok;
    T value;  // expected when ok
};

class ScalarReaders : public LuaTest {
protected:
    // T is named explicitly at each call, so a plain 99 converts to the type under test. The
    // sentinel shows whether a refused read wrote to its out value anyway.
    template <class T, class Reader>
    void expect_reads(Reader reader, const std::vector<ReadCase<T>>& cases, T sentinel) {
        for (const ReadCase<T>& c : cases) {
            // A std::string must not be built from the null pointer that marks the absent slot, so
            // that case gets a readable name for the failure messages.
            const std::string what = c.lua ? c.lua : "<past the top>";
            for (bool relative : {false, true}) {
                lua_settop(L, 0);
                lua_pushstring(L, "filler");  // the value is never at index 1
                if (c.lua) push(c.lua);
                const int top = lua_gettop(L);
                // With a value pushed, the top is 2, reached as 2 or as -1. Without one the top is
                // 1, and no negative index can point above it, so the second pass uses the
                // absolute index 3 instead.
                const int idx = c.lua ? (relative ? -1 : 2) : (relative ? 3 : 2);
                T out = sentinel;
                const bool ok = reader(L, idx, &out, "test.reader");
                EXPECT_EQ(lua_gettop(L), top) << what;
                EXPECT_EQ(ok, c.ok) << what;
                // Compared with same_value because NaN is unequal to itself under ==, and one of
                // the number cases expects NaN to be read as NaN.
                if (c.ok)
                    EXPECT_TRUE(convtest::same_value(out, c.value)) << what << " read " << out;
                else
                    EXPECT_TRUE(convtest::same_value(out, sentinel)) << what << " wrote " << out;
            }
        }
    }
};

// Values that every number reader refuses.
#define REFUSED_BY_NUMBER_READERS(T)                                                      \
    {"nil", false, T{}}, {"true", false, T{}}, {"{}", false, T{}}, {"'abc'", false, T{}}, \
        {"print", false, T{}}, {                                                          \
        kPastTop, false, T {}                                                             \
    }

// The fraction is dropped before the range is judged, so 2147483647.5 still reads as 2147483647,
// while 2147483648 is out of range. Out-of-range numbers, infinities and NaN all become INT32_MIN,
// and the read still reports success, so a caller cannot detect them from the result.
TEST_F(ScalarReaders, Int32TruncatesTowardZeroAndMapsOutOfRangeToMinimum) {
    const std::vector<ReadCase<std::int32_t>> cases = {
        {"3.9", true, 3},
        {"-3.9", true, -3},
        {"0", true, 0},
        {"-0.5", true, 0},
        {"2147483647.5", true, 2147483647},
        {"-2147483648.9", true, INT32_MIN},
        {"2147483648", true, INT32_MIN},
        {"-2147483649", true, INT32_MIN},
        {"1e300", true, INT32_MIN},
        {"math.huge", true, INT32_MIN},
        {"-math.huge", true, INT32_MIN},
        {"0/0", true, INT32_MIN},
        {"'7'", true, 7},
        {"' 12 '", true, 12},
        {"'0x10'", true, 16},
        {"'-8.5'", true, -8},
        REFUSED_BY_NUMBER_READERS(std::int32_t),
    };
    expect_reads<std::int32_t>(read_int32_from_lua, cases, 99);
}

TEST_F(ScalarReaders, LongAndSsizeFollowTheSigned32BitRuleDespite64BitStorage) {
    // 4294967296 would fit the 64-bit type but must still read as -2147483648. Widening these
    // readers to the full range would change what scripts get.
    const std::vector<ReadCase<long>> cases = {
        {"3.9", true, 3},
        {"-3.9", true, -3},
        {"2147483647", true, 2147483647L},
        {"2147483648", true, INT32_MIN},
        {"4294967296", true, INT32_MIN},
        {"-2147483649", true, INT32_MIN},
        {"1e19", true, INT32_MIN},
        {"0/0", true, INT32_MIN},
        {"math.huge", true, INT32_MIN},
        {"'42'", true, 42},
        REFUSED_BY_NUMBER_READERS(long),
    };
    expect_reads<long>(read_long_from_lua, cases, 99L);
    static_assert(sizeof(long) == 8 && sizeof(ssize_t) == 8, "the cases assume 64-bit storage");
    // The same case list serves both readers, which compiles only where ssize_t is the same type
    // as long.
    expect_reads<ssize_t>(read_ssize_from_lua, cases, 99);
}

TEST_F(ScalarReaders, UintKeepsLowBitsOf64BitTruncation) {
    // The number is cut to a signed 64-bit integer and its low 32 bits are kept: 4294967301 is
    // 2^32 + 5 and gives 5, and -3.9 becomes -3, then 4294967293. What does not fit in 64 bits,
    // NaN included, gives 0.
    const std::vector<ReadCase<std::uint32_t>> cases = {
        {"-1", true, 4294967295u},
        {"4294967301", true, 5u},
        {"4294967295.9", true, 4294967295u},
        {"3.9", true, 3u},
        {"-3.9", true, 4294967293u},
        {"2147483648", true, 2147483648u},
        {"-9223372036854775808", true, 0u},
        {"9223372036854775808", true, 0u},
        {"1e300", true, 0u},
        {"math.huge", true, 0u},
        {"-math.huge", true, 0u},
        {"0/0", true, 0u},
        {"'12'", true, 12u},
        REFUSED_BY_NUMBER_READERS(std::uint32_t),
    };
    expect_reads<std::uint32_t>(read_uint_from_lua, cases, 99u);
    using ULong = unsigned long;
    // The result stays within 32 bits although the type has 64, so -1 reads as 4294967295. The
    // alias above is needed because the macro writes T{}, which is not valid C++ with a two-word
    // type name.
    const std::vector<ReadCase<ULong>> longCases = {
        {"-1", true, 4294967295ul}, {"4294967301", true, 5ul},        {"0/0", true, 0ul},
        {"'8'", true, 8ul},         REFUSED_BY_NUMBER_READERS(ULong),
    };
    expect_reads<unsigned long>(read_ulong_from_lua, longCases, 99ul);
}

TEST_F(ScalarReaders, UshortAndUbyteKeepLowBitsOf32BitTruncation) {
    // Here the cut goes through a signed 32-bit integer first. 70000 keeps 70000 - 65536 = 4464,
    // while 2147483648 is already out of range and becomes the 32-bit minimum, whose low 16 bits
    // are 0.
    const std::vector<ReadCase<std::uint16_t>> shorts = {
        {"-1", true, 65535},    {"70000", true, 4464},   {"65535.9", true, 65535},
        {"'3'", true, 3},       {"2147483648", true, 0}, {"-2147483649", true, 0},
        {"math.huge", true, 0}, {"0/0", true, 0},        REFUSED_BY_NUMBER_READERS(std::uint16_t),
    };
    expect_reads<std::uint16_t>(read_ushort_from_lua, shorts, 99);

    // The byte reader writes the whole 16-bit slot: no high bits survive.
    const std::vector<ReadCase<std::uint16_t>> byteSlots = {
        {"300", true, 44}, {"-1", true, 255},       {"255.9", true, 255},
        {"256", true, 0},  {"'17'", true, 17},      {"2147483648", true, 0},
        {"0/0", true, 0},  {"-math.huge", true, 0}, REFUSED_BY_NUMBER_READERS(std::uint16_t),
    };
    // The byte reader is overloaded on its out pointer, so its bare name cannot be passed to a
    // template; the lambda's parameter type picks the overload. The sentinel 0xABCD has a high
    // byte set, so writing just the low byte would turn 300 into 0xAB2C instead of 44.
    expect_reads<std::uint16_t>(
        [](lua_State* s, int i, std::uint16_t* o, const char* n) { return read_ubyte_from_lua(s, i, o, n); },
        byteSlots, 0xABCD);

    const std::vector<ReadCase<std::uint8_t>> bytes = {
        {"300", true, 44},
        {"-1", true, 255},
        {"0/0", true, 0},
        {"'9'", true, 9},
        REFUSED_BY_NUMBER_READERS(std::uint8_t),
    };
    expect_reads<std::uint8_t>(
        [](lua_State* s, int i, std::uint8_t* o, const char* n) { return read_ubyte_from_lua(s, i, o, n); },
        bytes, 0xAB);
}

TEST_F(ScalarReaders, NumberAcceptsNumbersAndNumericText) {
    const double nan = 0.0 / 0.0;
    // Nothing is narrowed here, so -0.1 must come back as exactly the same double, and infinity
    // and NaN pass through as they are.
    const std::vector<ReadCase<double>> cases = {
        {"1.25", true, 1.25},
        {"-0.1", true, -0.1},
        {"'2.5'", true, 2.5},
        {"'1e3'", true, 1000},
        {"math.huge", true, 1.0 / 0.0},
        {"0/0", true, nan},
        REFUSED_BY_NUMBER_READERS(double),
    };
    expect_reads<double>(read_number_from_lua, cases, 99.0);
}

TEST_F(ScalarReaders, BoolAcceptsOnlyBooleansAndNil) {
    // Lua's own truth rule is not applied: 0 and 1 are refused instead of counting as true. Nil
    // succeeds with false, which makes an explicit nil argument mean false, while an absent one is
    // an error.
    const std::vector<ReadCase<bool>> cases = {
        {"true", true, true}, {"false", true, false},   {"nil", true, false}, {"0", false, false},
        {"1", false, false},  {"'true'", false, false}, {"{}", false, false}, {kPastTop, false, false},
    };
    expect_reads<bool>(read_bool_from_lua, cases, true);
}

TEST_F(ScalarReaders, StringAcceptsStringsNumbersAndNil) {
    // The text ends at the first zero byte, so a Lua string of five bytes with a zero in third
    // place reads as "ab". Nil succeeds with an empty string, but booleans and tables are refused.
    const std::vector<ReadCase<std::string>> cases = {
        {"'abc'", true, "abc"}, {"''", true, ""},          {"12", true, "12"}, {"1.5", true, "1.5"},
        {"nil", true, ""},      {"'ab\\0cd'", true, "ab"}, {"{}", false, ""},  {"true", false, ""},
        {"print", false, ""},   {kPastTop, false, ""},
    };
    expect_reads<std::string>(read_string_from_lua, cases, std::string("untouched"));
}

// The conversion happens in the stack slot itself, as lua_tolstring does it. Code that looks at
// the slot's type after the read sees a string, and using such a read on a key during lua_next
// would upset the traversal.
TEST_F(ScalarReaders, StringReaderTurnsANumberSlotIntoItsText) {
    lua_pushnumber(L, 12);
    std::string out;
    ASSERT_TRUE(read_string_from_lua(L, 1, &out));
    EXPECT_EQ(lua_type(L, 1), LUA_TSTRING);
    EXPECT_EQ(out, "12");
}

TEST_F(ScalarReaders, NullStateOrOutValueGivesFalse) {
    // A number is valid input for the numeric readers, so their refusals below come from the null
    // argument and not from the value.
    lua_pushnumber(L, 1);
    std::int32_t i = 0;
    std::uint32_t u = 0;
    std::uint16_t s = 0;
    std::uint8_t b = 0;
    long l = 0;
    ssize_t z = 0;
    unsigned long ul = 0;
    double d = 0;
    bool flag = false;
    std::string text;
    EXPECT_FALSE(read_int32_from_lua(nullptr, 1, &i));
    EXPECT_FALSE(read_int32_from_lua(L, 1, nullptr));
    EXPECT_FALSE(read_uint_from_lua(nullptr, 1, &u));
    EXPECT_FALSE(read_ushort_from_lua(nullptr, 1, &s));
    EXPECT_FALSE(read_ubyte_from_lua(nullptr, 1, &b));
    // The cast chooses the 16-bit overload; a bare nullptr would match both byte readers and not
    // compile.
    EXPECT_FALSE(read_ubyte_from_lua(L, 1, static_cast<std::uint16_t*>(nullptr)));
    EXPECT_FALSE(read_long_from_lua(nullptr, 1, &l));
    EXPECT_FALSE(read_ssize_from_lua(nullptr, 1, &z));
    EXPECT_FALSE(read_ulong_from_lua(nullptr, 1, &ul));
    EXPECT_FALSE(read_number_from_lua(L, 1, nullptr));
    EXPECT_FALSE(read_bool_from_lua(nullptr, 1, &flag));
    EXPECT_FALSE(read_string_from_lua(L, 1, nullptr));
    // A relative index below the bottom of the stack names no slot.
    EXPECT_FALSE(read_number_from_lua(L, -2, &d));
    EXPECT_EQ(lua_gettop(L), 1);
}

}  // namespace
