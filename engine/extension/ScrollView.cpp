#include "engine/extension/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"
#include "engine/base/TouchListening.h"

namespace veng {
namespace extension {

namespace {
const char* const kScrollViewFlickKey = "__veng_scroll_view_flick";
// Each frame of a flick keeps this share of the distance moved the frame before.
constexpr float kScrollViewFlickSlowing = 0.95f;
// A flick moving this little a frame, or less, on both axes has stopped.
constexpr float kScrollViewFlickStop = 1.0f;
// How far past an end a bounceable view lets a flick go, as a share of the
// view's size, and how long the container takes to come back.
constexpr float kScrollViewBounceShare = 0.2f;
constexpr float kScrollViewBounceTime = 0.15f;
}  // namespace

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
    if (!_touchListener)
        _touchListener = listenToTouches(this, &ScrollView::onTouchBegan, &ScrollView::onTouchMoved,
                                         &ScrollView::onTouchEnded, &ScrollView::onTouchCancelled);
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

void ScrollView::moveContainer(Vec2 offset) { placeContainer(withinLimits(offset)); }

void ScrollView::placeContainer(Vec2 offset) {
    if (!_container) return;
    // The delegate's handlers may let go of the view while they hear of the move.
    const RefPtr<ScrollView> hold(this);
    getContainer()->setPosition(offset.x, offset.y);
    didScroll();
}

Vec2 ScrollView::withinLimits(Vec2 offset) const {
    const Vec2 low = minContainerOffset(), high = maxContainerOffset();
    return Vec2(std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y));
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

bool ScrollView::clipsAway(const Vec2& worldPoint) const {
    return _clippingToBounds && !isSeenPointInRect(worldPoint, Rect(0, 0, _viewSize.width, _viewSize.height));
}

bool ScrollView::hasVisibleParents() const { return !getParent() || getParent()->isVisibleWithAncestors(); }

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
    if (!touch || !_touchEnabled || _dragging || !isVisibleWithAncestors()) return false;
    if (!isSeenPointInRect(touch->getLocation(), Rect(0, 0, _viewSize.width, _viewSize.height))) return false;
    _touchPoint = touch->getLocation();
    _dragging = true;
    _touchMoved = false;
    _scrollDistance = Vec2::ZERO;
    stopFlick();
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
    _scrollDistance = delta;
    moveContainer(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    if (!_dragging) return;
    _dragging = false;
    // Only a move gives a distance (the touch's beginning cleared it).
    if (!(_scrollDistance == Vec2::ZERO)) {
        // A return begun during the drag (the view came on the stage as the
        // touch began, under a child's handler) gives way to the flick.
        _returning = false;
        scheduleFlick();
    } else {
        startReturn(getContentOffset());
    }
}

void ScrollView::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    if (!_dragging) return;
    _dragging = false;
    startReturn(getContentOffset());
}

void ScrollView::startStageWork() {
    Layer::startStageWork();
    startReturn(getContentOffset());
}

void ScrollView::stopStageWork() {
    Layer::stopStageWork();
    // The touch's end will not reach a view off the stage.
    _dragging = false;
    stopFlick();
}

void ScrollView::scheduleFlick() {
    getScheduler()->scheduleUpdate([this](float dt) { flickStep(dt); }, this, 0, !isRunning(),
                                   kScrollViewFlickKey);
}

bool ScrollView::startReturn(Vec2 from) {
    if (withinLimits(from) == from) return false;
    _returning = true;
    _returnElapsed = 0;
    _returnFrom = from;
    scheduleFlick();
    return true;
}

void ScrollView::stopFlick() {
    _returning = false;
    unschedule(kScrollViewFlickKey);
}

void ScrollView::flickStep(float dt) {
    // The delegate's handlers may let go of the view while they hear of a move.
    const RefPtr<ScrollView> hold(this);
    if (!_container)
        stopFlick();
    else if (_returning)
        returnStep(dt);
    else
        coastStep();
}

void ScrollView::coastStep() {
    Vec2 low = minContainerOffset(), high = maxContainerOffset();
    if (_bounceable) {
        const Vec2 past(_viewSize.width * kScrollViewBounceShare, _viewSize.height * kScrollViewBounceShare);
        low = low - past;
        high = high + past;
    }
    Vec2 offset = getContentOffset() + _scrollDistance;
    // An end is met along the way the container goes.
    bool met = false;
    auto stopAtEnd = [&met](float& at, float speed, float lowest, float highest) {
        if (speed > 0 && at >= highest) {
            at = highest;
            met = true;
        } else if (speed < 0 && at <= lowest) {
            at = lowest;
            met = true;
        }
    };
    stopAtEnd(offset.x, _scrollDistance.x, low.x, high.x);
    stopAtEnd(offset.y, _scrollDistance.y, low.y, high.y);
    _scrollDistance = _scrollDistance * kScrollViewFlickSlowing;
    const bool slow = std::abs(_scrollDistance.x) <= kScrollViewFlickStop &&
                      std::abs(_scrollDistance.y) <= kScrollViewFlickStop;
    // Decided before the handlers hear of the move: what they start or stop
    // stands.
    if ((met || slow) && !startReturn(offset)) stopFlick();
    placeContainer(offset);
}

void ScrollView::returnStep(float dt) {
    _returnElapsed += std::max(dt, 0.0f);
    const Vec2 to = withinLimits(_returnFrom);
    if (_returnElapsed >= kScrollViewBounceTime) {
        stopFlick();
        moveContainer(to);
        return;
    }
    placeContainer(_returnFrom + (to - _returnFrom) * (_returnElapsed / kScrollViewBounceTime));
}

}  // namespace extension
}  // namespace veng
