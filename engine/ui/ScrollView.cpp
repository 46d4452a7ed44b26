#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace veng {
namespace ui {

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
    // x 0, the right at the lowest x.
    if (stillAt() && after.y != before.y && after.y == minContainerY())
        report(_scrollViewEventCallback, EventType::SCROLL_TO_TOP);
    if (stillAt() && after.y != before.y && after.y == 0.0f)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_BOTTOM);
    if (stillAt() && after.x != before.x && after.x == 0.0f)
        report(_scrollViewEventCallback, EventType::SCROLL_TO_LEFT);
    if (stillAt() && after.x != before.x && after.x == minContainerX())
        report(_scrollViewEventCallback, EventType::SCROLL_TO_RIGHT);
}

Vec2 ScrollView::percentPosition(const Vec2& percent) const {
    // A NaN component keeps the container where it is on that axis.
    const Vec2& current = _innerContainer->getPosition();
    return Vec2(std::isnan(percent.x) ? current.x : minContainerX() * percent.x / 100.0f,
                std::isnan(percent.y) ? current.y : minContainerY() * (1.0f - percent.y / 100.0f));
}

void ScrollView::startAutoScroll(const Vec2& destination, float time, bool attenuated) {
    if (!_innerContainer) return;
    const Vec2 target = clampToRange(destination);
    _autoScrollDestination = target;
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
}

void ScrollView::update(float delta) {
    if (!_autoScrolling || !_innerContainer) return;
    _autoScrollElapsed += std::max(delta, 0.0f);
    float t = std::min(_autoScrollElapsed / _autoScrollDuration, 1.0f);
    if (_autoScrollAttenuated) t = 1.0f - (1.0f - t) * (1.0f - t);  // eases out
    if (_autoScrollElapsed >= _autoScrollDuration) {
        _autoScrolling = false;
        scrollContainer(_autoScrollDestination);
        return;
    }
    scrollContainer(_autoScrollStart + (_autoScrollDestination - _autoScrollStart) * t);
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
