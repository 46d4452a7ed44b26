/*
 * Holds a text and the name of its font file as plain strings, and creates, describes and clones
 * the widget around them.
 */
#include "engine/ui/TextBMFont.h"

#include <new>

#include "engine/base/CallObserver.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

TextBMFont* TextBMFont::create() {
    auto* text = new (std::nothrow) TextBMFont();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename) {
    noteCall("TextBMFont::create", text, filename);
    TextBMFont* widget = create();
    if (widget) {
        // Reached only when create succeeded; a failed one passes its null on to the caller.
        widget->setFntFile(filename);
        widget->setString(text);
    }
    return widget;
}

Ref* TextBMFont::createInstance() { return create(); }

std::string TextBMFont::getDescription() const { return "TextBMFont"; }

// Stores the name only; the file is not opened here, so a wrong name goes unnoticed at this point.
void TextBMFont::setFntFile(const std::string& fileName) { _fntFile = fileName; }

int TextBMFont::getStringLength() const { return utf8Length(_text); }

Widget* TextBMFont::createCloneInstance() { return TextBMFont::create(); }

void TextBMFont::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    // The fields are copied only from a model of this type.
    if (auto* text = dynamic_cast<const TextBMFont*>(&model)) {
        _text = text->_text;
        _fntFile = text->_fntFile;
    }
}

}  // namespace ui
}  // namespace veng
