// The extension's table view: a scroll view whose container holds cells
// that its data source makes on request. It asks only for the cells that
// meet the view, lays them out one after another along its direction (from
// the top when the fill order is top-down), and when the offset moves it
// recycles the cells that left the view (telling its delegate first) into a
// queue that dequeueCell hands back, and asks for the cells that entered.
// A touch that begins on a cell highlights it; ending there without moving
// unhighlights and touches it, moving or cancelling only unhighlights it.
#pragma once

#include <sys/types.h>

#include <vector>

#include "engine/base/Turns.h"
#include "engine/base/Vector.h"
#include "engine/extension/ScrollView.h"

namespace veng {

// What a table view reports to its script handlers, by handler kind.
// Kinds 23 to 26: the table cell (an engine TableViewCell).
struct TableCellEventArgs {
    Ref* cell;
};

// Kinds 27 and 28.
struct CellIndexEventArgs {
    int* index;
};

namespace extension {

class TableView;

class TableViewCell : public Node {
public:
    // Public so that scripts' "new" can make one.
    TableViewCell() = default;
    static TableViewCell* create();
    std::string getDescription() const override;

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Forgets the index (a cell in the recycling queue has none).
    void reset() { _idx = -1; }

    // A cell that leaves a table view's container, by whatever path, tells
    // the view, which no longer counts it among its cells shown.
    void setParent(Node* parent) override;

private:
    ssize_t _idx = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size sizeForCellAt(TableView* table, ssize_t /*idx*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
    virtual TableViewCell* cellAt(TableView* table, ssize_t idx) = 0;
    virtual ssize_t cellCount(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void onCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void onCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void onCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void onCellRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder : int { TOP_DOWN = 0, BOTTOM_UP = 1 };

    // Public so that scripts' "new" can make one.
    TableView();
    ~TableView() override;
    // Null when `dataSource` is null.
    static TableView* create(TableViewDataSource* dataSource, Size size, Node* container = nullptr);
    bool initWithViewSize(Size size, Node* container = nullptr) override;
    std::string getDescription() const override;

    // Retained while installed when they are Refs, as the scroll view's delegate.
    void setDataSource(TableViewDataSource* source);
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return _tableDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _fillOrder; }

    // Recycles every cell, asks for the count and sizes anew and fills the view.
    void reloadData();
    // The cell shown for `idx`, or null. A cell is shown once it is in the
    // container, from the moment it joins it: one the container refuses (it
    // would nest too deep) is not shown.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // A recycled cell to reuse, or null.
    TableViewCell* dequeueCell();
    // Asks the data source again for a cell shown at `idx`.
    void updateCellAtIndex(ssize_t idx);
    void insertCellAtIndex(ssize_t idx);
    void removeCellAtIndex(ssize_t idx);
    void _updateContentSize();

    // Lays the cells out anew for the current offset.
    void scrollViewDidScroll(ScrollView* view);
    void scrollViewDidZoom(ScrollView* /*view*/) {}

protected:
    void didScroll() override;
    void didZoom() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    friend class TableViewCell;
    // A cell left the container: one a handler took is no longer shown
    // (never recycled, nor answered by cellAtIndex); it lasts until the
    // pool drains.
    void cellLeftContainer(TableViewCell* cell);
    ssize_t cellCount() const { return static_cast<ssize_t>(_cellStarts.size()) - 1; }
    // The index of the cell laid out under a world point, or -1.
    ssize_t indexAt(Vec2 worldPoint) const;
    // Ends the touch on the highlighted cell: unhighlights it, and touches
    // it when `touched`.
    void releaseTouchedCell(bool touched);
    // Where cell `idx` lies along the direction, from the container's start.
    float cellStart(ssize_t idx) const { return _cellStarts[static_cast<size_t>(idx)]; }
    Vec2 cellPosition(ssize_t idx) const;
    bool isCellVisible(ssize_t idx) const;
    void recycle(TableViewCell* cell);
    void placeCell(ssize_t idx);

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableDelegate = nullptr;
    RefPtr<Ref> _dataSourceKeeper;       // the data source when it is a Ref
    RefPtr<Ref> _tableDelegateKeeper;    // the delegate when it is a Ref
    RefPtr<TableViewCell> _touchedCell;  // highlighted by the touch in progress
    VerticalFillOrder _fillOrder = VerticalFillOrder::BOTTOM_UP;
    Turns _reloads;                  // so a reload knows that a handler began another
    std::vector<float> _cellStarts;  // count + 1 entries: the start of each cell, then the end
    Vector<TableViewCell*> _usedCells;
    Vector<TableViewCell*> _freeCells;
    Vector<TableViewCell*> _recycling;  // cells whose recycling the delegate hears of now
};

}  // namespace extension
}  // namespace veng
