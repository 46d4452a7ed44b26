/*
 * Turns a string into a number of quads and a content size on top of the atlas node. The create
 * functions run an initWithString form and return null when it reports false. The forms that take
 * a map load it first and set the string afterwards, because setString calls updateAtlasValues,
 * which reads the atlas and the item size.
 */
#include "engine/2d/LabelAtlas.h"

#include <new>

#include "engine/base/CallObserver.h"

namespace veng {

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    if (!label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile) {
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label) return nullptr;
    if (!label->initWithString(string, fntFile)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    noteCall("LabelAtlas::initWithString", string, charMapFile, itemWidth, itemHeight, startCharMap);
    _mapStartChar = startCharMap;
    // The byte count is passed as the number of items to prepare for. The result is held back so
    // that the string is stored even when loading fails.
    bool loaded = initWithTileFile(charMapFile, itemWidth, itemHeight, static_cast<int>(string.size()));
    setString(string);
    return loaded;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    noteCall("LabelAtlas::initWithString", string, texture, itemWidth, itemHeight, startCharMap);
    _mapStartChar = startCharMap;
    bool loaded = initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(string.size()));
    setString(string);
    return loaded;
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
    noteCall("LabelAtlas::initWithString", string, fntFile);
    setString(string);
    return false;
}

void LabelAtlas::setString(const std::string& label) {
    _string = label;
    updateAtlasValues();
}

void LabelAtlas::updateAtlasValues() {
    // One quad per byte, within what the atlas holds.
    ssize_t quads = static_cast<ssize_t>(_string.size());
    // There may be no atlas yet, for instance when a string is set on a label made by the plain
    // create.
    if (_textureAtlas) static_cast<TextureAtlas*>(_textureAtlas)->resizeCapacity(quads);
    _quadsToDraw = quads;
    // Without a positive item size the old content size stays. With items of 16 by 24, "2024"
    // gives 4 quads and a size of 64 by 24; an empty string gives width 0.
    if (_itemWidth > 0 && _itemHeight > 0)
        setContentSize(Size(static_cast<float>(quads) * _itemWidth, static_cast<float>(_itemHeight)));
}

}  // namespace veng
