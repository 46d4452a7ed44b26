/*
 * Does 64-bit integer arithmetic on numbers held as decimal text. The text operations parse their
 * operands to int64_t first, compute on the integers (power goes through doubles), and those that
 * return text format the result last into one shared buffer. Because parsing comes before
 * formatting, an earlier result may be an operand of the next call, but two results held at once
 * are the same bytes.
 */
#include "net/CLong.h"

#include <charconv>
#include <cmath>

namespace {

char g_resultText[CLong::TextCapacity];

bool isStreamSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Wrapping arithmetic goes through unsigned values: signed overflow is
// undefined, the two's complement wrap is what the server's 64-bit values do.
int64_t wrap(uint64_t bits) { return static_cast<int64_t>(bits); }

}  // namespace

int64_t CLong::parse(const char* text) {
    if (!text) return 0;
    while (isStreamSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // A sign needs a digit right after it: "-", "--5" and "- 5" all give 0.
    if (*text < '0' || *text > '9') return 0;
    // Accumulate the magnitude; saturate like the extraction does on overflow.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = unsigned(*text - '0');
        // Tests before multiplying, so the magnitude never exceeds the limit. For a positive
        // number, 922337203685477580 followed by 7 still fits, while a following 8 lowers the
        // bound to 922337203685477579 and overflows.
        if (overflow || magnitude > (limit - digit) / 10) {
            overflow = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (overflow) return negative ? INT64_MIN : INT64_MAX;
    // Negating as unsigned lets a magnitude of 2^63 come out as INT64_MIN, which has no positive
    // counterpart.
    return negative ? wrap(0 - magnitude) : int64_t(magnitude);
}

size_t CLong::formatTo(char (&out)[TextCapacity], int64_t value) {
    const auto result = std::to_chars(out, out + TextCapacity - 1, value);
    *result.ptr = '\0';
    return size_t(result.ptr - out);
}

const char* CLong::format(int64_t value) {
    formatTo(g_resultText, value);
    return g_resultText;
}

const char* CLong::plus(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    return format(wrap(uint64_t(parse(a)) + uint64_t(parse(b))));
}

const char* CLong::minus(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    return format(wrap(uint64_t(parse(a)) - uint64_t(parse(b))));
}

const char* CLong::multiply(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    return format(wrap(uint64_t(parse(a)) * uint64_t(parse(b))));
}

const char* CLong::divide(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    const int64_t x = parse(a), y = parse(b);
    // Both would trap the processor: no result instead of a dead client.
    if (y == 0 || (x == INT64_MIN && y == -1)) return nullptr;
    return format(x / y);
}

const char* CLong::mod(const char* a, const char* b) {
    if (!a || !b) return nullptr;
    const int64_t x = parse(a), y = parse(b);
    if (y == 0 || (x == INT64_MIN && y == -1)) return nullptr;
    // The remainder takes the sign of the dividend: -7 mod 3 gives -1.
    return format(x % y);
}

int64_t CLong::truncateToInt64(double value) {
    // [-2^63, 2^63) converts exactly after truncation; NaN fails both tests.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<int64_t>(value);
    return INT64_MIN;
}

const char* CLong::power(const char* a, int32_t exponent) {
    if (!a) return nullptr;
    // Operands beyond 2^53 may already be rounded here. 2 to the -1 is 0.5 and gives 0; 3 to the
    // 40 exceeds 2^63 and gives INT64_MIN.
    return format(truncateToInt64(std::pow(double(parse(a)), double(exponent))));
}

int CLong::compare(const char* a, const char* b) {
    if (!a || !b) return -5;
    const int64_t x = parse(a), y = parse(b);
    return x == y ? 0 : (x < y ? -1 : 1);
}
