// The engine's cache of OpenGL state that its own drawing switches often:
// which generic vertex attributes are enabled. Calls that go straight to
// OpenGL (the scripts' "gl" table) bypass it.
#pragma once

#include <cstdint>

namespace veng {
namespace GL {

// Bits of enableVertexAttribs: bit i stands for vertex attribute i.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1u << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1u << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1u << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1u << 3,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// The attributes the cache tracks (bits above are ignored).
constexpr int kMaxVertexAttribs = 16;

// Enables the attributes whose bits are set and disables the others, calling
// OpenGL only for those whose state differs from the cached one. Without a
// current context nothing is called and the cache is left as it was.
void enableVertexAttribs(uint32_t flags);
// The flags the cache believes are enabled.
uint32_t enabledVertexAttribs();
// Forgets the cached state (a new context starts with every attribute off).
void invalidateStateCache();
// Moves on at every invalidateStateCache: GL names made under another
// generation belong to a context that may be gone.
unsigned contextGeneration();

}  // namespace GL
}  // namespace veng
