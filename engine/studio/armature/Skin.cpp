/*
 * Makes skins from nothing, an image file or a sprite frame through one shared creation helper,
 * and links each to its bone by a weak pointer.
 */
#include "engine/studio/armature/Skin.h"

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/studio/armature/Bone.h"

namespace veng {

Skin* Skin::create() {
    return createInitialized<Skin>([](Skin* skin) { return skin->init(); });
}

Skin* Skin::create(const std::string& pszFileName) {
    return createInitialized<Skin>([&](Skin* skin) {
        // Set before the image loads, so the name is already in place while the sprite
        // initializes.
        skin->_displayName = pszFileName;
        return skin->initWithFile(pszFileName);
    });
}

Skin* Skin::createWithSpriteFrameName(const std::string& pszSpriteFrameName) {
    return createInitialized<Skin>([&](Skin* skin) {
        skin->_displayName = pszSpriteFrameName;
        return skin->initWithSpriteFrameName(pszSpriteFrameName);
    });
}

void Skin::setBone(Bone* bone) { _bone = bone; }

// The pointer is stored as a Node; the cast back relies on setBone having put a Bone there.
Bone* Skin::getBone() const { return static_cast<Bone*>(_bone.get()); }

void Skin::updateArmatureTransform() { noteCall("Skin::updateArmatureTransform"); }

}  // namespace veng
