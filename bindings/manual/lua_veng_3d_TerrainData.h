// The table form of a terrain's parameters:
//   {_chunkSize = {width, height}, _heightMapSrc, _alphaMapSrc,
//    _detailMaps = {{_detailMapSrc, _detailMapSize}, ...}, _mapHeight,
//    _mapScale, _detailMapAmount, _skirtHeightRatio}
#pragma once

#include <string>

#include "engine/3d/Terrain.h"

struct lua_State;

// Fills `outValue` from the table at `lo`; keys that are nil keep the
// structure's defaults (the alpha map then names the empty string). At most
// four detail maps are read, as many as the structure holds. The alpha
// map's name is copied into `alphaMapText`, which the structure then points
// into, so it stays valid however the value was converted. False only for a
// null state or structure.
bool read_terrain_data_from_lua(lua_State* L, int lo, veng::Terrain::TerrainData* outValue,
                                const char* funcName, std::string* alphaMapText);

// Pushes the table form of `inValue`: the height map only when named, the
// alpha map only when set, always four detail maps. Nothing for a null state.
void push_terrain_data_to_lua(lua_State* L, const veng::Terrain::TerrainData& inValue);
