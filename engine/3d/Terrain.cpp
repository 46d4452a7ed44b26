/*
 * Keeps a terrain's parameters and answers height and normal queries as for a flat plane. The
 * height-map setters change only the stored path, which no query here reads, so getHeight gives 0
 * whichever map is set.
 */
#include "engine/3d/Terrain.h"

#include "engine/base/CallObserver.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

Terrain::Terrain() = default;

Terrain::~Terrain() = default;

Terrain* Terrain::create(TerrainData& parameter, CrackFixedType fixedType) {
    noteCall("Terrain::create", parameter._heightMapSrc, parameter._alphaMapSrc, fixedType);
    auto* terrain = new Terrain();
    terrain->_data = parameter;
    terrain->_alphaMapSrc = parameter._alphaMapSrc ? parameter._alphaMapSrc : "";
    // The struct copy left this pointer on the caller's text. It is aimed at the member string
    // only after that string is filled, since assigning to a string can move its buffer. Null
    // stays null, distinct from an empty name.
    terrain->_data._alphaMapSrc = parameter._alphaMapSrc ? terrain->_alphaMapSrc.c_str() : nullptr;
    terrain->_crackFixedType = fixedType;
    terrain->autorelease();
    return terrain;
}

bool Terrain::initHeightMap(const std::string& heightMap) {
    noteCall("Terrain::initHeightMap", heightMap);
    if (heightMap.empty() || !FileUtils::getInstance()->isFileExist(heightMap)) return false;
    _data._heightMapSrc = heightMap;
    return true;
}

void Terrain::resetHeightMap(const std::string& heightMap) {
    noteCall("Terrain::resetHeightMap", heightMap);
    // Unlike initHeightMap, stores the path without testing that the file exists.
    _data._heightMapSrc = heightMap;
}

void Terrain::reload() { noteCall("Terrain::reload"); }

float Terrain::getHeight(float x, float z, Vec3* normal) const {
    noteCall("Terrain::getHeight", x, z, normal);
    if (normal) normal->set(0, 1, 0);
    return 0;
}

// The y of pos is passed as z.
float Terrain::getHeight(const Vec2& pos, Vec3* normal) const { return getHeight(pos.x, pos.y, normal); }

float Terrain::getImageHeight(int pixelX, int pixelY) const {
    noteCall("Terrain::getImageHeight", pixelX, pixelY);
    return 0;
}

Vec3 Terrain::getNormal(int pixelX, int pixelY) const {
    noteCall("Terrain::getNormal", pixelX, pixelY);
    return Vec3(0, 1, 0);
}

Vec2 Terrain::convertToTerrainSpace(const Vec2& worldSpace) const {
    const Vec2& origin = getPosition();
    // With the terrain at (10, 4), the point (12, 7) becomes (2, 3); scale and rotation do not
    // enter.
    return Vec2(worldSpace.x - origin.x, worldSpace.y - origin.y);
}

void Terrain::setDetailMap(unsigned int index, DetailMap detailMap) {
    // Indexes from 4 up are ignored, and so is -1, which turns into a huge unsigned value.
    if (index < 4) _data._detailMaps[index] = detailMap;
}

void Terrain::setAlphaMap(Texture2D* texture) { _alphaMap = texture; }

void Terrain::setLODDistance(float lod1, float lod2, float lod3) {
    noteCall("Terrain::setLODDistance", lod1, lod2, lod3);
}

}  // namespace veng
