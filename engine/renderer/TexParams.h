// The sampling parameters of a texture: GL filter and wrap enumerations.
// Texture2D names this type _TexParams.
#pragma once

namespace veng {

struct TexParams {
    unsigned int minFilter = 0;
    unsigned int magFilter = 0;
    unsigned int wrapS = 0;
    unsigned int wrapT = 0;
};

}  // namespace veng
