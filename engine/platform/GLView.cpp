/*
 * Fits a design resolution into the window frame and turns raw window input into engine events.
 * Every size change recomputes the scale factors and the viewport, then calls viewportChanged so
 * that a subclass can apply them. Pointer handlers map window points back through that same scale
 * and viewport, remember the cursor position, and dispatch a touch first and the mouse event after
 * it. Dispatching runs listeners at once, so the touch state is settled before each dispatch.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Hold.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/base/Touch.h"
#include "engine/platform/WindowKeys.h"

namespace veng {

// One set of attributes for all views. GLViewImpl reads it while it creates its window, so a later
// change affects just the windows made after it.
GLContextAttrs GLView::s_contextAttrs;

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { s_contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return s_contextAttrs; }

GLView::GLView() = default;

GLView::~GLView() = default;

bool GLView::setContentScaleFactor(float scaleFactor) {
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(scaleFactor > 0)) return false;
    _contentScaleFactor = scaleFactor;
    return true;
}

void GLView::setFrameZoomFactor(float zoomFactor) {
    // The zoom is later a divisor, so a value that is not above zero leaves the old one in place.
    if (zoomFactor > 0) _frameZoomFactor = zoomFactor;
}

void GLView::setFrameSize(float width, float height) {
    // Negative sizes become 0. With 0.0f as the first argument, std::max also turns NaN into 0.
    _screenSize = Size(std::max(0.0f, width), std::max(0.0f, height));
    if (_designResolutionSize.width <= 0 || _designResolutionSize.height <= 0) {
        // Until a design resolution is set the frame is the design.
        _viewPortRect = Rect(0, 0, _screenSize.width, _screenSize.height);
    } else {
        updateDesignResolutionSize();
    }
    viewportChanged();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A refused size also leaves the old policy in place, so the two stay a matching pair.
    if (width > 0 && height > 0) {
        _designResolutionSize = Size(width, height);
        _resolutionPolicy = policy;
        updateDesignResolutionSize();
    }
    viewportChanged();
}

// Example with a 1000x600 frame and a 500x400 design: the raw scales are 2 and 1.5. NO_BORDER
// takes 2, giving a 1000x800 viewport at (0, -100) that overflows the frame. SHOW_ALL takes 1.5,
// giving 750x600 at (125, 0) with bars at the sides.
void GLView::updateDesignResolutionSize() {
    // An empty frame or design keeps the last scales and viewport, which avoids a division by zero
    // and a zero scale.
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0)
        return;
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // The stored design width is replaced: in the example, 1000 / 1.5 rounds up to 667.
            // The height stays as given and alone decides the scale, so repeated frame changes do
            // not drift.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            // The mirror case: the width decides, and the design height becomes 600 / 2 = 300.
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        default:
            break;  // EXACT_FIT and unknown values stretch
    }
    float w = _designResolutionSize.width * _scaleX;
    float h = _designResolutionSize.height * _scaleY;
    // Centres the scaled design in the frame. The origin is negative on an axis where the design
    // overflows.
    _viewPortRect = Rect((_screenSize.width - w) / 2, (_screenSize.height - h) / 2, w, h);
}

// NO_BORDER crops the design, so the visible part is the frame divided by the scale: 1000x600 at
// scale 2 shows 500x300 of a 500x400 design. Other policies show the whole design, or the frame
// while no design is set.
Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER && _scaleX > 0 && _scaleY > 0)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    if (_designResolutionSize.width > 0) return _designResolutionSize;
    return _screenSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        // Half of what is cropped lies on each side: (400 - 300) / 2 gives a y origin of 50.
        return Vec2((_designResolutionSize.width - visible.width) / 2,
                    (_designResolutionSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    _viewPortRect = Rect(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                         w * _scaleX, h * _scaleY);
    viewportChanged();
}

// The rectangle is kept in design points, unscaled; GLViewImpl converts it to pixels when it hands
// it to GL.
void GLView::setScissorInPoints(float x, float y, float w, float h) {
    _scissorEnabled = true;
    _scissorRect = Rect(x, y, w, h);
}

// Undoes the drawing steps in reverse: zoom, then viewport offset, then scale. With zoom 2, origin
// (125, 0) and scale 1.5, window point (400, 300) becomes (50, 100). Points on the bars fall
// outside the design, for example with a negative x.
Vec2 GLView::windowToView(float windowX, float windowY) const {
    float zoom = _frameZoomFactor > 0 ? _frameZoomFactor : 1.0f;
    float sx = _scaleX > 0 ? _scaleX : 1.0f;
    float sy = _scaleY > 0 ? _scaleY : 1.0f;
    return Vec2((windowX / zoom - _viewPortRect.origin.x) / sx,
                (windowY / zoom - _viewPortRect.origin.y) / sy);
}

std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    if (_touch) touches.push_back(_touch);
    return touches;
}

namespace {

void dispatchTouch(Touch* touch, EventTouch::EventCode code) {
    // The event lives on the stack, so listeners must not keep a pointer to it after the dispatch.
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// Mouse events carry the cursor in GL coordinates, as the link labels'
// release path does too; EventMouse::getLocation gives it back in view
// coordinates, which mouse users turn into GL with Director::convertToGL.
void dispatchMouse(EventMouse::MouseEventType type, const Vec2& inView, int button, float sx = 0,
                   float sy = 0) {
    EventMouse event(type);
    const Vec2 at = Director::getInstance()->convertToGL(inView);
    event.setCursorPosition(at.x, at.y);
    event.setMouseButton(button);
    if (type == EventMouse::MouseEventType::MOUSE_SCROLL) event.setScrollData(sx, sy);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

void GLView::handleMouseButton(int button, bool pressed, float windowX, float windowY) {
    // The touch's listeners run scripts, which may let the director drop
    // this view: the mouse event still reads it.
    const Hold held(this);
    _cursorInView = windowToView(windowX, windowY);
    // Buttons outside 0 to 30 get an empty bit: they leave the mask alone, and the shift cannot
    // overflow an int. Their mouse event is still sent.
    int bit = (button >= 0 && button < 31) ? (1 << button) : 0;
    if (pressed)
        _mouseButtonsDown |= bit;
    else
        _mouseButtonsDown &= ~bit;

    if (button == EventMouse::BUTTON_LEFT) {
        // A second press without a release between them starts no new touch.
        if (pressed && !_leftDown) {
            _leftDown = true;
            auto* fresh = new Touch();
            // The pool takes over the creating reference; the one in _touch keeps the touch alive
            // until release or cancel.
            fresh->autorelease();
            _touch = fresh;
            // Held while it is dispatched: a listener may cancel the touch.
            const RefPtr<Touch> touch = _touch;
            touch->setTouchInfo(0, _cursorInView.x, _cursorInView.y);
            dispatchTouch(touch, EventTouch::EventCode::BEGAN);
        } else if (!pressed && _leftDown) {
            // Cleared before the dispatch, so a release handled from within a listener does not
            // end the touch twice.
            _leftDown = false;
            const RefPtr<Touch> touch = std::move(_touch);
            if (touch) {
                touch->setTouchInfo(0, _cursorInView.x, _cursorInView.y);
                dispatchTouch(touch, EventTouch::EventCode::ENDED);
            }
        }
    }
    dispatchMouse(pressed ? EventMouse::MouseEventType::MOUSE_DOWN : EventMouse::MouseEventType::MOUSE_UP,
                  _cursorInView, button);
}

void GLView::handleMouseMove(float windowX, float windowY) {
    const Hold held(this);  // as for a button
    _cursorInView = windowToView(windowX, windowY);
    // After cancelTouches the button may still be physically down, but moves no longer produce
    // touch events.
    if (_leftDown && _touch) {
        const RefPtr<Touch> touch = _touch;
        touch->setTouchInfo(0, _cursorInView.x, _cursorInView.y);
        dispatchTouch(touch, EventTouch::EventCode::MOVED);
    }
    int button = EventMouse::BUTTON_UNSET;
    // Reports the lowest pressed button among the first eight: a mask of 6 (buttons 1 and 2) gives
    // 1. With none of them down the button stays unset.
    for (int b = 0; b < 8; ++b)
        if (_mouseButtonsDown & (1 << b)) {
            button = b;
            break;
        }
    dispatchMouse(EventMouse::MouseEventType::MOUSE_MOVE, _cursorInView, button);
}

// A wheel event brings no position, so the last one seen by a button or move handler is used.
void GLView::handleMouseScroll(float dx, float dy) {
    dispatchMouse(EventMouse::MouseEventType::MOUSE_SCROLL, _cursorInView, EventMouse::BUTTON_UNSET, dx, dy);
}

void GLView::handleKey(int windowKey, bool pressed) {
    using Key = EventKeyboard::KeyCode;
    // Backspace and both Enters are told by their key codes: no other window
    // key maps to any of them.
    const Key key = keyCodeFromWindowKey(windowKey);
    EventKeyboard event(key, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // Key listeners hear both presses and releases, but text is edited on presses alone.
    // GLViewImpl passes key repeats as presses, so a held Backspace keeps deleting.
    if (!pressed) return;
    if (key == Key::KEY_BACKSPACE)
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    else if (key == Key::KEY_ENTER || key == Key::KEY_KP_ENTER)
        IMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
}

void GLView::handleChar(unsigned int codepoint) {
    // Surrogates and values past Unicode's range are no characters.
    if ((codepoint >= 0xD800 && codepoint <= 0xDFFF) || codepoint > 0x10FFFF || codepoint == 0) return;
    // Four bytes is the longest UTF-8 sequence. There is no terminating zero; the length goes
    // along with the bytes.
    char utf8[4];
    size_t length = 0;
    if (codepoint < 0x80) {
        utf8[length++] = static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        utf8[length++] = static_cast<char>(0xC0 | (codepoint >> 6));
        utf8[length++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
        utf8[length++] = static_cast<char>(0xE0 | (codepoint >> 12));
        utf8[length++] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
        utf8[length++] = static_cast<char>(0xF0 | (codepoint >> 18));
        utf8[length++] = static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        utf8[length++] = static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8, length);
}

// Without a touch this does nothing, so repeated calls are harmless. Clearing _leftDown means the
// later button release sends its mouse event but no ENDED for a touch already cancelled.
void GLView::cancelTouches() {
    if (!_touch) return;
    _leftDown = false;
    const RefPtr<Touch> touch = std::move(_touch);
    dispatchTouch(touch, EventTouch::EventCode::CANCELLED);
}

}  // namespace veng
