#include "engine/extension/TableView.h"

#include <algorithm>

#include "engine/base/Creation.h"

namespace veng {
namespace extension {

TableViewCell* TableViewCell::create() {
    return createInitialized<TableViewCell>([](TableViewCell* c) { return c->init(); });
}

std::string TableViewCell::getDescription() const { return "TableViewCell"; }

TableView::TableView() = default;

TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container) {
    if (!dataSource) return nullptr;
    return createInitialized<TableView>([&](TableView* t) {
        t->_dataSource = dataSource;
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

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_fillOrder == order) return;
    _fillOrder = order;
    if (!_usedCells.empty()) reloadData();
}

void TableView::_updateContentSize() {
    const ssize_t count = _dataSource ? std::max<ssize_t>(0, _dataSource->numberOfCellsInTableView(this)) : 0;
    _cellStarts.assign(1, 0.0f);
    const bool horizontal = _direction == Direction::HORIZONTAL;
    float across = 0;
    for (ssize_t i = 0; i < count; ++i) {
        const Size size = _dataSource->tableCellSizeForIndex(this, i);
        _cellStarts.push_back(_cellStarts.back() + (horizontal ? size.width : size.height));
        across = std::max(across, horizontal ? size.height : size.width);
    }
    if (!_container) return;
    const float along = _cellStarts.back();
    getContainer()->setContentSize(horizontal ? Size(along, std::max(across, _viewSize.height))
                                              : Size(std::max(across, _viewSize.width), along));
    // A top-down table starts at its first cell: the container's top.
    if (!horizontal && _fillOrder == VerticalFillOrder::TOP_DOWN)
        ScrollView::setContentOffset(minContainerOffset());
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
    cell->retain();
    if (_tableDelegate) _tableDelegate->tableCellWillRecycle(this, cell);
    _usedCells.eraseObject(cell);
    if (cell->getParent()) cell->removeFromParentAndCleanup(true);
    cell->reset();
    _freeCells.pushBack(cell);
    cell->release();
}

void TableView::placeCell(ssize_t idx) {
    TableViewCell* cell = _dataSource ? _dataSource->tableCellAtIndex(this, idx) : nullptr;
    if (!cell) return;
    cell->retain();
    _freeCells.eraseObject(cell);
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2::ZERO);
    const Vec2 at = cellPosition(idx);
    cell->setPosition(at.x, at.y);
    if (_container && cell->getParent() != _container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(true);
        getContainer()->addChild(cell);
    }
    if (!_usedCells.contains(cell)) _usedCells.pushBack(cell);
    cell->release();
}

void TableView::scrollViewDidScroll(ScrollView* /*view*/) {
    const ssize_t count = static_cast<ssize_t>(_cellStarts.size()) - 1;
    std::vector<TableViewCell*> leaving;
    for (TableViewCell* cell : _usedCells)
        if (cell->getIdx() < 0 || cell->getIdx() >= count || !isCellVisible(cell->getIdx()))
            leaving.push_back(cell);
    for (TableViewCell* cell : leaving) recycle(cell);
    for (ssize_t i = 0; i < count; ++i)
        if (isCellVisible(i) && !cellAtIndex(i)) placeCell(i);
}

void TableView::didScroll() {
    // During initialisation there is nothing to lay out yet.
    if (!_cellStarts.empty()) scrollViewDidScroll(this);
    if (_tableDelegate) _tableDelegate->scrollViewDidScroll(this);
}

void TableView::reloadData() {
    std::vector<TableViewCell*> used(_usedCells.begin(), _usedCells.end());
    for (TableViewCell* cell : used) recycle(cell);
    _updateContentSize();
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
    if (idx < 0 || idx >= static_cast<ssize_t>(_cellStarts.size()) - 1) return;
    if (TableViewCell* cell = cellAtIndex(idx)) recycle(cell);
    if (isCellVisible(idx)) placeCell(idx);
}

void TableView::insertCellAtIndex(ssize_t /*idx*/) { reloadData(); }

void TableView::removeCellAtIndex(ssize_t /*idx*/) { reloadData(); }

void TableView::touchCell(TableViewCell* cell) {
    if (!cell || !_tableDelegate) return;
    _tableDelegate->tableCellHighlight(this, cell);
    _tableDelegate->tableCellUnhighlight(this, cell);
    _tableDelegate->tableCellTouched(this, cell);
}

}  // namespace extension
}  // namespace veng
