/*
 * Keeps a string and the properties of a character map, and works out from them the size an
 * adapting text takes. Both setProperty and setString store their values first and then call
 * rendererSizeChanged, since getVirtualRendererSize computes from the stored fields on each call
 * and caches nothing.
 */
#include "engine/ui/TextAtlas.h"

#include <algorithm>
#include <new>

#include "engine/base/CallObserver.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

TextAtlas::TextAtlas() { _ignoreSize = true; }

TextAtlas* TextAtlas::create() {
    auto* atlas = new (std::nothrow) TextAtlas();
    if (atlas && atlas->init()) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* atlas = create();
    // Only setProperty records a call here, so a text made this way shows up under that name.
    if (atlas) atlas->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return atlas;
}

Ref* TextAtlas::createInstance() { return create(); }

std::string TextAtlas::getDescription() const { return "TextAtlas"; }

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    noteCall("TextAtlas::setProperty", stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    _text = stringValue;
    _charMap.load(charMapFile, TextureResType::LOCAL);
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // Must follow all the assignments: the size depends on the text, the map and both item
    // measures.
    rendererSizeChanged();
}

void TextAtlas::setString(const std::string& value) {
    _text = value;
    rendererSizeChanged();
}

int TextAtlas::getStringLength() const { return utf8Length(_text); }

// Four characters with items 10 by 16 measure 40 by 16. An empty text is 0 wide but still one item
// high, as long as the map is shown.
Size TextAtlas::getVirtualRendererSize() const {
    if (!_charMap.isShown()) return Size::ZERO;
    // Items of a negative size are none.
    const float width = static_cast<float>(std::max(_itemWidth, 0));
    const float height = static_cast<float>(std::max(_itemHeight, 0));
    return Size(static_cast<float>(getStringLength()) * width, height);
}

void TextAtlas::adaptRenderers() { noteCall("TextAtlas::adaptRenderers"); }

Widget* TextAtlas::createCloneInstance() { return TextAtlas::create(); }

void TextAtlas::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    // Going through setProperty loads the map again by its name, records the call and announces
    // the new size. A model of another type gives its base state only.
    if (auto* atlas = dynamic_cast<const TextAtlas*>(&model))
        setProperty(atlas->_text, atlas->getCharMapFile(), atlas->_itemWidth, atlas->_itemHeight,
                    atlas->_startCharMap);
}

}  // namespace ui
}  // namespace veng
