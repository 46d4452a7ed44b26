/*
 * Turns sprite sheet dictionaries into sprite frames and keeps them by name. The file loaders
 * check the sheet through one helper and settle on a texture, then hand both to the dictionary
 * loader, which parses the geometry strings and registers the frames. Two members hold the state:
 * the frames by name, and the names of sheets already loaded, which turn a repeated load into a
 * no-op. Nothing links a frame to its sheet, so removing a frame by name or as unused forgets
 * every loaded sheet name, while removal by file reads the sheet again for its frame names.
 */
#include "engine/2d/SpriteFrameCache.h"

#include <cctype>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {

// The numbers of a geometry string ("{{0,0},{16,16}}"), in order.
std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // The first-character test matters because strtof skips leading spaces and also accepts
        // words such as "inf" or "nan". Braces, commas, spaces and letters are stepped over one at
        // a time, so "{{0,0},{16,16}}" gives 0, 0, 16, 16.
        if (end != p &&
            (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.')) {
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

// The first key wins when both are present. The pointer returned points into `map`, so it must not
// outlive it.
const Value* field(const ValueMap& map, const char* key, const char* otherKey) {
    auto found = map.find(key);
    if (found == map.end()) found = map.find(otherKey);
    return found == map.end() ? nullptr : &found->second;
}

// The result has exactly `count` numbers, so callers may index it unchecked: a missing field gives
// zeros, "{3}" with a count of 2 gives 3, 0, and extra numbers are cut.
std::vector<float> numbersOfField(const ValueMap& map, const char* key, const char* otherKey, size_t count) {
    const Value* value = field(map, key, otherKey);
    std::vector<float> numbers = value ? numbersOf(value->asString()) : std::vector<float>();
    numbers.resize(count, 0.0f);
    return numbers;
}

// The slash is kept so that a file name can be appended directly: "ui/hero.plist" gives "ui/", and
// a path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return RefSingleton<SpriteFrameCache>::get(); }

void SpriteFrameCache::destroyInstance() { RefSingleton<SpriteFrameCache>::destroy(); }

bool SpriteFrameCache::init() {
    _spriteFrames.clear();
    _loadedFileNames.clear();
    return true;
}

ValueMap SpriteFrameCache::readSheet(const std::string& fullPath) {
    return FileUtils::getInstance()->getValueMapFromFile(fullPath);
}

// A returned dictionary has a "frames" key, so callers can take an empty one to mean there is
// nothing to load. Sheets are matched by the name as the caller spelt it, not by the full path.
ValueMap SpriteFrameCache::sheetToLoad(const std::string& plist, std::string* fullPath) const {
    *fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath->empty() || isSpriteFramesWithFileLoaded(plist)) return ValueMap();
    ValueMap dictionary = readSheet(*fullPath);
    if (dictionary.find("frames") == dictionary.end()) return ValueMap();
    return dictionary;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string fullPath;
    const ValueMap dictionary = sheetToLoad(plist, &fullPath);
    if (dictionary.empty()) return;
    std::string texturePath;
    auto metadata = dictionary.find("metadata");
    if (metadata != dictionary.end() && metadata->second.getType() == Value::Type::MAP) {
        const Value* name = field(metadata->second.asValueMap(), "textureFileName", "textureFileName");
        // The texture name in the metadata is taken relative to the sheet's own directory.
        if (name && !name->asString().empty()) texturePath = directoryOf(fullPath) + name->asString();
    }
    if (texturePath.empty()) {
        // Only a dot after the last slash starts an extension: "ui/hero.plist" becomes
        // "ui/hero.png", but "a.b/hero" becomes "a.b/hero.png". Without a slash, npos + 1 wraps to
        // 0, so a dot found there counts as an extension.
        const size_t dot = fullPath.find_last_of('.');
        texturePath =
            (dot == std::string::npos || dot < fullPath.find_last_of('/') + 1 ? fullPath
                                                                              : fullPath.substr(0, dot)) +
            ".png";
    }
    addSpriteFramesWithDictionary(dictionary,
                                  Director::getInstance()->getTextureCache()->addImage(texturePath));
    _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (textureFileName.empty()) {
        addSpriteFramesWithFile(plist);
        return;
    }
    // The texture is requested before the sheet is checked, so this happens even when the sheet
    // turns out to be loaded already.
    addSpriteFramesWithFile(plist, Director::getInstance()->getTextureCache()->addImage(textureFileName));
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string fullPath;
    const ValueMap dictionary = sheetToLoad(plist, &fullPath);
    if (dictionary.empty()) return;
    addSpriteFramesWithDictionary(dictionary, texture);
    _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string&, Texture2D*) {
    // Sheet content is a property list too: nothing can be read from it yet.
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    auto frames = dictionary.find("frames");
    if (frames == dictionary.end() || frames->second.getType() != Value::Type::MAP) return;
    for (const auto& entry : frames->second.asValueMap()) {
        // An entry that is not a dictionary is skipped, and the rest of the sheet still loads.
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& description = entry.second.asValueMap();
        const std::vector<float> rect = numbersOfField(description, "frame", "textureRect", 4);
        const std::vector<float> offset = numbersOfField(description, "offset", "spriteOffset", 2);
        const std::vector<float> source = numbersOfField(description, "sourceSize", "spriteSourceSize", 2);
        const Value* rotated = field(description, "rotated", "textureRotated");
        // A "frame" of "{{2,4},{16,16}}" gives Rect(2, 4, 16, 16). Without a rotation field the
        // frame is unrotated.
        SpriteFrame* frame = SpriteFrame::createWithTexture(
            texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated && rotated->asBool(),
            Vec2(offset[0], offset[1]), Size(source[0], source[1]));
        addSpriteFrame(frame, entry.first);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames.count(plist) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    if (!frame || frameName.empty()) return;
    _spriteFrames.insert(frameName, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    return _spriteFrames.at(name);
}

// Both are cleared together: a sheet name left behind would make sheetToLoad refuse to bring its
// frames back.
void SpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        // A count of 1 is taken as the cache's own reference; a frame retained elsewhere stays.
        // Erasing yields the next iterator, so only the other branch advances.
        if (it->second->getReferenceCount() == 1) {
            it = _spriteFrames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // A sheet with a frame gone is loaded again when asked for.
    if (removed) _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // An unknown name leaves the loaded sheet names as they are.
    if (_spriteFrames.erase(name) != 0) _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) return;
    removeSpriteFramesFromDictionary(readSheet(fullPath));
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string&) {
    // As for adding: the content cannot be read yet, so it names no frame.
}

// Frames go by name alone, so one registered later under the same name, from another sheet or by
// hand, is removed too.
void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    auto frames = dictionary.find("frames");
    if (frames == dictionary.end() || frames->second.getType() != Value::Type::MAP) return;
    for (const auto& entry : frames->second.asValueMap()) _spriteFrames.erase(entry.first);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        // Asking a frame made from a file name for its texture may load that texture during this
        // walk.
        if (it->second->getTexture() == texture)
            it = _spriteFrames.erase(it);
        else
            ++it;
    }
}

}  // namespace veng
