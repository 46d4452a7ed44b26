// A text-input widget over a nine-slice background. The stand-in opens no
// native input: it keeps the text, the placeholder, both fonts and sizes,
// both colours, the input mode and flag, the keyboard return type, the
// maximum length and the script handler id it holds. Its creators and
// initialisers note their calls in the call recorder, so a test sees which
// form a binding reached.
//
// A click on the box gives it the keyboard ("began"); typed characters and
// Backspace change its text ("changed"); Enter ends the input ("ended", then
// "return"), and so does another input taking the keyboard ("ended"). Each
// is reported to the handler id as a named script event with the box as its
// source. The box owns the id: it is released when another replaces it, when
// it is unregistered and when the box goes.
#pragma once

#include <string>

#include "engine/base/IMEDispatcher.h"
#include "engine/base/Types.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace veng {

// What the keyboard reports as it shows and hides; no script value converts
// to it.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0;
};

namespace ui {

class EditBox : public Widget, public IMEDelegate {
public:
    enum class KeyboardReturnType : int { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };
    enum class InputMode : int {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6
    };
    enum class InputFlag : int {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4
    };

    // Public so that scripts' "new" can make one.
    EditBox();
    ~EditBox() override;

    // A background from a file (or a sprite-sheet frame name).
    static EditBox* create(const Size& size, const std::string& normalSprite,
                           TextureResType texType = TextureResType::LOCAL);
    // Null backgrounds are accepted: the box then has none.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite,
                           Scale9Sprite* pressedSprite = nullptr, Scale9Sprite* disabledSprite = nullptr);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalSprite,
                                         TextureResType texType = TextureResType::LOCAL);
    std::string getDescription() const override;

    // Null texts are taken as empty.
    void setText(const char* text);
    const char* getText() const { return _text.c_str(); }
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return _placeHolder.c_str(); }
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int fontSize) { _fontSize = fontSize; }
    int getFontSize() const { return _fontSize; }
    void setFontColor(const Color4B& color) { _fontColor = color; }
    // The colour opaque.
    void setFontColor(const Color3B& color);
    const Color4B& getFontColor() const { return _fontColor; }
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    void setPlaceholderFontSize(int fontSize) { _placeholderFontSize = fontSize; }
    int getPlaceholderFontSize() const { return _placeholderFontSize; }
    void setPlaceholderFontColor(const Color4B& color) { _placeholderFontColor = color; }
    void setPlaceholderFontColor(const Color3B& color);
    const Color4B& getPlaceholderFontColor() const { return _placeholderFontColor; }
    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    void setInputFlag(InputFlag flag) { _inputFlag = flag; }
    InputFlag getInputFlag() const { return _inputFlag; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    Scale9Sprite* getBackgroundSprite() const { return _background; }

    // The script handler id the box's events are reported to; 0 for none.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return _scriptHandler; }

    // The keyboard input (a click on the box attaches it).
    void attachWithIME();
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    void didDetachWithIME() override;
    bool isAttachedToIME() const { return _attachedToIME; }

    void touchDownAction(Ref* sender, TouchEventType controlEvent);
    void keyboardWillShow(IMEKeyboardNotificationInfo& info);
    void keyboardDidShow(IMEKeyboardNotificationInfo& info);
    void keyboardWillHide(IMEKeyboardNotificationInfo& info);
    void keyboardDidHide(IMEKeyboardNotificationInfo& info);

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    void releaseUpEvent() override;

private:
    bool initWithBackground(const Size& size, Scale9Sprite* normalSprite);
    // Reports "began", "changed", "ended" or "return" to the handler.
    void reportEvent(const char* name);

    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    int _fontSize = -1;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    int _placeholderFontSize = -1;
    Color4B _placeholderFontColor = Color4B::WHITE;
    InputMode _inputMode = InputMode::SINGLE_LINE;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    int _maxLength = -1;
    int _scriptHandler = 0;
    bool _attachedToIME = false;
    RefPtr<Scale9Sprite> _background;
    RefPtr<Scale9Sprite> _pressedBackground;
    RefPtr<Scale9Sprite> _disabledBackground;
};

}  // namespace ui
}  // namespace veng
