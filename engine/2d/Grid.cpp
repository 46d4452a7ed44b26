/*
 * Builds grids and keeps their settings. The create functions of the three classes all go through
 * one template, which allocates the exact type asked for, lets initWithSize check the size and
 * store the values, and returns an autoreleased object or null. A caller that keeps a grid must
 * retain it.
 */
#include "engine/2d/Grid.h"

namespace veng {

template <class T>
T* GridBase::createGrid(const Size& gridSize, Texture2D* texture, bool flipped) {
    auto* grid = new T();
    if (!grid->initWithSize(gridSize, texture, flipped)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

GridBase* GridBase::create(const Size& gridSize) { return createGrid<GridBase>(gridSize, nullptr, false); }

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<GridBase>(gridSize, texture, flipped);
}

bool GridBase::initWithSize(const Size& gridSize) { return initWithSize(gridSize, nullptr, false); }

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
    // Written as a negated test so that a NaN side is refused too. A size of 0.5 by 3 also fails,
    // and a refused call leaves the fields as they were.
    if (!(gridSize.width >= 1 && gridSize.height >= 1)) return false;
    _gridSize = gridSize;
    _texture = texture;
    _textureFlipped = flipped;
    _active = false;
    _reuseGrid = 0;
    return true;
}

void GridBase::reuse() {
    // A count of zero stays zero however often this is called.
    if (_reuseGrid > 0) --_reuseGrid;
}

Grid3D* Grid3D::create(const Size& gridSize) { return createGrid<Grid3D>(gridSize, nullptr, false); }

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<Grid3D>(gridSize, texture, flipped);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) {
    return createGrid<TiledGrid3D>(gridSize, nullptr, false);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid<TiledGrid3D>(gridSize, texture, flipped);
}

}  // namespace veng
