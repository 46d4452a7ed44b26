/*
 * Keeps the parameters of the grid effects and answers questions about their tiles; nothing is
 * drawn. The inits pass the duration and grid size down to GridAction and store what their own
 * effect adds, and startWithTarget then makes the grid through makeGrid. Tile states live in a set
 * of integer pairs, fade-outs are pure functions of position and time, and the shuffle builds its
 * order only on start, from its seed.
 */
#include "engine/actions/GridActions.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "engine/base/CheckedNarrowing.h"

namespace veng {

// ---- GridAction ----

GridAction::~GridAction() = default;

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
    ActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return true;
}

// Each start makes a new grid in place of the one from an earlier run, so the size must be set by
// then.
void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _grid = makeGrid();
    if (_grid) _grid->setActive(true);
}

// ---- TiledGrid3DAction ----

namespace {

// A position names a tile only when both coordinates fit an int: a script's
// NaN or huge number converted as it stands would be undefined behaviour.
bool tileAt(const Vec2& pos, std::pair<int, int>* tile) {
    if (!fitsIn<int>(pos.x) || !fitsIn<int>(pos.y)) return false;
    *tile = {static_cast<int>(pos.x), static_cast<int>(pos.y)};
    return true;
}

}  // namespace

void TiledGrid3DAction::turnOnTile(const Vec2& pos) {
    std::pair<int, int> tile;
    if (tileAt(pos, &tile)) _tilesOff.erase(tile);
}

// Switching a tile off twice leaves one entry, so a single turnOnTile undoes it; a position that
// names no tile is ignored.
void TiledGrid3DAction::turnOffTile(const Vec2& pos) {
    std::pair<int, int> tile;
    if (tileAt(pos, &tile)) _tilesOff.insert(tile);
}

// A position that names no tile counts as not off.
bool TiledGrid3DAction::isTileOff(const Vec2& pos) const {
    std::pair<int, int> tile;
    return tileAt(pos, &tile) && _tilesOff.count(tile) != 0;
}

// ---- The tile fade-outs ----
// A tile is shown whole until the fading front reaches it, then shrinks
// steeply (the sixth power) as the front passes.

namespace {

// With reached 5 and front 10 the share is (1/2)^6, about 0.016. The result is not clamped: it is
// above 1 where reached lies beyond the front.
float fadeShare(float reached, float front) { return std::pow(reached / front, 6); }

}  // namespace

float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const float front = (_gridSize.width + _gridSize.height) * time;
    // At time 0 the front is 0 and dividing by it has no useful answer, so the tile is whole.
    if (front == 0) return 1;
    return fadeShare(pos.width + pos.height, front);
}

float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    // Here the front shrinks towards the origin and stands above the fraction line: on a 10 x 10
    // grid at time 0.5 it is 10, and a tile at (7, 8) keeps (10/15)^6, about 0.09.
    const float front = (_gridSize.width + _gridSize.height) * (1 - time);
    if (pos.width + pos.height == 0) return 1;
    return fadeShare(front, pos.width + pos.height);
}

float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    const float front = _gridSize.height * time;
    if (front == 0) return 1;
    return fadeShare(pos.height, front);
}

float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    const float front = _gridSize.height * (1 - time);
    if (pos.height == 0) return 1;
    return fadeShare(front, pos.height);
}

// ---- FlipX3D ----

bool FlipX3D::initWithDuration(float duration) { return GridAction::initWithDuration(duration, Size(1, 1)); }

bool FlipX3D::initWithSize(const Size& gridSize, float duration) {
    if (gridSize.width != 1 || gridSize.height != 1) return false;
    return GridAction::initWithDuration(duration, gridSize);
}

// ---- The effects with a centre ----

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
    GridAction::initWithDuration(duration, gridSize);
    _position = position;
    _radius = radius;
    return true;
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude) {
    initWaves(duration, gridSize, waves, amplitude);
    _position = position;
    _radius = radius;
    return true;
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, Vec2 position, unsigned int twirls,
                             float amplitude) {
    // The number of twirls is kept as the wave count, so getWaves answers it.
    initWaves(duration, gridSize, twirls, amplitude);
    _position = position;
    return true;
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical) {
    initWaves(duration, gridSize, waves, amplitude);
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

// ---- ShuffleTiles ----

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    GridAction::initWithDuration(duration, gridSize);
    _seed = seed;
    // An order from an earlier start belongs to the old size and seed; without it getDelta answers
    // no move until the next start.
    _tilesOrder.clear();
    return true;
}

void ShuffleTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // A negative size counts as 0, and so does NaN, because std::max returns its first argument
    // when the comparison fails.
    const auto columns = static_cast<unsigned int>(std::max(0.0f, _gridSize.width));
    const auto rows = static_cast<unsigned int>(std::max(0.0f, _gridSize.height));
    _tilesOrder.resize(static_cast<size_t>(columns) * rows);
    std::iota(_tilesOrder.begin(), _tilesOrder.end(), 0u);
    // The order starts as 0, 1, 2 and so on, so shuffling it gives a permutation: no two tiles
    // move to the same place. The same seed and size repeat it.
    std::shuffle(_tilesOrder.begin(), _tilesOrder.end(), std::minstd_rand(_seed));
}

Size ShuffleTiles::getDelta(const Size& pos) const {
    // Tiles are numbered column by column.
    const size_t rows = static_cast<size_t>(std::max(0.0f, _gridSize.height));
    // The columns come from the order, not the grid size, so before the start they are 0 and the
    // check below turns every position away.
    const size_t columns = rows ? _tilesOrder.size() / rows : 0;
    // Written so a position that is not a number is outside too.
    if (!(pos.width >= 0 && pos.height >= 0 && pos.width < columns && pos.height < rows)) return Size();
    const size_t index = static_cast<size_t>(pos.width) * rows + static_cast<size_t>(pos.height);
    // With 3 rows, tile (2, 1) has index 7; if that moves to 4, its new place is (4 / 3, 4 % 3) =
    // (1, 1) and the delta is (-1, 0).
    const unsigned int to = _tilesOrder[index];
    return Size(static_cast<float>(to / rows) - pos.width, static_cast<float>(to % rows) - pos.height);
}

// ---- The splits and the switch-off ----

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
    // Each column is one tile as high as the node, hence a single row.
    return GridAction::initWithDuration(duration, Size(static_cast<float>(cols), 1));
}

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
    return GridAction::initWithDuration(duration, Size(1, static_cast<float>(rows)));
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    GridAction::initWithDuration(duration, gridSize);
    _seed = seed;
    return true;
}

}  // namespace veng
