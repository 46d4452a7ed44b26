// XML property lists: the value trees FileUtils reads and writes. dict,
// array, string, integer, real, true and false are read; other elements are
// skipped. A malformed text, or one nested deeper than kMaxDepth, reads as
// an empty tree.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace veng {
namespace plist {

constexpr int kMaxDepth = 64;

ValueMap readMap(const char* text, size_t length);
ValueVector readVector(const char* text, size_t length);

// The document of a map: reals keep full precision, texts (keys too) read
// back byte for byte (engine/platform/XmlText.h).
std::string writeMap(const ValueMap& map);

}  // namespace plist
}  // namespace veng
