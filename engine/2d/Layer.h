// Layers: the plain layer (a full-window node), the single-colour layer, the
// two-colour gradient layer and the multiplexer showing one of its layers.
#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Vector.h"
#include "engine/base/RefPtr.h"

#include <deque>
#include <vector>

namespace veng {

class Event;
class Touch;

// What a layer reports to the script engine for its touches and keys
// (SCRIPT_EVENT_TOUCH, SCRIPT_EVENT_TOUCHES, SCRIPT_EVENT_KEYPAD), with the
// touch action codes.
enum TouchEventAction : int {
    TOUCH_ACTION_BEGAN = 0,
    TOUCH_ACTION_MOVED = 1,
    TOUCH_ACTION_ENDED = 2,
    TOUCH_ACTION_CANCELLED = 3,
};

struct TouchEventData {
    int action;
    Node* node;
    Touch* touch;
    Event* event;  // not used
};

struct MultiTouchEventData {
    int action;
    Node* node;
    const std::vector<Touch*>* touches;
    Event* event;  // not used
};

struct KeyEventData {
    int keyCode;
    Node* node;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override;

    Layer();
};

// A rectangle of one colour and opacity with a size of its own. The colour
// is the node colour and the alpha its opacity.
class LayerColor : public Layer {
public:
    // The default layer is a transparent black one the size of the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    // The window's size when none is given.
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Colour and opacity together, as initWithColor set them.
    Color4B getColor4B() const { return Color4B(getColor(), getOpacity()); }

    LayerColor();

private:
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

// A colour layer running from a start colour and opacity to an end colour
// and opacity along a direction vector. The stand-in draws nothing: it keeps
// the values.
class LayerGradient : public LayerColor {
public:
    // Black to black, both opaque, downwards.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    using LayerColor::initWithColor;
    bool init() override;
    // Downwards when no vector is given.
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    std::string getDescription() const override;

    void setStartColor(const Color3B& color) { _startColor = color; }
    const Color3B& getStartColor() const { return _startColor; }
    void setEndColor(const Color3B& color) { _endColor = color; }
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(unsigned char opacity) { _startOpacity = opacity; }
    unsigned char getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(unsigned char opacity) { _endOpacity = opacity; }
    unsigned char getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector) { _vector = vector; }
    const Vec2& getVector() const { return _vector; }
    void setCompressedInterpolation(bool compressed) { _compressedInterpolation = compressed; }
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

    LayerGradient();

private:
    Color3B _startColor = Color3B::BLACK;
    Color3B _endColor = Color3B::BLACK;
    unsigned char _startOpacity = 255;
    unsigned char _endOpacity = 255;
    Vec2 _vector = Vec2(0, -1);
    bool _compressedInterpolation = true;
};

// Holds layers and shows one of them, the enabled one, as its child.
class LayerMultiplex : public Layer {
public:
    static LayerMultiplex* create();
    static LayerMultiplex* createWithArray(const Vector<Layer*>& layers);

    // Holds the given layers (null ones left out) and shows the first.
    virtual bool initWithArray(const Vector<Layer*>& layers);
    void addLayer(Layer* layer);
    // An index the multiplexer does not hold changes nothing. A handler of
    // the shown layer leaving that switches again, or puts the layer back,
    // overtakes the call: what it shows stays shown, alone.
    void switchTo(int index);
    // As switchTo, and the layer shown so far is let go, unless it is shown
    // again once the handlers have run.
    void switchToAndReleaseMe(int index);
    std::string getDescription() const override;

    int getLayerCount() const { return static_cast<int>(_layers.size()); }
    // Null outside the held layers and for a layer let go.
    Layer* getLayer(int index) const;
    // -1 while no layer is shown.
    int getEnabledLayer() const { return _enabledLayer; }

    LayerMultiplex() = default;

private:
    void show(int index);

    // A layer let go leaves a hole, so the indexes of the others stay.
    std::deque<RefPtr<Layer>> _layers;
    int _enabledLayer = -1;
};

}  // namespace veng
