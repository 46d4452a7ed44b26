#include "widgets/Utf8Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WidgetTestSupport.h"

namespace {

const std::string kHan = "\xE4\xB8\xAD";  // one 3-byte character

TEST(Utf8Text, CountsAndSplitsByLeadByte) {
    struct Case {
        std::string text;
        int count;
    };
    const Case cases[] = {
        {"", 0},           {"abc", 3}, {kHan + "a" + kHan, 3},
        {"a\xC3\xA9z", 2},  // a 2-byte character swallows the next byte
        {"ab\xE4", 3},      // a lead byte at the end still counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8CharCount(c.text), c.count) << c.text;
        EXPECT_EQ(static_cast<int>(utf8SplitChars(c.text).size()), c.count) << c.text;
    }
    auto parts = utf8SplitChars("ab\xE4\xB8");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], "\xE4\xB8");  // cut short: only the bytes that remain
}

TEST(Utf8Text, SubstrClipsAndNeverReadsPastTheEnd) {
    const std::string text = "a" + kHan + "bc";  // 4 characters
    struct Case {
        unsigned start;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {0, 1, "a"},
        {1, 1, kHan},
        {1, 2, kHan + "b"},
        {2, 100, "bc"},
        {4, 1, ""},
        {9, 1, ""},
        {0, 0, ""},
        {0, -3, ""},
        {0, std::numeric_limits<int>::max(), text},
        {std::numeric_limits<unsigned>::max(), std::numeric_limits<int>::max(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8Substr(text, c.start, c.count), c.expected) << c.start << "," << c.count;
    EXPECT_EQ(utf8Substr("ab\xE4\xB8", 2, 1), "\xE4\xB8");
}

TEST(Utf8Text, FitCountTakesWholeCharactersWithinTheByteLimit) {
    const float ratioOf50 = 150.0f / 250.0f;  // 100 free of a 250-wide label
    const float ratioOf30 = 200.0f / 300.0f;  // 100 free of a 300-wide label
    struct Case {
        std::string text;
        float fraction;
        int expected;
    };
    const Case cases[] = {
        {repeat("x", 50), 1.0f - ratioOf50, 19},  // just below 0.4 in single precision
        {repeat(kHan, 10), 1.0f - ratioOf30, 3},  // limit 9 bytes
        {repeat("x", 40), 0.25f, 10},
        {repeat(kHan, 2), 0.5f, 1},  // limit 3: exactly one character
        {repeat(kHan, 2), 0.4f, 0},  // limit 2: the first character is cut
        {"abc", 1.0f, 3},
        {"abc", 5.0f, 3},  // stops at the end
        {"abc", 0.0f, 0},
        {"abc", -1.0f, 0},
        {"abc", std::nanf(""), 0},
        {"abc", std::numeric_limits<float>::infinity(), 0},  // out of range gives INT32_MIN
        {"", 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8FitCount(c.text, c.fraction), c.expected)
            << c.text.size() << " bytes at " << c.fraction;
}

}  // namespace
