// Where typed text goes: the window's characters and its Backspace and Enter
// keys reach the one attached input delegate (a text field or an edit box
// taking the keyboard). Enter arrives as the text "\n". Main thread only.
#pragma once

#include <cstddef>

namespace veng {

class IMEDelegate {
public:
    IMEDelegate() = default;
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;
    // A delegate that goes lets the keyboard go, without being told.
    virtual ~IMEDelegate();

    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
    // The keyboard went to another delegate, or was taken away.
    virtual void didDetachWithIME() {}
};

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // The delegate receives the text from now on; the one before it is
    // detached and told so.
    void attachDelegate(IMEDelegate* delegate);
    // Detaches the delegate (told so) when it holds the keyboard.
    void detachDelegate(IMEDelegate* delegate);
    // Forgets the delegate without telling it.
    void forgetDelegate(IMEDelegate* delegate);
    IMEDelegate* getDelegate() const { return _delegate; }

    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();

private:
    IMEDispatcher() = default;
    IMEDelegate* _delegate = nullptr;
};

}  // namespace veng
