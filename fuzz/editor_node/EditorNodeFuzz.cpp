// An editor node file as the loader reads it from text: the JSON of a node
// tree (classes, names, tags, children), parsed with a nesting bound and
// walked into nodes. The nodes made are released as a frame's end would.
//
// Input: the file's text.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/studio/CSLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    veng::CSLoader::getInstance()->loadNodeWithContent(text);
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
