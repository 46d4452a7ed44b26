/*
 * Keeps a text with its limit and styles, and pushes what should be seen into a Label. Setters for
 * text, font and style store their value and then call updateRenderer, which picks placeholder,
 * mask or plain text and, in an adapting field, takes over the label's size. Keyboard input edits
 * the text through setString, so typed and scripted text obey one limit. A release on the field
 * attaches it to the input dispatcher, and _attachedToIME keeps the attach and detach reports
 * paired.
 */
#include "engine/ui/TextField.h"

#include <new>

#include "engine/base/CallObserver.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

TextField::TextField() : _renderer(Label::create()) {
    // The in-class defaults are already in place when this body runs, so the label starts with the
    // font name and size that the getters report.
    _ignoreSize = true;
    _renderer->setSystemFontName(_fontName);
    _renderer->setSystemFontSize(static_cast<float>(_fontSize));
    addProtectedChild(_renderer);
}

TextField* TextField::create() {
    auto* field = new (std::nothrow) TextField();
    if (field && field->init()) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
    noteCall("TextField::create", placeholder, fontName, fontSize);
    TextField* field = create();
    if (field) {
        field->setPlaceHolder(placeholder);
        field->setFontName(fontName);
        field->setFontSize(fontSize);
    }
    return field;
}

Ref* TextField::createInstance() { return create(); }

std::string TextField::getDescription() const { return "TextField"; }

bool TextField::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    updateRenderer();
    return true;
}

void TextField::setString(const std::string& text) {
    // With the limit on, a maximum of 0 (the initial value) or less leaves the text empty.
    _text = _maxLengthEnabled ? utf8Prefix(text, _maxLength) : text;
    updateRenderer();
}

int TextField::getStringLength() const { return utf8Length(_text); }

void TextField::setPlaceHolder(const std::string& value) {
    _placeHolder = value;
    updateRenderer();
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    _placeHolderColor = color;
    updateRenderer();
}

void TextField::setPlaceHolderColor(const Color3B& color) {
    setPlaceHolderColor(Color4B(color.r, color.g, color.b, 255));
}

void TextField::setTextColor(const Color4B& color) {
    _textColor = color;
    updateRenderer();
}

void TextField::setFontName(const std::string& name) {
    _fontName = name;
    _renderer->setSystemFontName(name);
    updateRenderer();
}

void TextField::setFontSize(int size) {
    _fontSize = size;
    _renderer->setSystemFontSize(static_cast<float>(size));
    updateRenderer();
}

// Only the flag changes here: a text already too long stays until the next setString or
// setMaxLength.
void TextField::setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }

void TextField::setMaxLength(int length) {
    _maxLength = length;
    // Setting the text again cuts it if the limit is on. Raising the maximum later does not bring
    // the lost characters back.
    setString(_text);
}

void TextField::setPasswordEnabled(bool enabled) {
    _passwordEnabled = enabled;
    updateRenderer();
}

void TextField::setPasswordStyleText(const char* styleText) {
    // A std::string cannot be built from a null pointer, so null becomes an empty style, which
    // masks a text as nothing at all.
    _passwordStyleText = styleText ? styleText : "";
    updateRenderer();
}

void TextField::attachWithIME() {
    noteCall("TextField::attachWithIME");
    if (_attachedToIME) return;
    IMEDispatcher::sharedDispatcher()->attachDelegate(this);
    // Set before the report, so a listener that calls attachWithIME again returns at once.
    _attachedToIME = true;
    _attachWithIME = true;
    report(_eventCallback, EventType::ATTACH_WITH_IME);
}

void TextField::didNotSelectSelf() {
    noteCall("TextField::didNotSelectSelf");
    IMEDispatcher::sharedDispatcher()->detachDelegate(this);
}

void TextField::didDetachWithIME() {
    // Without an attach before it, a detach changes no flag and reports nothing.
    if (!_attachedToIME) return;
    _attachedToIME = false;
    _detachWithIME = true;
    report(_eventCallback, EventType::DETACH_WITH_IME);
}

void TextField::insertText(const char* text, size_t length) {
    // The length bounds the bytes, so the text needs no terminator.
    std::string typed(text, length);
    if (typed == "\n") {
        didNotSelectSelf();
        return;
    }
    // A field with a maximum takes what fits of the text and, full, nothing:
    // only what it took is reported.
    if (_maxLengthEnabled) {
        // With a maximum of 5 and 3 characters held, "abcd" is cut to "ab". At or past the maximum
        // the count is 0 or negative, and utf8Prefix returns nothing.
        typed = utf8Prefix(typed, _maxLength - utf8Length(_text));
        if (typed.empty()) return;
    }
    // The text changes before the report, so the listener already reads the new one.
    setString(_text + typed);
    _insertText = true;
    report(_eventCallback, EventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (_text.empty()) return;
    setString(utf8DropLast(_text));
    _deleteBackward = true;
    report(_eventCallback, EventType::DELETE_BACKWARD);
}

void TextField::releaseUpEvent() {
    // The ENDED and click listeners run first; the keyboard is taken after them.
    Widget::releaseUpEvent();
    attachWithIME();
}

void TextField::setTextAreaSize(const Size& size) {
    _renderer->setDimensions(size.width, size.height);
    updateRenderer();
}

void TextField::updateRenderer() {
    // Emptiness is tested before password mode, so a placeholder is never masked.
    if (_text.empty()) {
        _renderer->setString(_placeHolder);
        _renderer->setTextColor(_placeHolderColor);
    } else if (_passwordEnabled) {
        std::string masked;
        for (int i = utf8Length(_text); i > 0; --i) masked += _passwordStyleText;
        _renderer->setString(masked);
        _renderer->setTextColor(_textColor);
    } else {
        _renderer->setString(_text);
        _renderer->setTextColor(_textColor);
    }
    if (_ignoreSize) applyContentSize(_renderer->getContentSize());
}

Widget* TextField::createCloneInstance() { return TextField::create(); }

void TextField::copyClonedState(const Widget& model) {
    // The base part brings the size rules, _ignoreSize among them, which updateRenderer reads in
    // the setters below.
    Widget::copyClonedState(model);
    auto* field = dynamic_cast<const TextField*>(&model);
    if (!field) return;
    _placeHolder = field->_placeHolder;
    _placeHolderColor = field->_placeHolderColor;
    _textColor = field->_textColor;
    setFontName(field->_fontName);
    setFontSize(field->_fontSize);
    _maxLengthEnabled = field->_maxLengthEnabled;
    _maxLength = field->_maxLength;
    _passwordEnabled = field->_passwordEnabled;
    _passwordStyleText = field->_passwordStyleText;
    _touchAreaEnabled = field->_touchAreaEnabled;
    _touchSize = field->_touchSize;
    const Size& area = field->_renderer->getDimensions();
    _renderer->setDimensions(area.width, area.height);
    _renderer->setAlignment(field->getTextHorizontalAlignment(), field->getTextVerticalAlignment());
    // The text comes last, so it is cut by the copied limit and drawn with the copied styles. The
    // listener, the event flags and the keyboard attachment stay the copy's own.
    setString(field->_text);
}

}  // namespace ui
}  // namespace veng
