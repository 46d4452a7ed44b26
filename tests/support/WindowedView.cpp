/*
 * Opens a window view in checked steps, recording the first obstacle in _missing, and holds one
 * reference until destruction.
 */
#include "tests/support/WindowedView.h"

#include <cstdlib>

#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"

namespace test_support {

WindowedView::~WindowedView() {
    if (_view) _view->release();
}

bool WindowedView::open(const char* title, float width, float height) {
    ::unsetenv("VELTRINE_HEADLESS");
    if (!std::getenv("DISPLAY") || !veng::GLViewImpl::windowingAvailable()) {
        _missing = "no display";
        return false;
    }
    _view = veng::GLViewImpl::createWithRect(title, veng::Rect(0, 0, width, height), 1.0f);
    // Retained before the context check, so a view that has no context is still released by the
    // destructor.
    if (_view) _view->retain();
    if (!_view || !veng::GLProgram::contextCurrent()) {
        _missing = "no GL context";
        return false;
    }
    return true;
}

}  // namespace test_support
