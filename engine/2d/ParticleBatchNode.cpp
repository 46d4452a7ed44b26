/*
 * Ties particle systems to one shared texture atlas and keeps an unretained list of the systems
 * that name this node as theirs. The link has two ends: ParticleSystem::setBatchNode calls
 * remember and forget here, and the destructor clears the systems' ends. Both factories go through
 * initWithTexture, where the arguments are checked.
 */
#include "engine/2d/ParticleBatchNode.h"

#include <algorithm>

#include "engine/2d/ParticleSystem.h"
#include "engine/base/Creation.h"
#include "engine/director/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

ParticleBatchNode* ParticleBatchNode::create(const std::string& fileImage, int capacity) {
    return createInitialized<ParticleBatchNode>(
        [&](ParticleBatchNode* b) { return b->initWithFile(fileImage, capacity); });
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    return createInitialized<ParticleBatchNode>(
        [&](ParticleBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

// getTexture and setTexture dereference the atlas unchecked, so one must exist before any init
// runs.
ParticleBatchNode::ParticleBatchNode() { _textureAtlas = TextureAtlas::createWithTexture(nullptr, 0); }

// Writes the field directly: setBatchNode would call forget and erase from the list while this
// loop walks it.
ParticleBatchNode::~ParticleBatchNode() {
    // The systems naming this node outlive it only without a batch node.
    for (ParticleSystem* system : _namedBy) system->_batchNode = nullptr;
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    // Zero capacity passes.
    if (!texture || capacity < 0) return false;
    _textureAtlas = TextureAtlas::createWithTexture(texture, capacity);
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& fileImage, int capacity) {
    // An empty name skips the cache and fails as a null texture.
    Texture2D* texture =
        fileImage.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(fileImage);
    return initWithTexture(texture, capacity);
}

void ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
    if (!system) return;
    // At its index as it joins, before its handlers run.
    auto place = [&] { system->setAtlasIndex(index); };
    // An existing child only gets the new index and is not added again.
    if (system->getParent() == this)
        place();
    else
        addRecorded(this, system, [&] { addChild(system); }, place);
}

void ParticleBatchNode::removeChildAtIndex(int index, bool doCleanup) {
    if (index < 0 || index >= getChildrenCount()) return;
    removeChild(getChildren().at(index), doCleanup);
}

void ParticleBatchNode::forget(ParticleSystem* system) {
    _namedBy.erase(std::remove(_namedBy.begin(), _namedBy.end(), system), _namedBy.end());
}

}  // namespace veng
