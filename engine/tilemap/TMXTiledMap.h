// A node that shows a TMX map, with one TMXLayer child per layer of the
// map.
#pragma once

#include "engine/tilemap/BasicTMXTiledMap.h"
#include "engine/tilemap/TMXLayer.h"

namespace veng {

class TMXTiledMap : public BasicTMXTiledMap<TMXTiledMap, TMXLayer> {};

}  // namespace veng
