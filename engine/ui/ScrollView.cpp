#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"

namespace veng {
namespace ui {

namespace {

const char* const kMotionKey = "ScrollView::motion";
// A drag past an end (bounce on) moves the container at this share of the
// finger's pace.
constexpr float kPastEndPace = 0.5f;
// How long the container takes to come back into its range.
constexpr float kBounceBackTime = 0.3f;
// The speed a let-go drag carries on at is its moves' over their time: the
// last few, and only if they took less than the span (a slow drag, or a
// finger that rested, carries nothing on).
constexpr size_t kMovesForSpeed = 5;
constexpr float kSpeedSpan = 0.5f;
// The carried move slows down steadily, in points per second per second.
constexpr float kInertiaDeceleration = 2000;

}  // namespace

// The inner container tells its view of each child that leaves it.
class ScrollViewContainer : public Layout {
public:
    static ScrollViewContainer* create(ScrollView* view) {
        auto* container = new (std::nothrow) ScrollViewContainer();
        if (!container || !container->init()) {
            delete container;
            return nullptr;
        }
        container->_view = view;
        container->autorelease();
        return container;
    }
    // The view goes first when a script keeps the container.
    void forgetView() { _view = nullptr; }

    void childPlacementChanged(Widget* child) override {
        Layout::childPlacementChanged(child);
        if (_view) _view->containerChildChanged(child);
    }

protected:
    void childLeft(Node* child) override {
        Layout::childLeft(child);
        if (_view) _view->containerChildLeft(child);
    }

private:
    ScrollView* _view = nullptr;  // not retained: the view clears it as it goes
};

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    if (auto* container = dynamic_cast<ScrollViewContainer*>(_innerContainer.get())) container->forgetView();
}

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedState(const Widget& model) {
    Layout::copyClonedState(model);
    if (auto* view = dynamic_cast<const ScrollView*>(&model)) {
        setDirection(view->_direction);
        setInertiaScrollEnabled(view->_inertiaScrollEnabled);
        setBounceEnabled(view->_bounceEnabled);
        if (view->_innerContainer) setInnerContainerSize(view->getInnerContainerSize());
    }
}

ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ScrollView::createInstance() { return create(); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    if (!_innerContainer) {
        _innerContainer.reset(ScrollViewContainer::create(this));
        if (!_innerContainer) return false;
        _innerContainer->setContentSize(_contentSize);
        // The base's name form: the other forms reach this view's own
        // addChild, which forwards to the container.
        Node::addChild(_innerContainer.get(), 1, _innerContainer->getName());
    }
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    if (_innerContainer) setInnerContainerSize(_innerContainer->getContentSize());
}

float ScrollView::minContainerY() const {
    return _contentSize.height - _innerContainer->getContentSize().height;
}

float ScrollView::minContainerX() const {
    return _contentSize.width - _innerContainer->getContentSize().width;
}

Vec2 ScrollView::clampToRange(const Vec2& position) const {
    return Vec2(std::min(0.0f, std::max(minContainerX(), position.x)),
                std::min(0.0f, std::max(minContainerY(), position.y)));
}

void ScrollView::setInnerContainerSize(const Size& size) {
    if (!_innerContainer) return;
    const Size fitted(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    // Keep the top edge where it was, as text grows downward from it.
    const float oldTop = _innerContainer->getPositionY() + _innerContainer->getContentSize().height;
    _innerContainer->setContentSize(fitted);
    Vec2 position(_innerContainer->getPositionX(), oldTop - fitted.height);
    moveContainer(clampToRange(position));
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

void ScrollView::moveContainer(const Vec2& position) {
    if (_innerContainer) _innerContainer->setPosition(position);
}

void ScrollView::scrollContainer(const Vec2& position) {
    if (!_innerContainer) return;
    const Vec2 before = _innerContainer->getPosition();
    moveContainer(position);
    const Vec2 after = _innerContainer->getPosition();
    if (after == before) return;
    // A handler that moves the container again has that move reported with
    // its own edges: this move's edges no longer hold, and are not told.
    const auto stillAt = [this, after] { return _innerContainer && _innerContainer->getPosition() == after; };
    report(_scrollViewEventCallback, EventType::SCROLLING);
    // The top shows at the lowest container y, the bottom at 0; the left at
    // x 0, the right at the lowest x. An end is reached from within the
    // range, at it or (bounce on) past it.
    const float minY = minContainerY(), minX = minContainerX();
    if (stillAt() && before.y > minY && after.y <= minY)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_TOP);
    if (stillAt() && before.y < 0.0f && after.y >= 0.0f)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_BOTTOM);
    if (stillAt() && before.x < 0.0f && after.x >= 0.0f)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_LEFT);
    if (stillAt() && before.x > minX && after.x <= minX)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_RIGHT);
}

Vec2 ScrollView::percentPosition(const Vec2& percent) const {
    // A NaN component keeps the container where it is on that axis.
    const Vec2& current = _innerContainer->getPosition();
    return Vec2(std::isnan(percent.x) ? current.x : minContainerX() * percent.x / 100.0f,
                std::isnan(percent.y) ? current.y : minContainerY() * (1.0f - percent.y / 100.0f));
}

