// Grid actions: interval actions that deform the grid a node is drawn
// through. This engine draws no grid, so each keeps what it was made with
// (duration, grid size and its effect's parameters) and runs for its
// duration like any interval action; on start it makes the grid of its
// size that it would deform. A clone keeps all of that (and the tiles
// switched off) and makes its own grid when it starts; no effect has a
// reverse.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "engine/2d/Grid.h"
#include "engine/actions/Action.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"

namespace veng {

class GridAction : public ActionInterval {
public:
    ~GridAction() override;
    bool initWithDuration(float duration, const Size& gridSize);
    const Size& getGridSize() const { return _gridSize; }
    // The grid made when the action started; null before.
    GridBase* getGrid() const { return _grid; }
    void startWithTarget(Node* target) override;

protected:
    GridAction() = default;
    // A copy has not run: it keeps the parameters and has no grid yet.
    GridAction(const GridAction& model) : ActionInterval(model), _gridSize(model._gridSize) {
        ActionInterval::initWithDuration(model._duration);
    }
    virtual GridBase* makeGrid() const = 0;

    Size _gridSize;
    RefPtr<GridBase> _grid;
};

class Grid3DAction : public GridAction {
protected:
    Grid3DAction() = default;
    GridBase* makeGrid() const override { return Grid3D::create(_gridSize); }
};

// Tiled actions keep which tiles are switched off.
class TiledGrid3DAction : public GridAction {
public:
    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);
    bool isTileOff(const Vec2& pos) const;

protected:
    TiledGrid3DAction() = default;
    GridBase* makeGrid() const override { return TiledGrid3D::create(_gridSize); }

    std::set<std::pair<int, int>> _tilesOff;
};

// Gives each effect class a creator for every initWithDuration it has
// (null when the parameters are refused), and its clone.
template <class Self, class Base>
class GridEffectOf : public Base {
public:
    template <class... A>
    static Self* create(const A&... args) {
        auto* action = new Self();
        if (!action->initWithDuration(args...)) {
            delete action;
            return nullptr;
        }
        return autoreleased(action);
    }
    GridAction* clone() const override { return Action::copyOf(static_cast<const Self&>(*this)); }
};

// An amplitude and the number of waves or jumps of an effect.
template <class Self, class Base>
class WaveEffectOf : public GridEffectOf<Self, Base> {
public:
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    unsigned int getWaves() const { return _waves; }

protected:
    bool initWaves(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
        if (!this->GridAction::initWithDuration(duration, gridSize)) return false;
        _waves = waves;
        _amplitude = amplitude;
        return true;
    }

    unsigned int _waves = 0;
    float _amplitude = 0;
};

// The centre of the effects that spread from a point.
class EffectCentre {
public:
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

protected:
    Vec2 _position;
};

// Tiles fading out from the bottom left to the top right; the other three
// fade-outs run from another corner or edge. testFunc answers how far a
// tile is still shown at a time (1 = whole, 0 = gone).
class FadeOutTRTiles : public GridEffectOf<FadeOutTRTiles, TiledGrid3DAction> {
public:
    virtual float testFunc(const Size& pos, float time);
    // Scales a tile in place; nothing is drawn here.
    void transformTile(const Vec2& /*pos*/, float /*distance*/) {}
};

class FadeOutBLTiles : public GridEffectOf<FadeOutBLTiles, FadeOutTRTiles> {
public:
    float testFunc(const Size& pos, float time) override;
};

class FadeOutUpTiles : public GridEffectOf<FadeOutUpTiles, FadeOutTRTiles> {
public:
    float testFunc(const Size& pos, float time) override;
};

class FadeOutDownTiles : public GridEffectOf<FadeOutDownTiles, FadeOutUpTiles> {
public:
    float testFunc(const Size& pos, float time) override;
};

// Flips the whole node around an axis: its grid is one tile.
class FlipX3D : public GridEffectOf<FlipX3D, Grid3DAction> {
public:
    bool initWithDuration(float duration);
    // False unless the size is one tile.
    bool initWithSize(const Size& gridSize, float duration);
};

