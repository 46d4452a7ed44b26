// Keeps its target placed so that a followed node stays in the middle of the
// window, optionally inside a boundary rectangle.
#pragma once

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/math/Geometry.h"

namespace veng {

class Follow : public Action {
public:
    Follow() = default;

    // A zero rectangle means no boundary.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    // Retains the followed node; false (nothing changed) for a null node.
    virtual bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }
    Node* getFollowedNode() const { return _followedNode; }

    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    Follow* clone() const override;
    Follow* reverse() const override;

protected:
    RefPtr<Node> _followedNode;
    Rect _worldRect;
    bool _boundarySet = false;
    // Where the target may be placed when a boundary is set.
    float _leftBoundary = 0, _rightBoundary = 0, _topBoundary = 0, _bottomBoundary = 0;
};

}  // namespace veng
