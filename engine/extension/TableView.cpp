#include "engine/extension/TableView.h"

#include <algorithm>

#include "engine/base/Creation.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {
namespace extension {

TableViewCell* TableViewCell::create() {
    return createInitialized<TableViewCell>([](TableViewCell* c) { return c->init(); });
}

std::string TableViewCell::getDescription() const { return "TableViewCell"; }

void TableViewCell::setParent(Node* parent) {
    Node* const former = getParent();
    Node::setParent(parent);
    if (!former || getParent() == former) return;  // not a leave, or refused
    auto* table = dynamic_cast<TableView*>(former->getParent());
    if (table && table->getContainer() == former) table->cellLeftContainer(this);
}

TableView::TableView() = default;

TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container) {
    if (!dataSource) return nullptr;
    return createInitialized<TableView>([&](TableView* t) {
        t->setDataSource(dataSource);
        if (!t->initWithViewSize(size, container)) return false;
        t->_updateContentSize();
        return true;
    });
}

bool TableView::initWithViewSize(Size size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    _direction = Direction::VERTICAL;
    return true;
}

std::string TableView::getDescription() const { return "TableView"; }

void TableView::setDataSource(TableViewDataSource* source) {
    _dataSourceKeeper = dynamic_cast<Ref*>(source);
    _dataSource = source;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    _tableDelegateKeeper = dynamic_cast<Ref*>(delegate);
    _tableDelegate = delegate;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_fillOrder == order) return;
    _fillOrder = order;
    if (!_usedCells.empty()) reloadData();
}

void TableView::_updateContentSize() {
    // The data source may reload the table while it answers: the layout is
    // built aside and taken whole. It may also take the view off its last
    // owner: the view stays until the layout is done.
    const RefPtr<TableView> hold(this);
    const ssize_t count = _dataSource ? std::max<ssize_t>(0, _dataSource->cellCount(this)) : 0;
    std::vector<float> starts(1, 0.0f);
    const bool horizontal = _direction == Direction::HORIZONTAL;
    float across = 0;
    for (ssize_t i = 0; i < count && _dataSource; ++i) {
        const Size size = _dataSource->sizeForCellAt(this, i);
        starts.push_back(starts.back() + (horizontal ? size.width : size.height));
        across = std::max(across, horizontal ? size.height : size.width);
    }
    _cellStarts = std::move(starts);
    if (!_container) return;
    const float along = _cellStarts.back();
    getContainer()->setContentSize(horizontal ? Size(along, std::max(across, _viewSize.height))
                                              : Size(std::max(across, _viewSize.width), along));
    // A top-down table starts at its first cell: the container's top.
    if (!horizontal && _fillOrder == VerticalFillOrder::TOP_DOWN) moveContainer(minContainerOffset());
}

Vec2 TableView::cellPosition(ssize_t idx) const {
    if (_direction == Direction::HORIZONTAL) return Vec2(cellStart(idx), 0);
    if (_fillOrder == VerticalFillOrder::TOP_DOWN) return Vec2(0, _cellStarts.back() - cellStart(idx + 1));
    return Vec2(0, cellStart(idx));
}

bool TableView::isCellVisible(ssize_t idx) const {
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale() > 0 ? getZoomScale() : 1;
    const bool horizontal = _direction == Direction::HORIZONTAL;
    const float viewStart = (horizontal ? -offset.x : -offset.y) / scale;
    const float viewEnd = viewStart + (horizontal ? _viewSize.width : _viewSize.height) / scale;
    const Vec2 at = cellPosition(idx);
    const float start = horizontal ? at.x : at.y;
    const float end = start + (cellStart(idx + 1) - cellStart(idx));
    return start < viewEnd && end > viewStart;
}

void TableView::recycle(TableViewCell* cell) {
    if (!_usedCells.contains(cell)) return;  // recycled meanwhile by the delegate's scripts
    // The delegate's and the cell's own handlers may let go of either.
    const RefPtr<TableView> hold(this);
    const RefPtr<TableViewCell> held(cell);
    if (_recycling.contains(cell)) {
        // A handler hearing of this cell's recycling recycles it again (a
        // reload, an update of its index): this recycles it, untold, and
        // the recycling the handler interrupted leaves it be.
        _recycling.eraseObject(cell);
    } else if (_tableDelegate) {
        _recycling.pushBack(cell);
        _tableDelegate->onCellRecycle(this, cell);
        if (!_recycling.contains(cell)) return;
        _recycling.eraseObject(cell);
        if (!_usedCells.contains(cell)) return;
    }
    _usedCells.eraseObject(cell);
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
    // Its leaving handlers may have had it shown again meanwhile, or put it
    // elsewhere: it stays there, and is no free cell to hand out.
    if (_usedCells.contains(cell) || cell->getParent()) return;
    cell->reset();
    _freeCells.pushBack(cell);
}

void TableView::cellLeftContainer(TableViewCell* cell) {
    // The table's own recycling takes the cell from the used ones first.
    if (!_usedCells.contains(cell)) return;
    cell->retain();
    cell->autorelease();
    _usedCells.eraseObject(cell);
}

