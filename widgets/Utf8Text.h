#pragma once

#include <string>
#include <vector>

// Character walks shared by the rich-text view and the link-label container.
// A byte of 0x80 or more starts a 3-byte character, any other byte is a
// 1-byte character; continuation bytes are not examined. Widths become
// character counts by byte share, never by glyph widths, so wrapping stays
// cheap and deterministic.

// Number of characters; 0 for an empty string.
int utf8CharCount(const std::string& text);

// The characters as separate strings; a 3-byte character cut short by the end
// of the text keeps only the bytes that remain.
std::vector<std::string> utf8SplitChars(const std::string& text);

// Characters start .. start + count - 1, clipped to the text; empty when start
// is at or past the character count or count is not positive.
std::string utf8Substr(const std::string& text, unsigned start, int count);

// Number of leading whole characters that lie within the first
// (byte length x fraction) bytes, the limit taken in single precision and
// truncated toward zero (out of range or NaN gives INT32_MIN, so nothing fits).
int utf8FitCount(const std::string& text, float fraction);