void ScrollView::startAutoScroll(const Vec2& destination, float time, bool attenuated, bool carried) {
    if (!_innerContainer) return;
    const Vec2 target = carried ? destination : clampToRange(destination);
    _autoScrollDestination = target;
    _autoScrollCarried = carried;
    if (!(time > 0.0f)) {
        _autoScrolling = false;
        scrollContainer(target);
        return;
    }
    _autoScrolling = true;
    _autoScrollAttenuated = attenuated;
    _autoScrollDuration = time;
    _autoScrollElapsed = 0.0f;
    _autoScrollStart = _innerContainer->getPosition();
    keepStepping();
}

void ScrollView::keepStepping() {
    // An update of its own, stepped from the next frame on; off the stage,
    // entering starts it.
    if (isRunning() && _scheduler)
        _scheduler->scheduleUpdate([this](float delta) { update(delta); }, this, 0, false, kMotionKey);
}

void ScrollView::startStageWork() {
    if (_autoScrolling) keepStepping();
}

void ScrollView::stopStageWork() {
    // Off the stage the view hears no more of its touch.
    _pressed = false;
    _childTouch.forget();
    unschedule(kMotionKey);
}

void ScrollView::update(float delta) {
    if (_pressed) _sinceLastMove += std::max(delta, 0.0f);
    if (_autoScrolling && _innerContainer) stepAutoScroll(delta);
    // Idle, the view adds nothing to the frames.
    if (!_pressed && !_autoScrolling) unschedule(kMotionKey);
}

void ScrollView::stepAutoScroll(float delta) {
    _autoScrollElapsed += std::max(delta, 0.0f);
    float t = std::min(_autoScrollElapsed / _autoScrollDuration, 1.0f);
    if (_autoScrollAttenuated) t = 1.0f - (1.0f - t) * (1.0f - t);  // eases out
    bool done = _autoScrollElapsed >= _autoScrollDuration;
    Vec2 position =
        done ? _autoScrollDestination : _autoScrollStart + (_autoScrollDestination - _autoScrollStart) * t;
    const bool carried = _autoScrollCarried;
    if (carried && clampToRange(position) != position) {
        // A carried move stops at the end it reaches: there, or just past
        // it to come back.
        done = true;
        if (!_bounceEnabled) position = clampToRange(position);
    }
    if (done) _autoScrolling = false;
    scrollContainer(position);
    // Unless a handler of the move started another, or took hold.
    if (done && carried && !_autoScrolling && !_pressed) startBounceBack();
}

