/*
 * Remembers which vertex attributes are enabled and calls GL just for those that change; a
 * generation counter lets holders of GL names notice a reset.
 */
#include "engine/renderer/GLStateCache.h"

#include <GL/glew.h>

#include "engine/platform/GLViewImpl.h"

namespace veng {
namespace GL {

namespace {
uint32_t s_attributeFlags = 0;
}

void enableVertexAttribs(uint32_t flags) {
    // GLEW's entry points are pointers that stay null until loaded.
    if (!GLViewImpl::contextCurrent() || !glEnableVertexAttribArray || !glDisableVertexAttribArray) return;
    for (int i = 0; i < kMaxVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        if (wanted == ((s_attributeFlags & bit) != 0)) continue;
        if (wanted)
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        else
            glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
    // The mask is 0xFFFF, so bits 16 and up are not reported as enabled.
    s_attributeFlags = flags & ((1u << kMaxVertexAttribs) - 1);
}

uint32_t enabledVertexAttribs() { return s_attributeFlags; }

namespace {
unsigned s_contextGeneration = 0;
}  // namespace

void invalidateStateCache() {
    s_attributeFlags = 0;
    ++s_contextGeneration;
}

unsigned contextGeneration() { return s_contextGeneration; }

}  // namespace GL
}  // namespace veng
