// A layout that pages through page layouts, one page of its own size beside
// the next; the current page is the one shown. Null pages and out-of-range
// indexes do nothing. A page is a child of the view from the moment it joins
// it until it leaves it: one the view refuses (it has a parent, or would nest
// too deep) is no page.
#pragma once

#include <functional>

#include "engine/base/Vector.h"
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

    // Shows the page at `index`; a change of page is reported as turning.
    void scrollToPage(ssize_t index);
    ssize_t getCurPageIndex() const { return _curPageIndex; }

    void setCustomScrollThreshold(float threshold) { _customScrollThreshold = threshold; }
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }

    // An empty callback removes the listener.
    void addEventListener(const ccPageViewCallback& callback) { _eventCallback = callback; }

    void copyClonedState(const Widget& model) override;

protected:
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

    IndexedItems<Layout> _pages;
    ssize_t _curPageIndex = 0;
    float _customScrollThreshold = 0;
    bool _usingCustomScrollThreshold = false;
};

}  // namespace ui
}  // namespace veng
