// Nodes that clip their children: by a stencil node, or to a rectangle. The
// stand-in clips nothing when drawing (it draws nothing); it keeps the
// stencil, the alpha threshold, the inverted flag, the region and whether
// clipping is on. The rectangle also clips touches: what it cuts away takes
// none there.
#pragma once

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"

namespace veng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    // A null stencil gives a clipping node without one.
    static ClippingNode* create(Node* stencil);

    ClippingNode() = default;

    bool init() override { return init(nullptr); }
    // Takes the stencil (retained), an alpha threshold of 1 and not inverted.
    virtual bool init(Node* stencil);

    // True when there are children to clip.
    virtual bool hasContent() const { return getChildrenCount() > 0; }
    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil) { _stencil = stencil; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

private:
    RefPtr<Node> _stencil;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
};

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    ClippingRectangleNode() = default;

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

protected:
    // The region is in the node's own space.
    bool clipsAway(const Vec2& worldPoint) const override {
        return _clippingEnabled && !isSeenPointInRect(worldPoint, _clippingRegion);
    }

private:
    Rect _clippingRegion;
    bool _clippingEnabled = true;
};

}  // namespace veng
