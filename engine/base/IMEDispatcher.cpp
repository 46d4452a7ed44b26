/*
 * Keeps one current delegate and forwards typed text and deletions to it, dropping them while
 * there is none.
 */
#include "engine/base/IMEDispatcher.h"

namespace veng {

// Forgets instead of detaching: the derived part is already gone, so didDetachWithIME() would
// reach only the base's empty version.
IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->forgetDelegate(this); }

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher dispatcher;
    return &dispatcher;
}

void IMEDispatcher::attachDelegate(IMEDelegate* delegate) {
    if (delegate == _delegate) return;
    IMEDelegate* previous = _delegate;
    // Set before the previous one is told, so its callback already sees the new delegate.
    _delegate = delegate;
    if (previous) previous->didDetachWithIME();
}

void IMEDispatcher::detachDelegate(IMEDelegate* delegate) {
    if (!delegate || delegate != _delegate) return;
    _delegate = nullptr;
    delegate->didDetachWithIME();
}

void IMEDispatcher::forgetDelegate(IMEDelegate* delegate) {
    if (delegate == _delegate) _delegate = nullptr;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (_delegate && text && length > 0) _delegate->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_delegate) _delegate->deleteBackward();
}

}  // namespace veng
