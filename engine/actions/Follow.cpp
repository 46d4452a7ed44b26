/*
 * Moves its target against the followed node, so that the node stays at mid window. initWithTarget
 * turns the world rectangle into the range the target's position may take, and step clamps to that
 * range while a boundary is set. There is no duration: the action is done once the followed node
 * is missing or no longer running.
 */
#include "engine/actions/Follow.h"

#include <algorithm>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"

namespace veng {

namespace {
Vec2 halfWindow() {
    const Size& win = Director::getInstance()->getWinSize();
    return Vec2(win.width / 2, win.height / 2);
}
}  // namespace

// For a null node the init changes nothing, and the action returned is done from the start.
Follow* Follow::create(Node* followedNode, const Rect& rect) {
    auto* follow = new Follow();
    follow->initWithTarget(followedNode, rect);
    follow->autorelease();
    return follow;
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect) {
    if (!followedNode) return false;
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);

    const Size& win = Director::getInstance()->getWinSize();
    // With a window 800 wide and a rectangle from 0 to 2000, x may run from -1200 to 0.
    _leftBoundary = -((rect.origin.x + rect.size.width) - win.width);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - win.height);
    // A boundary smaller than the window pins that axis at its centre.
    if (_rightBoundary < _leftBoundary) _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2;
    if (_topBoundary < _bottomBoundary) _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2;
    return true;
}

void Follow::step(float /*dt*/) {
    if (!_target || !_followedNode) return;
    const Vec2 half = halfWindow();
    const Vec2& followed = _followedNode->getPosition();
    Vec2 position(half.x - followed.x, half.y - followed.y);
    if (_boundarySet) {
        // std::clamp needs a lower bound no greater than the upper one; the pinning in
        // initWithTarget keeps them so.
        position.x = std::clamp(position.x, _leftBoundary, _rightBoundary);
        position.y = std::clamp(position.y, _bottomBoundary, _topBoundary);
    }
    _target->setPosition(position);
}

bool Follow::isDone() const { return !_followedNode || !_followedNode->isRunning(); }

void Follow::stop() {
    _target = nullptr;
    Action::stop();
}

Follow* Follow::clone() const {
    auto* follow = new Follow();
    if (_followedNode) follow->initWithTarget(_followedNode, _worldRect);
    // The init derives the flag from the rectangle, so a value given through setBoundarySet must
    // be copied after it.
    follow->_boundarySet = _boundarySet;
    follow->autorelease();
    return follow;
}

Follow* Follow::reverse() const { return clone(); }

}  // namespace veng
