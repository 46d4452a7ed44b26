/*
 * Builds layers and, for LayerMultiplex, swaps which one is shown. The colour layers funnel their
 * init overloads down to LayerColor's three-argument initWithColor, which runs Layer::init and
 * then sets colour, opacity and size. The multiplexer keeps its layers in indexed slots and passes
 * changes of the shown one through show, which takes the old layer off, records the new index and
 * adds the new layer as a child. Handlers may run during that swap, so the code rereads its state
 * afterwards.
 */
#include "engine/2d/Layer.h"

#include "engine/base/Creation.h"
#include "engine/director/Director.h"

namespace veng {

// Set in the constructor, not in init, so derived layers start with these values whichever init
// function they run.
Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Layer* Layer::create() {
    return createInitialized<Layer>([&](Layer* layer) { return layer->init(); });
}

bool Layer::init() {
    // The size is read once, here; nothing in Layer follows a later change of the window.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return "<Layer | Tag = " + std::to_string(_tag) + ">"; }

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() {
    return createInitialized<LayerColor>([&](LayerColor* layer) { return layer->init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createInitialized<LayerColor>([&](LayerColor* layer) { return layer->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createInitialized<LayerColor>(
        [&](LayerColor* layer) { return layer->initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size& win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call matters: on a LayerColor, a virtual init() would reach LayerColor::init,
    // which calls initWithColor again without end. It also comes first, since it sets the window's
    // size, which the requested one then replaces.
    if (!Layer::init()) return false;
    setColor(Color3B(color));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

std::string LayerColor::getDescription() const { return "<LayerColor | Tag = " + std::to_string(_tag) + ">"; }

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

LayerGradient::LayerGradient() = default;

LayerGradient* LayerGradient::create() {
    return createInitialized<LayerGradient>([&](LayerGradient* layer) { return layer->init(); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return createInitialized<LayerGradient>(
        [&](LayerGradient* layer) { return layer->initWithColor(start, end); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return createInitialized<LayerGradient>(
        [&](LayerGradient* layer) { return layer->initWithColor(start, end, vector); });
}

bool LayerGradient::init() { return initWithColor(Color4B::BLACK, Color4B::BLACK); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // A start colour of (255, 0, 0, 128) gives a _startOpacity of 128, while the node's own
    // opacity becomes 255.
    _startColor = Color3B(start);
    _endColor = Color3B(end);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _vector = vector;
    // The layer's own colour is the start colour, fully opaque: the two
    // opacities shade it.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    return "<LayerGradient | Tag = " + std::to_string(_tag) + ">";
}

LayerMultiplex* LayerMultiplex::create() {
    return createInitialized<LayerMultiplex>([&](LayerMultiplex* layer) { return layer->init(); });
}

LayerMultiplex* LayerMultiplex::createWithArray(const Vector<Layer*>& layers) {
    return createInitialized<LayerMultiplex>([&](LayerMultiplex* m) { return m->initWithArray(layers); });
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers) {
    if (!Layer::init()) return false;
    for (Layer* layer : layers) addLayer(layer);
    // Null entries were skipped, so index 0 is the first real layer: from {null, A, B}, A gets 0
    // and B gets 1. With none, -1 shows nothing.
    show(_layers.empty() ? -1 : 0);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer) {
    if (!layer) return;
    _layers.emplace_back();
    _layers.back() = layer;
}

Layer* LayerMultiplex::getLayer(int index) const {
    // The index -1, held while nothing is shown, also ends here as null, which show relies on.
    if (index < 0 || index >= getLayerCount()) return nullptr;
    return _layers[static_cast<size_t>(index)];
}

void LayerMultiplex::switchTo(int index) {
    if (!getLayer(index)) return;
    show(index);
}

void LayerMultiplex::switchToAndReleaseMe(int index) {
    if (!getLayer(index)) return;
    const RefPtr<LayerMultiplex> hold(this);  // the layers' handlers may let go of it
    // Taken before show, which overwrites _enabledLayer. With layer 0 of three shown, switching to
    // 2 empties slot 0, and the count stays 3.
    const int released = _enabledLayer;
    show(index);
    // Its handlers may have shown it again meanwhile (switched back, or put
    // it back): a layer still shown is not let go.
    Layer* const layer = getLayer(released);
    if (layer && released != _enabledLayer && !isListedUnder(layer, this))
        _layers[static_cast<size_t>(released)] = nullptr;
}

void LayerMultiplex::show(int index) {
    const RefPtr<LayerMultiplex> hold(this);  // the layers' handlers may let go of it
    // A handler of the shown layer leaving that switched again, or put it
    // back, has decided what is shown.
    if (!tookOffShown(this, getLayer(_enabledLayer), true, [this] { return getLayer(_enabledLayer); }))
        return;
    // Written before addChild, so code that runs while the new layer is added already sees the new
    // index. For -1, getLayer gives null and no child is added.
    _enabledLayer = index;
    if (Layer* next = getLayer(index)) addChild(next);
}

std::string LayerMultiplex::getDescription() const {
    return "<LayerMultiplex | Tag = " + std::to_string(_tag) + ">";
}

}  // namespace veng
