#include "engine/2d/Layer.h"

#include <new>

#include "engine/base/Director.h"

namespace veng {

Layer::Layer()
{
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Layer* Layer::create()
{
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return "<Layer | Tag = " + std::to_string(_tag) + ">";
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init()
{
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init())
        return false;
    setColor(Color3B(color));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

std::string LayerColor::getDescription() const
{
    return "<LayerColor | Tag = " + std::to_string(_tag) + ">";
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

LayerGradient::LayerGradient() = default;

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init()
{
    return initWithColor(Color4B::BLACK, Color4B::BLACK);
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    _startColor = Color3B(start);
    _endColor = Color3B(end);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _vector = vector;
    // The layer's own colour is the start colour, fully opaque: the two
    // opacities shade it.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const
{
    return "<LayerGradient | Tag = " + std::to_string(_tag) + ">";
}

LayerMultiplex* LayerMultiplex::create()
{
    auto* layer = new (std::nothrow) LayerMultiplex();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerMultiplex::initWithArray(const Vector<Layer*>& layers)
{
    if (!Layer::init())
        return false;
    for (Layer* layer : layers)
        addLayer(layer);
    show(_layers.empty() ? -1 : 0);
    return true;
}

void LayerMultiplex::addLayer(Layer* layer)
{
    if (!layer)
        return;
    _layers.emplace_back();
    _layers.back() = layer;
}

Layer* LayerMultiplex::getLayer(int index) const
{
    if (index < 0 || index >= getLayerCount())
        return nullptr;
    return _layers[static_cast<size_t>(index)];
}

void LayerMultiplex::switchTo(int index)
{
    if (!getLayer(index))
        return;
    show(index);
}

void LayerMultiplex::switchToAndReleaseMe(int index)
{
    if (!getLayer(index))
        return;
    const int released = _enabledLayer;
    show(index);
    if (released >= 0 && released != index)
        _layers[static_cast<size_t>(released)] = nullptr;
}

void LayerMultiplex::show(int index)
{
    if (Layer* shown = getLayer(_enabledLayer))
        removeChild(shown, true);
    _enabledLayer = index;
    if (Layer* next = getLayer(index))
        addChild(next);
}

std::string LayerMultiplex::getDescription() const
{
    return "<LayerMultiplex | Tag = " + std::to_string(_tag) + ">";
}

}  // namespace veng
