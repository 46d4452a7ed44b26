// The experimental tile map: a node that shows a TMX map (read by the core's
// map reader, TMXMapInfo) with one experimental TMXLayer child per layer of
// the map.
#pragma once

#include "engine/tilemap/BasicTMXTiledMap.h"
#include "engine/tilemap/experimental/TMXLayer.h"

namespace veng {
namespace experimental {

class TMXTiledMap : public BasicTMXTiledMap<TMXTiledMap, TMXLayer> {};

}  // namespace experimental
}  // namespace veng