class FlipY3D : public GridEffectOf<FlipY3D, FlipX3D> {};

class JumpTiles3D : public WaveEffectOf<JumpTiles3D, TiledGrid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int jumps, float amplitude) {
        return initWaves(duration, gridSize, jumps, amplitude);
    }
};

class Lens3D : public GridEffectOf<Lens3D, Grid3DAction>, public EffectCentre {
public:
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);
    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    bool isConcave() const { return _concave; }
    void setConcave(bool concave) { _concave = concave; }
    float getRadius() const { return _radius; }

protected:
    float _radius = 0;
    float _lensEffect = 0.7f;
    bool _concave = false;
};

class Liquid : public WaveEffectOf<Liquid, Grid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
        return initWaves(duration, gridSize, waves, amplitude);
    }
};

class PageTurn3D : public GridEffectOf<PageTurn3D, Grid3DAction> {};

class Ripple3D : public WaveEffectOf<Ripple3D, Grid3DAction>, public EffectCentre {
public:
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                          unsigned int waves, float amplitude);
    float getRadius() const { return _radius; }

protected:
    float _radius = 0;
};

// Shakes vertices (or tiles) by up to `range`, in depth too when asked.
template <class Self, class Base>
class ShakeEffectOf : public GridEffectOf<Self, Base> {
public:
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
        if (!this->GridAction::initWithDuration(duration, gridSize)) return false;
        _range = range;
        _shakeZ = shakeZ;
        return true;
    }
    int getRange() const { return _range; }
    bool getShakeZ() const { return _shakeZ; }

protected:
    int _range = 0;
    bool _shakeZ = false;
};

class Shaky3D : public ShakeEffectOf<Shaky3D, Grid3DAction> {};
class ShakyTiles3D : public ShakeEffectOf<ShakyTiles3D, TiledGrid3DAction> {};
class ShatteredTiles3D : public ShakeEffectOf<ShatteredTiles3D, TiledGrid3DAction> {};

// Moves every tile to another place, chosen on start from the seed.
class ShuffleTiles : public GridEffectOf<ShuffleTiles, TiledGrid3DAction> {
public:
    ShuffleTiles() = default;
    // A copy keeps the seed; it chooses its places when it starts.
    ShuffleTiles(const ShuffleTiles& model) : GridEffectOf(model), _seed(model._seed) {}
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed);
    void startWithTarget(Node* target) override;
    // How far the tile at `pos` moves: none before the action starts or for
    // a tile outside the grid.
    Size getDelta(const Size& pos) const;

protected:
    unsigned int _seed = 0;
    std::vector<unsigned int> _tilesOrder;  // tile index -> the index it moves to
};

// Splits the node into columns (rows) sliding apart.
class SplitCols : public GridEffectOf<SplitCols, TiledGrid3DAction> {
public:
    bool initWithDuration(float duration, unsigned int cols);
};

class SplitRows : public GridEffectOf<SplitRows, TiledGrid3DAction> {
public:
    bool initWithDuration(float duration, unsigned int rows);
};

// Switches tiles off in an order chosen from the seed.
class TurnOffTiles : public GridEffectOf<TurnOffTiles, TiledGrid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int seed = 0);
    unsigned int getSeed() const { return _seed; }

protected:
    unsigned int _seed = 0;
};

class Twirl : public WaveEffectOf<Twirl, Grid3DAction>, public EffectCentre {
public:
    bool initWithDuration(float duration, const Size& gridSize, Vec2 position, unsigned int twirls,
                          float amplitude);
};

class Waves : public WaveEffectOf<Waves, Grid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);
    bool isHorizontal() const { return _horizontal; }
    bool isVertical() const { return _vertical; }

protected:
    bool _horizontal = false;
    bool _vertical = false;
};

class Waves3D : public WaveEffectOf<Waves3D, Grid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
        return initWaves(duration, gridSize, waves, amplitude);
    }
};

class WavesTiles3D : public WaveEffectOf<WavesTiles3D, TiledGrid3DAction> {
public:
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
        return initWaves(duration, gridSize, waves, amplitude);
    }
};

}  // namespace veng
