/*
 * Walks a byte string character by character to count, split, slice and measure it. Every walk
 * steps by charLength, so counts and indexes from one function fit the others. No state is kept
 * between calls.
 */
#include "widgets/Utf8Text.h"

#include <cmath>
#include <cstdint>

namespace {

// The unsigned parameter matters: as a signed char, a byte of 0x80 or more would be negative and
// fail the test.
inline size_t charLength(unsigned char lead) { return lead >= 0x80 ? 3 : 1; }

// Truncation toward zero with the out-of-range rule written out: a cast of an
// out-of-range float is undefined behaviour.
int32_t truncateToInt32(float value) {
    if (std::isnan(value) || value >= 2147483648.0f || value < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

int utf8CharCount(const std::string& text) {
    int count = 0;
    // A cut-short last character still counts; offset then passes the end, hence < rather than !=.
    for (size_t offset = 0; offset < text.size(); offset += charLength(text[offset])) ++count;
    return count;
}

std::vector<std::string> utf8SplitChars(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t offset = 0; offset < text.size();) {
        size_t length = charLength(text[offset]);
        chars.push_back(text.substr(offset, length));  // substr clips at the end
        offset += length;
    }
    return chars;
}

std::string utf8Substr(const std::string& text, unsigned start, int count) {
    if (count <= 0) return std::string();
    // Summed in 64 bits so a large start cannot wrap.
    const uint64_t end = static_cast<uint64_t>(start) + static_cast<uint64_t>(count);
    size_t first = std::string::npos;
    size_t last = text.size();
    uint64_t index = 0;
    for (size_t offset = 0; offset < text.size(); offset += charLength(text[offset]), ++index) {
        if (index == start) first = offset;
        if (index == end) {
            last = offset;
            break;
        }
    }
    if (first == std::string::npos) return std::string();
    return text.substr(first, last - first);
}

int utf8FitCount(const std::string& text, float fraction) {
    const int32_t limit = truncateToInt32(static_cast<float>(text.size()) * fraction);
    int count = 0;
    // Signed, so a negative limit compares correctly and stops the loop at once.
    int64_t offset = 0;
    while (offset < static_cast<int64_t>(text.size())) {
        const int64_t length = static_cast<int64_t>(charLength(text[static_cast<size_t>(offset)]));
        // With 9 bytes in three characters and fraction 0.5, limit is 4: the first ends at 3, the
        // second would end at 6, so the count is 1.
        if (offset == limit || offset + length > limit) break;
        ++count;
        offset += length;
    }
    return count;
}
