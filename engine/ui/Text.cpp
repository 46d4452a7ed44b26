/*
 * Wraps a Label as a widget: the string, area, alignments and colour are kept in the label alone,
 * while the font name and size are kept here too and pushed to it. Changes to the text, font or
 * area end in fitToRenderer, which takes over the label's size while the widget ignores its own.
 * Both init paths run the base init before the first measuring.
 */
#include "engine/ui/Text.h"

#include <new>

#include "engine/base/CallObserver.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

Text::Text() : _renderer(Label::create()) {
    _ignoreSize = true;
    // The label starts with the same font the fields name; from here on the setters change both
    // together.
    _renderer->setSystemFontName(_fontName);
    _renderer->setSystemFontSize(static_cast<float>(_fontSize));
    addProtectedChild(_renderer);
}

Text* Text::create() {
    auto* text = new (std::nothrow) Text();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize) {
    noteCall("Text::create", textContent, fontName, fontSize);
    auto* text = new (std::nothrow) Text();
    if (text && text->init(textContent, fontName, fontSize)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Ref* Text::createInstance() { return create(); }

std::string Text::getDescription() const { return "Text"; }

bool Text::init() {
    if (!Widget::init()) return false;
    fitToRenderer();
    return true;
}

bool Text::init(const std::string& textContent, const std::string& fontName, int fontSize) {
    noteCall("Text::init", textContent, fontName, fontSize);
    // The base and the label's first fit come before the setters. Each setter refits, so the last
    // fit, in setString, measures the final text in its final font.
    if (!init()) return false;
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::setString(const std::string& text) {
    _renderer->setString(text);
    fitToRenderer();
}

// Counts characters, not bytes: a two-character string with one two-byte letter is three bytes
// long and gives 2.
int Text::getStringLength() const { return utf8Length(_renderer->getString()); }

void Text::setFontName(const std::string& name) {
    _fontName = name;
    // The type is settled when the name is set: a name that finds a file gives TTF, any other
    // SYSTEM. An empty name is SYSTEM without a lookup. A file that appears later changes nothing
    // until the name is set again.
    _type = !name.empty() && FileUtils::getInstance()->isFileExist(name) ? Type::TTF : Type::SYSTEM;
    _renderer->setSystemFontName(name);
    fitToRenderer();
}

void Text::setFontSize(int size) {
    _fontSize = size;
    _renderer->setSystemFontSize(static_cast<float>(size));
    fitToRenderer();
}

void Text::setTextAreaSize(const Size& size) {
    // The size goes to the label as the area it lays the text out in; the widget's own size
    // follows only through the fit below.
    _renderer->setDimensions(size.width, size.height);
    fitToRenderer();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _renderer->setHorizontalAlignment(alignment);
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) { _renderer->setVerticalAlignment(alignment); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    noteCall("Text::enableShadow", shadowColor, offset, blurRadius);
    _renderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    noteCall("Text::enableOutline", outlineColor, outlineSize);
    _renderer->enableOutline(outlineColor, outlineSize);
}

void Text::enableGlow(const Color4B& glowColor) { _renderer->enableGlow(glowColor); }

void Text::disableEffect() {
    noteCall("Text::disableEffect");
    _renderer->disableEffect();
}

void Text::disableEffect(LabelEffect effect) {
    noteCall("Text::disableEffect", effect);
    _renderer->disableEffect(effect);
}

void Text::fitToRenderer() {
    // A widget with a size of its own keeps it, whatever the label measures.
    if (_ignoreSize) applyContentSize(_renderer->getContentSize());
}

Widget* Text::createCloneInstance() { return Text::create(); }

void Text::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* text = dynamic_cast<const Text*>(&model);
    // A model of another type passes on its base state only.
    if (!text) return;
    _fontName = text->_fontName;
    _fontSize = text->_fontSize;
    // Copied rather than looked up again, so a clone keeps its model's type even if the file has
    // gone since.
    _type = text->_type;
    _touchScaleChangeEnabled = text->_touchScaleChangeEnabled;
    _renderer->setSystemFontName(_fontName);
    _renderer->setSystemFontSize(static_cast<float>(_fontSize));
    const Size& area = text->getTextAreaSize();
    _renderer->setDimensions(area.width, area.height);
    _renderer->setAlignment(text->getTextHorizontalAlignment(), text->getTextVerticalAlignment());
    _renderer->setTextColor(text->getTextColor());
    // Comes last because setString also refits: the label is measured once, with the font and area
    // already copied.
    setString(text->getString());
}

}  // namespace ui
}  // namespace veng
