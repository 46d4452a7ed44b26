// The one narrowing of outside numbers: which values fit a type, and the
// nearest value a type gives for the others.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/CheckedNarrowing.h"

namespace checked_narrowing {

using veng::fitsIn;
using veng::saturated;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedNarrowingTest, DoublesToInt) {
    // A value fits when its whole part does: the fraction is dropped towards zero first, so
    // 2147483647.9 fits as 2147483647 while 2147483648.0 does not. NaN does not fit and gives 0.
    // The least int is written as -2147483647 - 1 because 2147483648 alone is already too large
    // for an int literal.
    struct Case {
        double value;
        bool fits;
        int nearest;
    } cases[] = {
        {0, true, 0},
        {2.9, true, 2},
        {-2.9, true, -2},
        {2147483647.9, true, 2147483647},
        {-2147483648.9, true, -2147483647 - 1},
        {2147483648.0, false, 2147483647},
        {-2147483649.0, false, -2147483647 - 1},
        {1e20, false, 2147483647},
        {-1e300, false, -2147483647 - 1},
        {kInf, false, 2147483647},
        {-kInf, false, -2147483647 - 1},
        {kNaN, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fits, fitsIn<int>(c.value)) << c.value;
        EXPECT_EQ(c.nearest, saturated<int>(c.value)) << c.value;
    }
    // A float's nearest to 2^31 - 1 is 2^31, one past the end.
    EXPECT_FALSE(fitsIn<int>(2147483647.0f));
    EXPECT_EQ(2147483647, saturated<int>(2147483647.0f));
}

TEST(CheckedNarrowingTest, DoublesToUnsignedAndSmallerTypes) {
    EXPECT_EQ(0u, saturated<unsigned>(-0.5));
    // Dropping the fraction of -0.5 leaves 0, which an unsigned type can hold; -1.0 is the first
    // whole value below the range.
    EXPECT_TRUE(fitsIn<unsigned>(-0.5));
    EXPECT_FALSE(fitsIn<unsigned>(-1.0));
    EXPECT_EQ(0u, saturated<unsigned>(-1.0));
    EXPECT_EQ(3000000000u, saturated<unsigned>(3e9));
    EXPECT_EQ(4294967295u, saturated<unsigned>(4294967296.0));
    EXPECT_EQ(255, saturated<unsigned char>(300.0));
    EXPECT_EQ(0, saturated<unsigned char>(-3.0));
    EXPECT_EQ(INT64_MAX, saturated<std::int64_t>(1e300));
    EXPECT_EQ(INT64_MIN, saturated<std::int64_t>(-1e300));
    EXPECT_EQ(UINT64_MAX, saturated<std::uint64_t>(kInf));
}

TEST(CheckedNarrowingTest, DoublesToFloat) {
    EXPECT_TRUE(fitsIn<float>(3.4e38));
    EXPECT_FALSE(fitsIn<float>(1e39));
    EXPECT_FALSE(fitsIn<float>(kNaN));
    EXPECT_TRUE(fitsIn<float>(kInf));  // held as it is
    EXPECT_EQ(FLT_MAX, saturated<float>(1e300));
    EXPECT_EQ(-FLT_MAX, saturated<float>(-1e300));
    // Infinity fits a float, yet saturating still brings it to the largest finite value, so a true
    // fitsIn does not mean that saturated returns its input unchanged.
    EXPECT_EQ(FLT_MAX, saturated<float>(kInf));
    EXPECT_EQ(-FLT_MAX, saturated<float>(-std::numeric_limits<float>::infinity()));
    // Far below the least positive float, so the nearest one is 0.
    EXPECT_EQ(0.0f, saturated<float>(1e-300));
    EXPECT_TRUE(std::isnan(saturated<float>(kNaN)));
}

TEST(CheckedNarrowingTest, IntegersToNarrowerIntegers) {
    EXPECT_EQ(2147483647, saturated<int>(5000000000LL));
    EXPECT_EQ(-2147483647 - 1, saturated<int>(-5000000000LL));
    // A plain cast would wrap here: 4294967295u to -1 as an int, and in the next line -1 to 255 as
    // an unsigned char.
    EXPECT_EQ(2147483647, saturated<int>(4294967295u));
    EXPECT_EQ(0, saturated<unsigned char>(-1));
    EXPECT_EQ(0u, saturated<unsigned>(-1LL));
    EXPECT_TRUE(fitsIn<int>(-2147483648LL));
    EXPECT_FALSE(fitsIn<int>(2147483648LL));
    EXPECT_FALSE(fitsIn<std::int64_t>(UINT64_MAX));
    EXPECT_TRUE(fitsIn<std::uint64_t>(INT64_MAX));
}

}  // namespace checked_narrowing
