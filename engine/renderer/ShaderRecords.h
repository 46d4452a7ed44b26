// What a shader program reports of its active uniforms and vertex attributes.
#pragma once

#include <string>

namespace veng {

struct Uniform {
    int location = 0;
    int size = 0;
    unsigned int type = 0;  // GL enumeration
    std::string name;
};

struct VertexAttrib {
    unsigned int index = 0;
    int size = 0;
    unsigned int type = 0;  // GL enumeration
    std::string name;
};

}  // namespace veng
