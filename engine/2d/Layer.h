// Layers: the plain layer (a full-window node) and the single-colour layer.
#pragma once

#include "engine/2d/Node.h"

namespace veng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    std::string getDescription() const override;

protected:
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
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Colour and opacity together, as initWithColor set them.
    Color4B getColor4B() const { return Color4B(getColor(), getOpacity()); }

protected:
    LayerColor();

private:
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace veng
