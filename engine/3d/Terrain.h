// Height-map terrain. Height maps are not decoded here: a terrain keeps the
// parameters it was made with and is flat, height 0 with the normal
// (0, 1, 0) everywhere.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec3.h"

namespace veng {

class Texture2D;

class Terrain : public Node {
public:
    // How neighbouring chunks of different detail are joined.
    enum class CrackFixedType : int {
        SKIRT = 0,
        INCREASE_LOWER = 1,
    };

    struct DetailMap {
        DetailMap() = default;
        DetailMap(const std::string& detailMapSrc, float size = 35)
            : _detailMapSrc(detailMapSrc), _detailMapSize(size) {}
        std::string _detailMapSrc;
        float _detailMapSize = 35;
    };

    // The parameters a terrain is made from. The alpha map's name is the
    // caller's text; a terrain keeps its own copy of it.
    struct TerrainData {
        TerrainData() = default;
        Size _chunkSize = Size(32, 32);
        std::string _heightMapSrc;
        const char* _alphaMapSrc = nullptr;
        DetailMap _detailMaps[4];
        float _mapHeight = 2;
        float _mapScale = 0.1f;
        int _detailMapAmount = 0;
        float _skirtHeightRatio = 1;
    };

    static Terrain* create(TerrainData& parameter, CrackFixedType fixedType = CrackFixedType::INCREASE_LOWER);

    // The parameters kept, the alpha map's name as the terrain's own copy.
    const TerrainData& getTerrainData() const { return _data; }
    CrackFixedType getCrackFixedType() const { return _crackFixedType; }

    bool initHeightMap(const std::string& heightMap);
    bool initTextures() { return true; }
    bool initProperties() { return true; }
    void resetHeightMap(const std::string& heightMap);
    void reload();

    // The height under (x, z) of the terrain's plane; `normal`, when given,
    // gets the surface normal there.
    float getHeight(float x, float z, Vec3* normal = nullptr) const;
    float getHeight(const Vec2& pos, Vec3* normal = nullptr) const;
    std::vector<float> getHeightData() const { return {}; }
    float getImageHeight(int pixelX, int pixelY) const;
    Vec3 getNormal(int pixelX, int pixelY) const;
    float getMaxHeight() const { return 0; }
    float getMinHeight() const { return 0; }
    Size getTerrainSize() const { return Size(0, 0); }
    // The point relative to the terrain's origin.
    Vec2 convertToTerrainSpace(const Vec2& worldSpace) const;

    void setDetailMap(unsigned int index, DetailMap detailMap);
    void setMaxDetailMapAmount(int maxValue) { _maxDetailMapAmount = maxValue; }
    void setDrawWire(bool boolValue) { _drawWire = boolValue; }
    void setIsEnableFrustumCull(bool boolValue) { _frustumCull = boolValue; }
    void setAlphaMap(Texture2D* texture);
    void setSkirtHeightRatio(float ratio) { _data._skirtHeightRatio = ratio; }
    void setLODDistance(float lod1, float lod2, float lod3);

    Terrain();
    ~Terrain() override;

private:
    TerrainData _data;
    std::string _alphaMapSrc;  // what _data._alphaMapSrc points into
    CrackFixedType _crackFixedType = CrackFixedType::INCREASE_LOWER;
    RefPtr<Texture2D> _alphaMap;
    int _maxDetailMapAmount = 4;
    bool _drawWire = false;
    bool _frustumCull = true;
};

}  // namespace veng
