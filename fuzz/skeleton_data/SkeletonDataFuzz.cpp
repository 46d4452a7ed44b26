// A skeleton file as the skeleton reader reads it: skins, event records and
// animations with their timed events, parsed from JSON and checked field by
// field. A file either loads or gives the reason it does not, never both.
//
// Input: the file's text.
#include <cstdint>
#include <string>

#include "engine/spine/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto skeleton = spine::SkeletonData::readJson(text, "fuzz.json", &error);
    if (!skeleton != !error.empty()) __builtin_trap();
    return 0;
}
