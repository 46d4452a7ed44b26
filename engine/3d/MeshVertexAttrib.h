// One attribute of a 3-D mesh's vertex layout.
#pragma once

namespace veng {

struct MeshVertexAttrib {
    int size = 0;           // number of components
    unsigned int type = 0;  // GL enumeration of a component
    int vertexAttrib = 0;   // which attribute (position, normal, ...)
    int attribSizeBytes = 0;
};

}  // namespace veng
