#include "engine/ui/TextAtlas.h"

#include <new>

#include "engine/base/CallObserver.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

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
    if (atlas) atlas->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return atlas;
}

Ref* TextAtlas::createInstance() { return create(); }

std::string TextAtlas::getDescription() const { return "TextAtlas"; }

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    noteCall("TextAtlas::setProperty", stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    _text = stringValue;
    _charMapFile = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
}

int TextAtlas::getStringLength() const { return utf8Length(_text); }

void TextAtlas::adaptRenderers() { noteCall("TextAtlas::adaptRenderers"); }

Widget* TextAtlas::createCloneInstance() { return TextAtlas::create(); }

void TextAtlas::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    if (auto* atlas = dynamic_cast<const TextAtlas*>(&model))
        setProperty(atlas->_text, atlas->_charMapFile, atlas->_itemWidth, atlas->_itemHeight,
                    atlas->_startCharMap);
}

}  // namespace ui
}  // namespace veng
