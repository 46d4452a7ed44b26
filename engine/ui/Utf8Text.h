// Lengths of texts counted in UTF-8 characters, as the text widgets count
// them: every byte that does not continue a sequence starts a character.
#pragma once

#include <string>

namespace veng {
namespace ui {

inline int utf8Length(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

// The first `characters` characters of `text` (all of it when it has fewer).
inline std::string utf8Prefix(const std::string& text, int characters) {
    if (characters <= 0) return std::string();
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters)
            return text.substr(0, i);
    }
    return text;
}

// `text` without its last character.
inline std::string utf8DropLast(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    return text.substr(0, end > 0 ? end - 1 : 0);
}

}  // namespace ui
}  // namespace veng
