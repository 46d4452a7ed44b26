// A node that draws its child particle systems from one texture atlas. The
// stand-in draws nothing: it keeps the atlas (always one: its texture and
// capacity) and the blend function, and names itself the batch node of the
// systems it holds as children.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/base/RefPtr.h"

namespace veng {

class ParticleSystem;
class Texture2D;

class ParticleBatchNode : public Node {
public:
    static const int DEFAULT_CAPACITY = 500;

    // Null when the image cannot be read or the capacity is negative.
    static ParticleBatchNode* create(const std::string& fileImage, int capacity = DEFAULT_CAPACITY);
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);

    // Starts with an empty atlas (no texture, no room).
    ParticleBatchNode();
    ~ParticleBatchNode() override;

    // False (the atlas kept as it was) for a null texture or a negative capacity.
    virtual bool initWithTexture(Texture2D* texture, int capacity);
    // The image is loaded through the director's texture cache.
    virtual bool initWithFile(const std::string& fileImage, int capacity);

    virtual Texture2D* getTexture() const { return getTextureAtlas()->getTexture(); }
    virtual void setTexture(Texture2D* texture) { getTextureAtlas()->setTexture(texture); }
    // Retained. A null atlas is refused, so the node always has one.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) {
        if (atlas) _textureAtlas = atlas;
    }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // Adds the system as a child (when it is not one yet) at that atlas index.
    virtual void insertChild(ParticleSystem* system, int index);
    // Removes the child at that place in the child list; out of range does nothing.
    virtual void removeChildAtIndex(int index, bool doCleanup);
    // Hides one particle's quad: the stand-in keeps no quads.
    virtual void disableParticle(int /*particleIndex*/) {}

private:
    friend class ParticleSystem;
    void remember(ParticleSystem* system) { _namedBy.push_back(system); }
    void forget(ParticleSystem* system);

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // The systems whose batch node this is; told when it goes.
    std::vector<ParticleSystem*> _namedBy;
};

}  // namespace veng