void TableView::placeCell(ssize_t idx) {
    // The data source's and the cell's own handlers may let go of the view.
    const RefPtr<TableView> hold(this);
    TableViewCell* cell = _dataSource ? _dataSource->cellAt(this, idx) : nullptr;
    // The data source may have reloaded the table meanwhile.
    if (!cell || idx >= cellCount() || cellAtIndex(idx)) return;
    const RefPtr<TableViewCell> held(cell);
    _freeCells.eraseObject(cell);
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2::ZERO);
    const Vec2 at = cellPosition(idx);
    cell->setPosition(at.x, at.y);
    // Shown once it is in the container, and only then: as it joins, before
    // it enters, so that a handler its entering calls that reloads the table
    // recycles it with the others.
    const RefPtr<Node> container = _container;
    auto show = [&] {
        if (!_usedCells.contains(cell)) _usedCells.pushBack(cell);
    };
    if (!container) return;
    if (isListedUnder(cell, container)) {
        show();
        return;
    }
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
    // Its leaving handlers may have shown it, or another cell there, changed
    // the count or the container.
    if (container != _container || idx >= cellCount() || cellAtIndex(idx) || cell->getIdx() != idx) return;
    addRecorded(container.get(), cell, [&] { container->addChild(cell); }, show);
}

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
    // The delegate's and data source's scripts may reload the table while
    // they are called: the count is read anew each time, and the cells to
    // recycle are held until they are, and the view until all are placed.
    const RefPtr<TableView> hold(this);
    Vector<TableViewCell*> leaving;
    for (TableViewCell* cell : _usedCells)
        if (cell->getIdx() < 0 || cell->getIdx() >= cellCount() || !isCellVisible(cell->getIdx()))
            leaving.pushBack(cell);
    for (TableViewCell* cell : leaving) recycle(cell);
    for (ssize_t i = 0; i < cellCount(); ++i)
        if (isCellVisible(i) && !cellAtIndex(i)) placeCell(i);
}

void TableView::didScroll() {
    const RefPtr<TableView> hold(this);
    // During initialisation there is nothing to lay out yet.
    if (!_cellStarts.empty()) scrollViewDidScroll(this);
    if (_tableDelegate) _tableDelegate->onScroll(this);
}

void TableView::didZoom() {
    if (_tableDelegate) _tableDelegate->onZoom(this);
}

void TableView::reloadData() {
    // A handler may take the view off its last owner while it is reloaded,
    // or reload it again: the view stays until this reload ends, and a
    // reload begun meanwhile did the whole work, so this one stops.
    const RefPtr<TableView> hold(this);
    const Turns::Turn reload = _reloads.begin();
    Vector<TableViewCell*> used;
    for (TableViewCell* cell : _usedCells) used.pushBack(cell);
    for (TableViewCell* cell : used) {
        recycle(cell);
        if (reload.overtaken()) return;
    }
    _updateContentSize();
    if (reload.overtaken()) return;
    scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    for (TableViewCell* cell : _usedCells)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

TableViewCell* TableView::dequeueCell() {
    if (_freeCells.empty()) return nullptr;
    TableViewCell* cell = _freeCells.front();
    // Alive for the caller once the queue lets go of it.
    cell->retain();
    cell->autorelease();
    _freeCells.erase(static_cast<ssize_t>(0));
    return cell;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || idx >= cellCount()) return;
    const RefPtr<TableView> hold(this);
    if (TableViewCell* cell = cellAtIndex(idx)) recycle(cell);
    // The recycling handlers may have changed the count meanwhile.
    if (idx < cellCount() && isCellVisible(idx) && !cellAtIndex(idx)) placeCell(idx);
}

void TableView::insertCellAtIndex(ssize_t /*idx*/) { reloadData(); }

void TableView::removeCellAtIndex(ssize_t /*idx*/) { reloadData(); }

ssize_t TableView::indexAt(Vec2 worldPoint) const {
    if (!_container) return -1;
    Vec2 local;
    if (!getContainer()->seenPointToNodeSpace(worldPoint, &local)) return -1;
    const bool horizontal = _direction == Direction::HORIZONTAL;
    const float along = horizontal ? local.x : local.y;
    for (ssize_t i = 0; i < cellCount(); ++i) {
        const Vec2 at = cellPosition(i);
        const float start = horizontal ? at.x : at.y;
        if (along >= start && along < start + (cellStart(i + 1) - cellStart(i))) return i;
    }
    return -1;
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    TableViewCell* cell = cellAtIndex(indexAt(touch->getLocation()));
    _touchedCell = cell;
    if (cell && _tableDelegate) {
        // The delegate's scripts may let go of the view.
        const RefPtr<TableView> hold(this);
        _tableDelegate->onCellHighlight(this, cell);
    }
    return true;
}

// The delegate's scripts may let go of the view while a touch is handled.
void TableView::onTouchMoved(Touch* touch, Event* event) {
    const RefPtr<TableView> hold(this);
    ScrollView::onTouchMoved(touch, event);
    if (_touchMoved) releaseTouchedCell(false);
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    const RefPtr<TableView> hold(this);
    ScrollView::onTouchEnded(touch, event);
    releaseTouchedCell(!_touchMoved);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    const RefPtr<TableView> hold(this);
    ScrollView::onTouchCancelled(touch, event);
    releaseTouchedCell(false);
}

void TableView::releaseTouchedCell(bool touched) {
    const RefPtr<TableViewCell> cell = std::move(_touchedCell);  // held while the delegate hears of it
    if (!cell) return;
    if (_tableDelegate) _tableDelegate->onCellUnhighlight(this, cell);
    if (touched && _tableDelegate) _tableDelegate->onCellTouched(this, cell);
}

}  // namespace extension
}  // namespace veng
