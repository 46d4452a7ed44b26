// The quads a batch node draws from one texture. The stand-in keeps no
// quads: only the texture and the capacity the batch node asked for.
#pragma once

#include <sys/types.h>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace veng {

class TextureAtlas : public Ref {
public:
    // Null when the capacity is negative.
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture) { _texture = texture; }
    ssize_t getCapacity() const { return _capacity; }
    // Grows the capacity to at least `capacity`; never shrinks it.
    void resizeCapacity(ssize_t capacity);

private:
    TextureAtlas() = default;

    RefPtr<Texture2D> _texture;
    ssize_t _capacity = 0;
};

}  // namespace veng
