/*
 * Sets a mesh record to one quad's counts, ignoring its vertices.
 */
#include "engine/2d/PolygonInfo.h"

namespace veng {

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    if (!quad) return;
    _vertCount = 4;
    _indexCount = 6;
}

}  // namespace veng
