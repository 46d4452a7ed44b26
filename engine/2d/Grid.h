// Grids: the mesh of tiles a node is drawn through while a grid action
// deforms it. This engine draws nothing through them; a grid keeps its size
// in tiles, the step between its vertices, whether it is active, how many
// more runs reuse it and whether its texture is flipped.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

class Node;

class GridBase : public Ref {
public:
    GridBase() = default;
    // Null when the size has no tiles.
    static GridBase* create(const Size& gridSize);
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);
    // False when the size has no tiles: a grid needs at least one.
    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);

    const Size& getGridSize() const { return _gridSize; }
    void setGridSize(const Size& gridSize) { _gridSize = gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) { _step = step; }
    bool isActive() const { return _active; }
    void setActive(bool active) { _active = active; }
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    bool isTextureFlipped() const { return _textureFlipped; }
    void setTextureFlipped(bool flipped) { _textureFlipped = flipped; }
    Texture2D* getTexture() const { return _texture; }

    // One run of an action on the grid used up.
    void reuse();

    // The drawing steps around a node: nothing is drawn here.
    void beforeDraw() {}
    void afterDraw(Node* /*target*/) {}
    void beforeBlit() {}
    void blit() {}
    void afterBlit() {}
    void calculateVertexPoints() {}
    void set2DProjection() {}

protected:
    template <class T>
    static T* createGrid(const Size& gridSize, Texture2D* texture, bool flipped);

    Size _gridSize;
    Vec2 _step;
    bool _active = false;
    int _reuseGrid = 0;
    bool _textureFlipped = false;
    RefPtr<Texture2D> _texture;  // kept as given: the grid draws nothing with it
};

// The grid whose vertices move one by one.
class Grid3D : public GridBase {
public:
    Grid3D() = default;
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
    void setNeedDepthTestForBlit(bool need) { _needDepthTestForBlit = need; }

protected:
    bool _needDepthTestForBlit = false;
};

// The grid whose tiles move one by one.
class TiledGrid3D : public GridBase {
public:
    TiledGrid3D() = default;
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
};

}  // namespace veng