// ---- the drag ----

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (claimed) follow(_childTouch.ownStep(TouchEventType::BEGAN, touch), touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    follow(_childTouch.ownStep(TouchEventType::MOVED, touch), touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    follow(_childTouch.ownStep(TouchEventType::ENDED, touch), touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    follow(_childTouch.ownStep(TouchEventType::CANCELED, touch), touch);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A view that takes touches and scrolls follows its children's; each
    // step goes on to the scrolling views above, which follow it too until
    // one of them takes it over (ChildTouch.h).
    if (_touchEnabled && _direction != Direction::NONE)
        follow(_childTouch.stepOf(type, sender, touch, alongDirection(Vec2(1, 1))), touch);
    Layout::interceptTouchEvent(type, sender, touch);
}

void ScrollView::follow(ChildTouch::Step step, Touch* touch) {
    switch (step) {
        case ChildTouch::Step::PRESS:
            pressed();
            break;
        case ChildTouch::Step::DRAG:
            dragged(touch);
            break;
        case ChildTouch::Step::RELEASE:
        case ChildTouch::Step::CANCEL:
            released(touch);
            break;
        case ChildTouch::Step::NONE:
            break;
    }
}

void ScrollView::pressed() {
    _pressed = true;
    _autoScrolling = false;
    _recentMoves.clear();
    _sinceLastMove = 0;
    keepStepping();
}

Vec2 ScrollView::alongDirection(const Vec2& move) const {
    switch (_direction) {
        case Direction::VERTICAL:
            return Vec2(0, move.y);
        case Direction::HORIZONTAL:
            return Vec2(move.x, 0);
        case Direction::BOTH:
            return move;
        default:
            return Vec2::ZERO;
    }
}

Vec2 ScrollView::touchMove(Touch* touch) const {
    return alongDirection(convertToNodeSpace(touch->getLocation()) -
                          convertToNodeSpace(touch->getPreviousLocation()));
}

void ScrollView::noteMove(const Vec2& move) {
    if (_recentMoves.size() == kMovesForSpeed) _recentMoves.pop_front();
    _recentMoves.push_back({move, _sinceLastMove});
    _sinceLastMove = 0;
}

void ScrollView::dragged(Touch* touch) {
    if (!_pressed || !_innerContainer) return;
    Vec2 move = touchMove(touch);
    noteMove(move);
    const Vec2 position = _innerContainer->getPosition();
    if (!_bounceEnabled) {
        scrollContainer(clampToRange(position + move));
        return;
    }
    const Vec2 inRange = clampToRange(position);
    if (inRange.x != position.x) move.x *= kPastEndPace;
    if (inRange.y != position.y) move.y *= kPastEndPace;
    scrollContainer(position + move);
}

void ScrollView::released(Touch* touch) {
    if (!_pressed) return;
    _pressed = false;
    // The last stretch counts for the speed, with the time the finger
    // rested before it let go; a touch that never dragged carries nothing.
    const bool dragged = !_recentMoves.empty();
    noteMove(touchMove(touch));
    if (!startBounceBack() && dragged && _inertiaScrollEnabled) startInertia();
    if (!_autoScrolling && !_pressed) unschedule(kMotionKey);
}

bool ScrollView::startBounceBack() {
    if (!_bounceEnabled || !_innerContainer) return false;
    const Vec2 position = _innerContainer->getPosition();
    const Vec2 inRange = clampToRange(position);
    if (inRange == position) return false;
    startAutoScroll(inRange, kBounceBackTime, true);
    // Past the top the container lies below its lowest y, past the bottom
    // above 0; past the left above x 0, past the right below its lowest x.
    if (position.y < inRange.y) report(_scrollViewEventCallback, EventType::BOUNCE_TOP);
    if (position.y > inRange.y) report(_scrollViewEventCallback, EventType::BOUNCE_BOTTOM);
    if (position.x > inRange.x) report(_scrollViewEventCallback, EventType::BOUNCE_LEFT);
    if (position.x < inRange.x) report(_scrollViewEventCallback, EventType::BOUNCE_RIGHT);
    return true;
}

void ScrollView::startInertia() {
    Vec2 moved;
    float time = 0;
    for (const Move& move : _recentMoves) {
        moved += move.by;
        time += move.after;
    }
    if (!(time > 0) || time >= kSpeedSpan) return;
    const Vec2 velocity = moved / time;
    const float duration = velocity.length() / kInertiaDeceleration;
    // Eased out, the move starts at the drag's speed and slows down evenly.
    if (duration > 0 && _innerContainer)
        startAutoScroll(_innerContainer->getPosition() + velocity * (duration / 2), duration, true, true);
}

#define VENG_SCROLL_JUMP(name, px, py)                                                         \
    void ScrollView::jumpTo##name() {                                                          \
        if (!_innerContainer) return;                                                          \
        _autoScrolling = false;                                                                \
        scrollContainer(clampToRange(percentPosition(Vec2(px, py))));                          \
    }                                                                                          \
    void ScrollView::scrollTo##name(float time, bool attenuated) {                             \
        if (_innerContainer) startAutoScroll(percentPosition(Vec2(px, py)), time, attenuated); \
    }

// A component left as NAN keeps the container's position on that axis.
VENG_SCROLL_JUMP(Top, NAN, 0.0f)
VENG_SCROLL_JUMP(Bottom, NAN, 100.0f)
VENG_SCROLL_JUMP(Left, 0.0f, NAN)
VENG_SCROLL_JUMP(Right, 100.0f, NAN)
VENG_SCROLL_JUMP(TopLeft, 0.0f, 0.0f)
VENG_SCROLL_JUMP(TopRight, 100.0f, 0.0f)
VENG_SCROLL_JUMP(BottomLeft, 0.0f, 100.0f)
VENG_SCROLL_JUMP(BottomRight, 100.0f, 100.0f)

#undef VENG_SCROLL_JUMP

void ScrollView::jumpToPercentVertical(float percent) { jumpToPercentBothDirection(Vec2(NAN, percent)); }

void ScrollView::jumpToPercentHorizontal(float percent) { jumpToPercentBothDirection(Vec2(percent, NAN)); }

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (!_innerContainer) return;
    _autoScrolling = false;
    scrollContainer(clampToRange(percentPosition(percent)));
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    scrollToPercentBothDirection(Vec2(NAN, percent), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    scrollToPercentBothDirection(Vec2(percent, NAN), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
    if (_innerContainer) startAutoScroll(percentPosition(percent), time, attenuated);
}

void ScrollView::addChild(Node* child) {
    if (_innerContainer) _innerContainer->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (_innerContainer) _innerContainer->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (_innerContainer) _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (_innerContainer) _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer ? _innerContainer->getChildByTag(tag) : nullptr;
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer ? _innerContainer->getChildByName(name) : nullptr;
}

Vector<Node*>& ScrollView::getChildren() {
    return _innerContainer ? _innerContainer->getChildren() : _noChildren;
}

const Vector<Node*>& ScrollView::getChildren() const {
    return _innerContainer ? static_cast<const Layout*>(_innerContainer.get())->getChildren() : _noChildren;
}

ssize_t ScrollView::getChildrenCount() const {
    return _innerContainer ? _innerContainer->getChildrenCount() : 0;
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (_innerContainer) _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_innerContainer) _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

}  // namespace ui
}  // namespace veng
