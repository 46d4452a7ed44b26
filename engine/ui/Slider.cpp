/*
 * Turns touches along a bar into an integer percentage and reports presses, changes, releases and
 * cancels to one listener. The press and move hooks run the base widget's work first, then hand
 * the touch point to setPercentFromTouch, where the percent is worked out. Images pass through
 * loadTexture into one array indexed by Texture, and the bar's image alone gives the size an
 * adapting slider takes.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

Slider::Slider() { _ignoreSize = true; }

Slider* Slider::create() {
    auto* slider = new (std::nothrow) Slider();
    if (slider && slider->init()) {
        slider->autorelease();
        return slider;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a slider whose
    // init failed and which no pool owns yet.
    delete slider;
    return nullptr;
}

Slider* Slider::create(const std::string& barTextureName, const std::string& normalBallTextureName,
                       TextureResType resType) {
    noteCall("Slider::create", barTextureName, normalBallTextureName, resType);
    Slider* slider = create();
    if (slider) {
        slider->loadBarTexture(barTextureName, resType);
        slider->loadSlidBallTextureNormal(normalBallTextureName, resType);
    }
    return slider;
}

Ref* Slider::createInstance() { return create(); }

std::string Slider::getDescription() const { return "Slider"; }

bool Slider::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

// The public loaders pass their own name as function, so a load is recorded under the loader the
// caller used.
void Slider::loadTexture(Texture texture, const char* function, const std::string& name,
                         TextureResType texType) {
    noteCall(function, name, texType);
    _images[texture].load(name, texType);
    // getVirtualRendererSize reads the bar's image alone, so a new ball or progress image calls
    // for no new measuring.
    if (texture == BAR) rendererSizeChanged();
}

void Slider::loadBarTexture(const std::string& fileName, TextureResType resType) {
    loadTexture(BAR, "Slider::loadBarTexture", fileName, resType);
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType resType) {
    loadTexture(PROGRESS_BAR, "Slider::loadProgressBarTexture", fileName, resType);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType texType) {
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType resType) {
    loadTexture(BALL_NORMAL, "Slider::loadSlidBallTextureNormal", normal, resType);
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType resType) {
    loadTexture(BALL_PRESSED, "Slider::loadSlidBallTexturePressed", pressed, resType);
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType resType) {
    loadTexture(BALL_DISABLED, "Slider::loadSlidBallTextureDisabled", disabled, resType);
}

void Slider::setCapInsets(const Rect& capInsets) { _capInsetsBar = _capInsetsProgressBar = capInsets; }

void Slider::pushDownEvent() {
    Widget::pushDownEvent();
    report(_eventCallback, EventType::ON_SLIDEBALL_DOWN);
    // The press itself sets the percent, so a tap that never moves still takes effect.
    setPercentFromTouch(_touchBeganPosition);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    Widget::onTouchEnded(touch, event);
    report(_eventCallback, EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    Widget::onTouchCancelled(touch, event);
    report(_eventCallback, EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::moveEvent() {
    Widget::moveEvent();
    setPercentFromTouch(_touchMovePosition);
}

// Maps a world point to 0..100 by its share of the slider's width, clamped before rounding. On a
// slider 200 wide, x = 75 gives 0.375, then 37.5, which lround takes to 38; x = -20 gives 0 and x
// = 260 gives 100. The report goes out even when the percent comes out the same.
void Slider::setPercentFromTouch(const Vec2& worldPoint) {
    const float width = _contentSize.width;
    // Keeps the division below from a zero width; the negated test stops a NaN width too. The
    // percent then stays and nothing is reported.
    if (!(width > 0)) return;
    const float along = std::min(std::max(convertToNodeSpace(worldPoint).x / width, 0.0f), 1.0f);
    _percent = static_cast<int>(std::lround(along * 100.0f));
    report(_eventCallback, EventType::ON_PERCENTAGE_CHANGED);
}

Widget* Slider::createCloneInstance() { return Slider::create(); }

void Slider::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* slider = dynamic_cast<const Slider*>(&model);
    if (!slider) return;
    // Assigned directly rather than through loadTexture, so cloning records no loads. The bar's
    // image must be in place before rendererSizeChanged below.
    for (int i = 0; i < 5; ++i) _images[i] = slider->_images[i];
    rendererSizeChanged();
    _percent = slider->_percent;
    _zoomScale = slider->_zoomScale;
    _capInsetsBar = slider->_capInsetsBar;
    _capInsetsProgressBar = slider->_capInsetsProgressBar;
}

}  // namespace ui
}  // namespace veng
