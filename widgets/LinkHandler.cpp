/*
 * Does the work the hyperlink widgets have in common: raising clicks, switching the cursor,
 * choosing fonts and registering pointer listeners. LinkListeners keeps the dispatcher it
 * registered with, so remove undoes install on that same object. An owner whose callbacks point
 * back to it must call remove before it dies.
 */
#include "widgets/LinkHandler.h"

#include "engine/2d/Label.h"
#include "engine/director/Director.h"
#include "engine/base/ScriptSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"

#include <utility>

namespace {

// Truncation toward zero; sizes beyond the int range (or NaN) give 0, which
// the engine treats as an unusable font.
int truncateFontSize(float size) {
    // NaN fails both comparisons, so the negated test catches it as well; casting such a value to
    // int would be undefined.
    if (!(size > -2147483648.0f && size < 2147483648.0f)) return 0;
    return static_cast<int>(size);
}

}  // namespace

void raiseLinkClick(const LinkClickCallback& callback, const std::string& bindingData) {
    if (!callback) return;
    const LinkClickCallback running = callback;
    running(std::string(bindingData));
}

void setLinkCursor(int kind) {
    // The cast gives null when there is no view or it is of another class, and the cursor is then
    // left alone.
    auto* view = dynamic_cast<veng::GLViewImpl*>(veng::Director::getInstance()->getOpenGLView());
    if (view) view->setStanderCursor(kind);
}

bool setLinkLabelFont(veng::Label* label, const std::string& font, float fontSize) {
    // Only the TTF path truncates: 17.9 becomes 17 there but stays 17.9 for a system font, a path
    // that reports success for any name.
    if (veng::FileUtils::getInstance()->isFileExist(font)) {
        veng::TTFConfig config;
        config.fontFilePath = font;
        config.fontSize = truncateFontSize(fontSize);
        config.glyphs = veng::GlyphCollection::DYNAMIC;
        config.customGlyphs = nullptr;
        config.distanceFieldEnabled = false;
        config.outlineSize = 0;
        return label->setTTFConfig(config);
    }
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    return true;
}

void LinkListeners::install(veng::Node* owner, std::function<bool(veng::Touch*, veng::Event*)> touchBegan,
                            std::function<void(veng::Touch*, veng::Event*)> touchEnded,
                            std::function<void(veng::EventMouse*)> mouseMove) {
    remove();
    _dispatcher = veng::Director::getInstance()->getEventDispatcher();

    _touchListener = veng::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = std::move(touchBegan);
    _touchListener->onTouchEnded = std::move(touchEnded);
    _dispatcher->addEventListenerWithFixedPriority(_touchListener, -1);

    _mouseListener = veng::EventListenerMouse::create();
    _mouseListener->onMouseMove = std::move(mouseMove);
    _dispatcher->addEventListenerWithSceneGraphPriority(_mouseListener, owner);
}

// The dispatcher is let go last because both removals need it. A repeated call finds it null and
// changes nothing.
void LinkListeners::remove() {
    if (_dispatcher) {
        if (_touchListener) _dispatcher->removeEventListener(_touchListener);
        if (_mouseListener) _dispatcher->removeEventListener(_mouseListener);
    }
    _touchListener = nullptr;
    _mouseListener = nullptr;
    _dispatcher = nullptr;
}
