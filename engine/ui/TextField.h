// An input field: its text (or its placeholder while empty) is shown by a
// real Label, so it measures by the label metrics. Lengths count UTF-8
// characters; with a maximum length enabled, longer texts are cut to it; in
// password mode the label shows the style text once per character.
//
// A click on the field (or attachWithIME) gives it the keyboard: typed
// characters are inserted, Backspace deletes the last character, and Enter
// or another field taking the keyboard lets it go. Each of these is
// reported to the listener. A field at its maximum length takes no more
// characters, and reports no insert for them.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Label.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class TextField : public Widget, public IMEDelegate {
public:
    enum class EventType : int {
        ATTACH_WITH_IME = 0,
        DETACH_WITH_IME = 1,
        INSERT_TEXT = 2,
        DELETE_BACKWARD = 3
    };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

    TextField();
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();
    std::string getDescription() const override;

    // A text field takes touches from the start.
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    int getStringLength() const;
    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setPlaceHolderColor(const Color4B& color);
    void setPlaceHolderColor(const Color3B& color);
    const Color4B& getPlaceHolderColor() const { return _placeHolderColor; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }

    // Enabled, the maximum cuts every text set, and setting it cuts the text
    // in force.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    void setMaxLength(int length);
    int getMaxLength() const { return _maxLength; }
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const { return _passwordEnabled; }
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const { return _passwordStyleText.c_str(); }

    // What the input method did last (the field's event flags).
    void setAttachWithIME(bool attach) { _attachWithIME = attach; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool detach) { _detachWithIME = detach; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool insert) { _insertText = insert; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool deleteBackward) { _deleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return _deleteBackward; }
    // Takes the keyboard input; didNotSelectSelf lets it go.
    void attachWithIME();
    void didNotSelectSelf();
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    void didDetachWithIME() override;
    bool isAttachedToIME() const { return _attachedToIME; }

    void setTouchAreaEnabled(bool enabled) { _touchAreaEnabled = enabled; }
    bool isTouchAreaEnabled() const { return _touchAreaEnabled; }
    void setTouchSize(const Size& size) { _touchSize = size; }
    Size getTouchSize() const { return _touchSize; }
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment) {
        _renderer->setHorizontalAlignment(alignment);
    }
    TextHAlignment getTextHorizontalAlignment() const { return _renderer->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment alignment) { _renderer->setVerticalAlignment(alignment); }
    TextVAlignment getTextVerticalAlignment() const { return _renderer->getVerticalAlignment(); }
    // The label's size for what it shows.
    Size getAutoRenderSize() const { return _renderer->getContentSize(); }
    Node* getVirtualRenderer() override { return _renderer; }
    Size getVirtualRendererSize() const override { return _renderer->getContentSize(); }
    Label* getLabel() const { return _renderer; }

    // An empty callback removes the listener.
    void addEventListener(const ccTextFieldCallback& callback) { _eventCallback = callback; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    void releaseUpEvent() override;

private:
    // Shows the text (masked in password mode) or, while empty, the placeholder.
    void updateRenderer();

    // A protected child, and the field's own: taken off the tree, it is still
    // the label the field reads and writes.
    RefPtr<Label> _renderer;
    std::string _text;
    std::string _placeHolder;
    Color4B _placeHolderColor = Color4B(127, 127, 127, 255);
    Color4B _textColor = Color4B::WHITE;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
    bool _attachedToIME = false;
    bool _touchAreaEnabled = false;
    Size _touchSize;
    ccTextFieldCallback _eventCallback;
};

}  // namespace ui
}  // namespace veng
