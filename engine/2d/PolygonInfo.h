// The triangle mesh a sprite can be drawn as. A plain record, not reference
// counted. The stand-in keeps the counts of a mesh, not its vertices, with
// the public rectangle and file name that scripts read and write.
#pragma once

#include <string>

#include "engine/math/Geometry.h"

namespace veng {

// The vertex layout of one sprite quad; nothing here reads one's content.
struct V3F_C4B_T2F_Quad;

class PolygonInfo {
public:
    PolygonInfo() = default;
    virtual ~PolygonInfo() = default;

    // One quad: four vertices, two triangles covering it. Null leaves the
    // record as it is.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    unsigned int getVertCount() const { return _vertCount; }
    unsigned int getTriaglesCount() const { return _indexCount / 3; }
    // The area the triangles cover; without vertices there is none.
    float getArea() const { return 0; }

    Rect rect;
    std::string filename;

private:
    unsigned int _vertCount = 0;
    unsigned int _indexCount = 0;
};

}  // namespace veng
