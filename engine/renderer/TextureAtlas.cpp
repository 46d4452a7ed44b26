/*
 * Creates an autoreleased atlas that records a texture and a capacity, and raises that capacity on
 * request; a caller that keeps the atlas must retain it.
 */
#include "engine/renderer/TextureAtlas.h"

#include <new>

namespace veng {

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity) {
    if (capacity < 0) return nullptr;
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return nullptr;
    atlas->_texture = texture;
    atlas->_capacity = capacity;
    atlas->autorelease();
    return atlas;
}

void TextureAtlas::resizeCapacity(ssize_t capacity) {
    if (capacity > _capacity) _capacity = capacity;
}

}  // namespace veng
