/*
 * Holds the text and settings of an input field and turns keyboard input into script events. A
 * click leads through releaseUpEvent to attachWithIME, after which the dispatcher delivers typing
 * to insertText and deleteBackward until didDetachWithIME ends the session. These methods change
 * the state first and then call reportEvent, so a handler that queries the box sees the new
 * values. The string and sprite forms of creation meet in initWithBackground.
 */
#include "engine/ui/EditBox.h"

#include <cstring>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/base/ScriptSupport.h"
#include "engine/ui/Utf8Text.h"

namespace veng {
namespace ui {

namespace {

// A background from a file, or from a frame of the sprite frame cache; null
// when neither has it.
Scale9Sprite* backgroundOf(const std::string& name, Widget::TextureResType texType) {
    if (name.empty()) return nullptr;
    return texType == Widget::TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(name)
                                                    : Scale9Sprite::create(name);
}

// The box owns its handler id; the script engine releases it.
void releaseScriptHandler(int handler) {
    // 0 means no handler, so a box that never had one does not touch the script engine, not even
    // in its destructor.
    if (handler != 0) ScriptEngineManager::getInstance()->getScriptEngine()->releaseHandler(handler);
}

}  // namespace

EditBox::EditBox() = default;

EditBox::~EditBox() { releaseScriptHandler(_scriptHandler); }

void EditBox::registerScriptEditBoxHandler(int handler) {
    // Registering the held id again must stop here, or the release below would free the id still
    // in use.
    if (handler == _scriptHandler) return;
    const int previous = _scriptHandler;
    // The new id is stored before the old one is released, so the member does not name a released
    // handler. With 7 held, registering 9 stores 9 and then releases 7; registering 0 only
    // releases.
    _scriptHandler = handler;
    releaseScriptHandler(previous);
}

void EditBox::unregisterScriptEditBoxHandler() { registerScriptEditBoxHandler(0); }

void EditBox::reportEvent(const char* name) {
    if (_scriptHandler == 0) return;
    // Zeroed so that the copies below, which stop one byte short of each buffer, leave the names
    // terminated even when cut.
    NamedEventData data{};
    data.functionId = _scriptHandler;
    std::strncpy(data.name, name, sizeof data.name - 1);
    data.source = this;
    std::strncpy(data.luaClassName, "ccui.EditBox", sizeof data.luaClassName - 1);
    // The record points to data on this stack frame, so it is valid only during the dispatch.
    ScriptEventRecord record{SCRIPT_EVENT_NAMED, &data};
    // The handler may drop the box: it stays alive until the frame ends.
    retain();
    ScriptEngineManager::getInstance()->getScriptEngine()->dispatchScriptEvent(&record);
    autorelease();
}

void EditBox::attachWithIME() {
    // A second click while attached must not report "began" again.
    if (_attachedToIME) return;
    IMEDispatcher::sharedDispatcher()->attachDelegate(this);
    _attachedToIME = true;
    reportEvent("began");
}

void EditBox::didDetachWithIME() {
    // Lets "ended" through only after a "began". The flag is cleared before the report, so the
    // handler may attach the box again.
    if (!_attachedToIME) return;
    _attachedToIME = false;
    reportEvent("ended");
}

void EditBox::insertText(const char* text, size_t length) {
    const std::string typed(text, length);
    // Only a newline arriving on its own counts as Enter; one inside a longer string is added to
    // the text.
    if (typed == "\n") {
        // Detaching reports "ended", whose handler may drop the box, yet "return" must still be
        // reported from it afterwards.
        retain();
        IMEDispatcher::sharedDispatcher()->detachDelegate(this);
        reportEvent("return");
        autorelease();
        return;
    }
    std::string next = _text + typed;
    // The limit applies to the joined text, and 0 or a negative value means none. With a limit of
    // 5, "abcd" plus "efg" becomes "abcde".
    if (_maxLength > 0) next = utf8Prefix(next, _maxLength);
    // Typing into a full box changes nothing and reports nothing.
    if (next == _text) return;
    _text = next;
    reportEvent("changed");
}

void EditBox::deleteBackward() {
    if (_text.empty()) return;
    _text = utf8DropLast(_text);
    reportEvent("changed");
}

void EditBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    attachWithIME();
}

EditBox* EditBox::create(const Size& size, const std::string& normalSprite, TextureResType texType) {
    noteCall("EditBox::create", size, normalSprite, texType);
    // A name that yields no sprite does not fail creation: the box is made without a background.
    return createInitialized<EditBox>(
        [&](EditBox* box) { return box->initWithBackground(size, backgroundOf(normalSprite, texType)); });
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite) {
    noteCall("EditBox::create", size, normalSprite, pressedSprite, disabledSprite);
    return createInitialized<EditBox>([&](EditBox* box) {
        // Only stored here; initWithBackground sizes the normal sprite alone.
        box->_pressedBackground = pressedSprite;
        box->_disabledBackground = disabledSprite;
        return box->initWithBackground(size, normalSprite);
    });
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    noteCall("EditBox::initWithSizeAndBackgroundSprite", size, normalSprite);
    return initWithBackground(size, normalSprite);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalSprite,
                                              TextureResType texType) {
    noteCall("EditBox::initWithSizeAndBackgroundSprite", size, normalSprite, texType);
    return initWithBackground(size, backgroundOf(normalSprite, texType));
}

bool EditBox::initWithBackground(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    _background = normalSprite;
    if (normalSprite) normalSprite->setPreferredSize(size);
    // The box takes the requested size whether or not it has a background.
    setContentSize(size);
    return true;
}

std::string EditBox::getDescription() const { return "EditBox"; }

// Setting the text from code reports no "changed" event, unlike typing.
void EditBox::setText(const char* text) { _text = text ? text : ""; }

void EditBox::setPlaceHolder(const char* text) { _placeHolder = text ? text : ""; }

void EditBox::setFont(const char* fontName, int fontSize) {
    // Goes through the name setter so that a null name becomes empty here too.
    setFontName(fontName);
    _fontSize = fontSize;
}

void EditBox::setFontName(const char* fontName) { _fontName = fontName ? fontName : ""; }

void EditBox::setFontColor(const Color3B& color) {
    noteCall("EditBox::setFontColor", color);
    _fontColor = Color4B(color.r, color.g, color.b, 255);
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    setPlaceholderFontName(fontName);
    _placeholderFontSize = fontSize;
}

void EditBox::setPlaceholderFontName(const char* fontName) {
    _placeholderFontName = fontName ? fontName : "";
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    noteCall("EditBox::setPlaceholderFontColor", color);
    _placeholderFontColor = Color4B(color.r, color.g, color.b, 255);
}

void EditBox::touchDownAction(Ref* sender, TouchEventType controlEvent) {
    // Only notes the call; the keyboard is attached on release, by releaseUpEvent.
    noteCall("EditBox::touchDownAction", sender, controlEvent);
}

// The four keyboard notifications are only noted; the info is neither read nor changed.
void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo&) { noteCall("EditBox::keyboardWillShow"); }
void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo&) { noteCall("EditBox::keyboardDidShow"); }
void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo&) { noteCall("EditBox::keyboardWillHide"); }
void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo&) { noteCall("EditBox::keyboardDidHide"); }

Widget* EditBox::createCloneInstance() {
    // Uses the plain init, so the new box has no background until copyClonedState assigns one.
    return createInitialized<EditBox>([](EditBox* box) { return box->init(); });
}

// A clone shows the same texts in the same fonts; the handler id stays with
// the box that registered it.
void EditBox::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* box = dynamic_cast<const EditBox*>(&model);
    if (!box) return;
    // Assigned directly, so cloning reports no "changed" event.
    _text = box->_text;
    _placeHolder = box->_placeHolder;
    _fontName = box->_fontName;
    _fontSize = box->_fontSize;
    _fontColor = box->_fontColor;
    _placeholderFontName = box->_placeholderFontName;
    _placeholderFontSize = box->_placeholderFontSize;
    _placeholderFontColor = box->_placeholderFontColor;
    _inputMode = box->_inputMode;
    _inputFlag = box->_inputFlag;
    _returnType = box->_returnType;
    _maxLength = box->_maxLength;
    // Both boxes then hold the same sprite object, so a change made to it through one shows in the
    // other.
    _background = static_cast<Scale9Sprite*>(box->_background);
}

}  // namespace ui
}  // namespace veng
