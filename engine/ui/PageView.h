// A layout that pages through page layouts, one page of its own size beside
// the next; the current page is the one shown. Null pages and out-of-range
// indexes do nothing. A page is a child of the view from the moment it joins
// it until it leaves it: one the view refuses (it has a parent, or would nest
// too deep) is no page.
//
// A touch on the view swipes it: the pages follow the finger sideways, and
// as it lets go a swipe across more than half a page (or the custom
// threshold, when used) turns to the page beside, none past the first or
// the last; a shorter one, or a cancelled touch, goes back. A touch a widget
// in a page claimed swipes once the view takes it over (ChildTouch.h), also
// from inside a scrolling view of another direction in the page.
//
// scrollToPage makes the page asked for the current one at once, and the
// pages move there from where they stand, steadily over the turning time
// (kTurningTime), stepped by the frames while the view is on the stage; the
// turning event comes as they arrive, once however often the same page is
// asked for on the way. A touch that begins meanwhile takes the pages over
// where they stand.
#pragma once

#include <functional>

#include "engine/base/Vector.h"
#include "engine/ui/ChildTouch.h"
#include "engine/ui/IndexedItems.h"
#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

class PageView : public Layout {
public:
    enum class EventType : int { TURNING = 0 };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    PageView() = default;
    static PageView* create();
    static Ref* createInstance();
    std::string getDescription() const override;

    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    // Adds the widget to the page at `pageIndex`; with `forceCreate`, makes
    // pages up to that index first when there are too few (and stops at the
    // first one that does not stay a page).
    void addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate);
    // Null for an index without a page.
    Layout* getPage(ssize_t index) const { return _pages.at(index); }
    Vector<Layout*>& getPages() { return _pages.all(); }

    // The time the pages take to move to the page scrolled to.
    static constexpr float kTurningTime = 0.2f;

    // Turns to the page at `index` (see above); nothing for an index without
    // a page, or for the page shown when the pages stand still.
    void scrollToPage(ssize_t index);
    void update(float delta) override;
    ssize_t getCurPageIndex() const { return _curPageIndex; }

    void setCustomScrollThreshold(float threshold) { _customScrollThreshold = threshold; }
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }

    // An empty callback removes the listener.
    void addEventListener(const ccPageViewCallback& callback) { _eventCallback = callback; }

    void copyClonedState(const Widget& model) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    // Off the stage the view hears no more of its touch: the pages go back;
    // a turn under way waits for the view to come back on.
    void startStageWork() override;
    void stopStageWork() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    // A page that leaves the view, by whatever path, is no longer a page.
    void childLeft(Node* child) override;

    ccPageViewCallback _eventCallback;

private:
    // Places the pages from `first` on at their slots, beside the current
    // one: those before it have not moved.
    void placePages(size_t first = 0);
    void forgetPage(Layout* page);
    // Shows the page at `index` (an index within the pages) at once.
    void turnTo(ssize_t index);
    // The frames step the pages while a turn runs.
    void keepStepping();
    // A touch swipes the pages: from where it begins, along, and let go
    // (`turn`: it may turn the page; a cancelled one goes back).
    void swipeFrom(Touch* touch);
    void swipeAlong(Touch* touch);
    void swipeEnd(Touch* touch, bool turn);
    // A step of the touch that swipes, the view's own or a page widget's.
    void follow(ChildTouch::Step step, Touch* touch);

    IndexedItems<Layout> _pages;
    ssize_t _curPageIndex = 0;
    float _customScrollThreshold = 0;
    bool _usingCustomScrollThreshold = false;
    // While a touch swipes: where it began along the view, and how far the
    // pages follow it.
    bool _swiping = false;
    float _swipeStart = 0;
    float _swipeOffset = 0;
    ChildTouch _childTouch;
    // A turn under way (scrollToPage): the pages move from `_turnFrom` (an
    // offset from their places) to their places; its event is owed until
    // the current page stands in place.
    bool _turning = false;
    bool _turnOwed = false;
    float _turnFrom = 0;
    float _turnElapsed = 0;
};

}  // namespace ui
}  // namespace veng
