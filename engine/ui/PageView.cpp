#include "engine/ui/PageView.h"

#include <algorithm>
#include <new>

#include "engine/base/CallObserver.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"

namespace veng {
namespace ui {

namespace {

const char* const kTurningKey = "PageView::turning";

}  // namespace

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->setClippingEnabled(true);
        view->setTouchEnabled(true);
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* PageView::createInstance() { return create(); }

std::string PageView::getDescription() const { return "PageView"; }

void PageView::addPage(Layout* page) { insertPage(page, static_cast<int>(_pages.size())); }

void PageView::insertPage(Layout* page, int index) {
    noteCall("PageView::insertPage", page, index);
    if (!page || index < 0 || index > static_cast<ssize_t>(_pages.size()) || _pages.contains(page)) return;
    // The handlers of the page entering may let go of the view.
    const RefPtr<PageView> hold(this);
    // A page once it is a child: one the view refuses is none.
    addRecorded(this, page, [&] { addProtectedChild(page); },
                [&] {
                    _pages.insert(static_cast<size_t>(index), page);
                    page->setContentSize(getContentSize());
                    placePages(static_cast<size_t>(index));
                });
}

void PageView::removePage(Layout* page) {
    if (!page || !_pages.contains(page)) return;
    // The handlers of the page leaving may let go of the view.
    const RefPtr<PageView> hold(this);
    const RefPtr<Layout> leaving(page);
    // A page that is a child goes from the pages as it leaves (childLeft):
    // one that a handler keeps stays a page.
    if (page->getParent() == this)
        removeProtectedChild(page);
    else
        forgetPage(page);
}

void PageView::childLeft(Node* child) {
    Layout::childLeft(child);
    auto* page = dynamic_cast<Layout*>(child);
    if (page && _pages.contains(page)) forgetPage(page);
}

void PageView::forgetPage(Layout* page) {
    const auto index = static_cast<size_t>(_pages.indexOf(page));
    _pages.erase(index);
    if (_pages.empty()) {
        // No page left to turn to.
        _turning = _turnOwed = false;
        _swipeOffset = 0;
    }
    if (_curPageIndex >= static_cast<ssize_t>(_pages.size())) {
        // The current page went: every page moves beside the new one.
        _curPageIndex = _pages.empty() ? 0 : static_cast<ssize_t>(_pages.size()) - 1;
        placePages();
    } else {
        placePages(index);
    }
}

void PageView::removePageAtIndex(ssize_t index) { removePage(_pages.at(index)); }

void PageView::removeAllPages() {
    // From the last; a page that a handler keeps stays.
    const RefPtr<PageView> hold(this);
    const Vector<Layout*> pages = _pages.all();
    for (ssize_t i = pages.size() - 1; i >= 0; --i) removePage(pages.at(i));
}

void PageView::addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate) {
    if (!widget || pageIndex < 0) return;
    if (forceCreate) {
        while (static_cast<ssize_t>(_pages.size()) <= pageIndex) {
            Layout* page = Layout::create();
            if (!page) return;
            addPage(page);
            // Refused, or taken off by its handlers: no page to fill.
            if (!_pages.contains(page)) return;
        }
    }
    if (Layout* page = _pages.at(pageIndex)) page->addChild(widget);
}

void PageView::scrollToPage(ssize_t index) {
    noteCall("PageView::scrollToPage", index);
    if (index < 0 || index >= static_cast<ssize_t>(_pages.size())) return;
    if (index == _curPageIndex && (_turning || (_swipeOffset == 0 && !_swiping))) return;
    // The pages start from where they stand, the new page's offset from
    // its place; a swipe under way is let go.
    _swipeOffset += getContentSize().width * static_cast<float>(index - _curPageIndex);
    _curPageIndex = index;
    _swiping = false;
    _turning = true;
    _turnOwed = true;
    _turnFrom = _swipeOffset;
    _turnElapsed = 0;
    placePages();
    keepStepping();
}

void PageView::keepStepping() {
    // An update of its own, stepped from the next frame on; off the stage,
    // entering starts it.
    if (isRunning() && _scheduler)
        _scheduler->scheduleUpdate([this](float delta) { update(delta); }, this, 0, false, kTurningKey);
}

void PageView::startStageWork() {
    Layout::startStageWork();
    if (_turning) keepStepping();
}

void PageView::update(float delta) {
    if (_turning) {
        _turnElapsed += std::max(delta, 0.0f);
        if (_turnElapsed < kTurningTime) {
            _swipeOffset = _turnFrom * (1 - _turnElapsed / kTurningTime);
            placePages();
            return;
        }
        _turning = false;
        turnTo(_curPageIndex);
    }
    // Idle (unless the turning's handler scrolled on), the view adds nothing
    // to the frames.
    if (!_turning) unschedule(kTurningKey);
}

void PageView::turnTo(ssize_t index) {
    const bool turning = index != _curPageIndex || _turnOwed;
    _curPageIndex = index;
    _swipeOffset = 0;
    _turnOwed = false;
    placePages();
    if (turning) report(_eventCallback, EventType::TURNING);
}

// ---- the swipe ----

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (claimed) follow(_childTouch.ownStep(TouchEventType::BEGAN, touch), touch);
    return claimed;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    follow(_childTouch.ownStep(TouchEventType::MOVED, touch), touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    follow(_childTouch.ownStep(TouchEventType::ENDED, touch), touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    follow(_childTouch.ownStep(TouchEventType::CANCELED, touch), touch);
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A view that takes touches follows its pages'; each step goes on to the
    // scrolling views above, as a scroll view's does.
    if (_touchEnabled) follow(_childTouch.stepOf(type, sender, touch, Vec2(1, 0)), touch);
    Layout::interceptTouchEvent(type, sender, touch);
}

void PageView::follow(ChildTouch::Step step, Touch* touch) {
    switch (step) {
        case ChildTouch::Step::PRESS:
            swipeFrom(touch);
            break;
        case ChildTouch::Step::DRAG:
            swipeAlong(touch);
            break;
        case ChildTouch::Step::RELEASE:
            swipeEnd(touch, true);
            break;
        case ChildTouch::Step::CANCEL:
            swipeEnd(touch, false);
            break;
        case ChildTouch::Step::NONE:
            break;
    }
}

void PageView::stopStageWork() {
    Layout::stopStageWork();
    unschedule(kTurningKey);
    _childTouch.forget();
    if (!_swiping) return;
    _swiping = false;
    _swipeOffset = 0;
    placePages();
}

void PageView::swipeFrom(Touch* touch) {
    // The pages follow the finger from where they stand.
    _turning = false;
    unschedule(kTurningKey);
    _swiping = true;
    _swipeStart = convertToNodeSpace(touch->getLocation()).x - _swipeOffset;
}

void PageView::swipeAlong(Touch* touch) {
    if (!_swiping) return;
    _swipeOffset = convertToNodeSpace(touch->getLocation()).x - _swipeStart;
    placePages();
}

void PageView::swipeEnd(Touch* touch, bool turn) {
    if (!_swiping) return;
    _swiping = false;
    // Where it was let go, whether or not it was followed there.
    const float swiped = turn ? convertToNodeSpace(touch->getLocation()).x - _swipeStart : 0;
    const float threshold = _usingCustomScrollThreshold ? _customScrollThreshold : getContentSize().width / 2;
    ssize_t index = _curPageIndex;
    // A swipe to the left brings the next page in, one to the right the one before.
    if (swiped < -threshold && index + 1 < static_cast<ssize_t>(_pages.size()))
        ++index;
    else if (swiped > threshold && index > 0)
        --index;
    turnTo(index);
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    for (Layout* page : _pages.all()) page->setContentSize(getContentSize());
    placePages();
}

void PageView::placePages(size_t first) {
    const float width = getContentSize().width;
    for (auto i = static_cast<ssize_t>(first); i < static_cast<ssize_t>(_pages.size()); ++i)
        _pages.at(i)->setPosition(Vec2(width * static_cast<float>(i - _curPageIndex) + _swipeOffset, 0));
}

Widget* PageView::createCloneInstance() { return PageView::create(); }

void PageView::copyClonedState(const Widget& model) {
    Layout::copyClonedState(model);
    auto* view = dynamic_cast<const PageView*>(&model);
    if (!view) return;
    for (Layout* page : view->_pages.all()) {
        if (auto* copy = dynamic_cast<Layout*>(page->clone())) addPage(copy);
    }
    _curPageIndex = view->_curPageIndex;
    _customScrollThreshold = view->_customScrollThreshold;
    _usingCustomScrollThreshold = view->_usingCustomScrollThreshold;
    placePages();
}

}  // namespace ui
}  // namespace veng
