#include "engine/extension/ScrollView.h"

#include <algorithm>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {
namespace extension {

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create() {
    return createInitialized<ScrollView>([](ScrollView* v) { return v->init(); });
}

ScrollView* ScrollView::create(Size size, Node* container) {
    return createInitialized<ScrollView>([&](ScrollView* v) { return v->initWithViewSize(size, container); });
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(Size size, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Layer::create();
        container->setContentSize(size);
    }
    _viewSize = size;
    setContentSize(size);
    setContainer(container);
    if (!_touchListener) {
        // Registered with this view, so the dispatcher drops it when the view goes.
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    return true;
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::setContainer(Node* container) {
    if (!container || container == _container) return;
    // Handlers of the nodes leaving and entering may let go of the view.
    const RefPtr<ScrollView> hold(this);
    const RefPtr<Node> incoming(container);
    // A handler of the leaving nodes may have installed another meanwhile,
    // or put the leaving one back.
    if (!tookOffShown(this, _container, true, [this] { return _container.get(); })) return;
    // The container once it is a child: one the view refuses (a parent
    // already, the depth bound) is none, and the view keeps the one it had.
    addRecorded(this, container, [&] { addChild(container); },
                [&] {
                    _container = container;
                    container->setAnchorPoint(Vec2::ZERO);
                    container->setPosition(0, 0);
                });
    if (_container == container) moveContainer(container->getPosition());
}

void ScrollView::setViewSize(Size size) {
    _viewSize = size;
    setContentSize(size);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    noteCall("ScrollView::setContentOffset", offset.x, offset.y, animated);
    moveContainer(offset);
}

void ScrollView::moveContainer(Vec2 offset) {
    if (!_container) return;
    // The delegate's handlers may let go of the view while they hear of the move.
    const RefPtr<ScrollView> hold(this);
    const Vec2 low = minContainerOffset(), high = maxContainerOffset();
    offset.x = std::clamp(offset.x, low.x, high.x);
    offset.y = std::clamp(offset.y, low.y, high.y);
    getContainer()->setPosition(offset.x, offset.y);
    didScroll();
}

Vec2 ScrollView::getContentOffset() const { return _container ? getContainer()->getPosition() : Vec2::ZERO; }

void ScrollView::setContentOffsetInDuration(Vec2 offset, float /*duration*/) { moveContainer(offset); }

void ScrollView::setZoomScale(float scale) {
    if (!_container) return;
    const RefPtr<ScrollView> hold(this);
    getContainer()->setScale(
        std::clamp(scale, std::min(_minScale, _maxScale), std::max(_minScale, _maxScale)));
    didZoom();
    moveContainer(getContentOffset());
}

void ScrollView::setZoomScale(float scale, bool /*animated*/) { setZoomScale(scale); }

float ScrollView::getZoomScale() const { return _container ? getContainer()->getScale() : 1; }

void ScrollView::setZoomScaleInDuration(float scale, float /*duration*/) { setZoomScale(scale); }

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

Vec2 ScrollView::minContainerOffset() const {
    if (!_container) return Vec2::ZERO;
    const Size& size = getContainer()->getContentSize();
    const float scale = getContainer()->getScale();
    return Vec2(std::min(0.0f, _viewSize.width - size.width * scale),
                std::min(0.0f, _viewSize.height - size.height * scale));
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    const Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    const Rect view(origin.x, origin.y, _viewSize.width, _viewSize.height);
    const Vec2 corner = node->convertToWorldSpace(Vec2::ZERO);
    const Size& size = node->getContentSize();
    const Rect box(corner.x, corner.y, size.width * node->getScale(), size.height * node->getScale());
    return view.intersectsRect(box);
}

void ScrollView::pause(Ref* sender) {
    noteCall("ScrollView::pause", sender);
    if (_container) getContainer()->pause();
}

void ScrollView::resume(Ref* sender) {
    noteCall("ScrollView::resume", sender);
    if (_container) getContainer()->resume();
}

void ScrollView::updateTweenAction(float value, const std::string& key) {
    noteCall("ScrollView::updateTweenAction", value, key);
    if (key == "zoomScale") setZoomScale(value);
}

bool ScrollView::hasVisibleParents() const {
    for (Node* parent = getParent(); parent; parent = parent->getParent())
        if (!parent->isVisible()) return false;
    return true;
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate) {
    _delegateKeeper = dynamic_cast<Ref*>(delegate);
    _delegate = delegate;
}

void ScrollView::didScroll() {
    if (_delegate) _delegate->onScroll(this);
}

void ScrollView::didZoom() {
    if (_delegate) _delegate->onZoom(this);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touch || !_touchEnabled || _dragging || !isVisible() || !hasVisibleParents()) return false;
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, _viewSize.width, _viewSize.height).containsPoint(local)) return false;
    _touchPoint = touch->getLocation();
    _dragging = true;
    _touchMoved = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!touch || !_dragging) return;
    Vec2 delta = touch->getLocation() - _touchPoint;
    _touchPoint = touch->getLocation();
    if (delta.x == 0 && delta.y == 0) return;
    _touchMoved = true;
    if (_direction == Direction::NONE) return;
    if (_direction == Direction::HORIZONTAL) delta.y = 0;
    if (_direction == Direction::VERTICAL) delta.x = 0;
    moveContainer(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch* /*touch*/, Event* /*event*/) { _dragging = false; }

void ScrollView::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) { _dragging = false; }

}  // namespace extension
}  // namespace veng
