/*
 * Builds a touchable widget from three images and an optional text label. Creation runs from
 * create through init to loadTextures, and each image lands in its own WidgetImage. The normal
 * image alone gives the button its natural size, so only its loader announces a size change. The
 * title label is made on the first call that needs one, while the title getters answer with
 * defaults until then. For a clone, createCloneInstance makes a bare button and copyClonedState
 * then fills it from the model.
 */
#include "engine/ui/Button.h"

#include <new>

#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

Button::Button() { _ignoreSize = true; }

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

Button* Button::create() {
    auto* button = new (std::nothrow) Button();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    // Reached when the allocation gave null, which delete ignores, or when init failed. The button
    // has not been autoreleased at this point, so it is deleted directly.
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    noteCall("Button::create", normalImage, selectedImage, disableImage, texType);
    auto* button = new (std::nothrow) Button();
    if (button && button->init(normalImage, selectedImage, disableImage, texType)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Ref* Button::createInstance() { return create(); }

std::string Button::getDescription() const { return "Button"; }

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    noteCall("Button::init", normalImage, selectedImage, disableImage, texType);
    // Picks the overload without arguments, which sets up the Widget base and touches. Images are
    // loaded only once that has succeeded.
    if (!init()) return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    noteCall("Button::loadTextureNormal", normal, texType);
    _normal.load(normal, texType);
    // getVirtualRendererSize reads _normal, so this must follow the load. The pressed and disabled
    // loaders leave it out, since their images play no part in the size.
    rendererSizeChanged();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    noteCall("Button::loadTexturePressed", selected, texType);
    _pressed.load(selected, texType);
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    noteCall("Button::loadTextureDisabled", disabled, texType);
    _disabled.load(disabled, texType);
}

void Button::setCapInsets(const Rect& capInsets) {
    // Overwrites insets set earlier for a single renderer, so call the single setters after this
    // one when the states differ.
    _capInsetsNormal = _capInsetsPressed = _capInsetsDisabled = capInsets;
}

Label* Button::getTitleRenderer() {
    if (_titleRenderer) return _titleRenderer;
    Label* title = Label::create();
    title->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    // Placed here because onSizeChanged moves only a label already held in _titleRenderer. A
    // button of 100 by 40 puts the title at (50, 20).
    title->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    // The title once it is a child: one the tree refuses (the button would
    // nest it too deep) is none, and serves only the call that made it.
    addRecorded(this, title, [&] { addProtectedChild(title); }, [&] { _titleRenderer = title; });
    // Returns the local pointer, as _titleRenderer is still null when the child was refused and
    // the title setters use the result unchecked.
    return title;
}

// Like the other title setters, this creates the label if there is none; the getters test
// _titleRenderer instead and leave the button without one.
void Button::setTitleText(const std::string& text) { getTitleRenderer()->setString(text); }

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) { getTitleRenderer()->setColor(color); }

Color3B Button::getTitleColor() const { return _titleRenderer ? _titleRenderer->getColor() : Color3B::WHITE; }

void Button::setTitleFontSize(float size) { getTitleRenderer()->setSystemFontSize(size); }

// 0 means that there is no title yet, not that a label has this size.
float Button::getTitleFontSize() const { return _titleRenderer ? _titleRenderer->getSystemFontSize() : 0; }

void Button::setTitleFontName(const std::string& fontName) {
    getTitleRenderer()->setSystemFontName(fontName);
}

std::string Button::getTitleFontName() const {
    return _titleRenderer ? _titleRenderer->getSystemFontName() : std::string();
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    noteCall("Button::setTitleAlignment", hAlignment);
    getTitleRenderer()->setHorizontalAlignment(hAlignment);
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    noteCall("Button::setTitleAlignment", hAlignment, vAlignment);
    getTitleRenderer()->setAlignment(hAlignment, vAlignment);
}

void Button::onSizeChanged() {
    if (_titleRenderer) _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* button = dynamic_cast<const Button*>(&model);
    // A model of another widget type passes on only the Widget state copied above.
    if (!button) return;
    // Loading by name and type goes through the normal loader, so the clone's size follows its new
    // image.
    loadTextureNormal(button->_normal.getName(), button->_normal.getType());
    loadTexturePressed(button->_pressed.getName(), button->_pressed.getType());
    loadTextureDisabled(button->_disabled.getName(), button->_disabled.getType());
    _capInsetsNormal = button->_capInsetsNormal;
    _capInsetsPressed = button->_capInsetsPressed;
    _capInsetsDisabled = button->_capInsetsDisabled;
    _pressedActionEnabled = button->_pressedActionEnabled;
    _zoomScale = button->_zoomScale;
    // Tested first so that cloning a button without a title does not create an empty label through
    // the setters.
    if (Label* title = button->_titleRenderer) {
        setTitleText(title->getString());
        setTitleColor(title->getColor());
        setTitleFontSize(title->getSystemFontSize());
        setTitleFontName(title->getSystemFontName());
        setTitleAlignment(title->getHorizontalAlignment(), title->getVerticalAlignment());
    }
}

}  // namespace ui
}  // namespace veng
