// The length of a text counted in UTF-8 characters, as labels and the text
// widgets count it: every byte that does not continue a sequence starts a
// character.
#pragma once

#include <string>

namespace veng {

inline int utf8Length(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace veng
