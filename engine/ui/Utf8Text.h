// Texts cut by UTF-8 characters, as the text widgets cut them (their
// lengths: engine/base/Utf8Length.h).
#pragma once

#include <string>

#include "engine/base/Utf8Length.h"

namespace veng {
namespace ui {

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
