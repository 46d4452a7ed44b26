// A sprite that a bone shows. It only watches its bone (the bone's display
// manager holds the skin).
#pragma once

#include <string>

#include "engine/2d/Sprite.h"
#include "engine/base/WeakPointer.h"

namespace veng {

class Bone;

class Skin : public Sprite {
public:
    static Skin* create();
    // Null when the image does not load.
    static Skin* create(const std::string& pszFileName);
    static Skin* createWithSpriteFrameName(const std::string& pszSpriteFrameName);

    Skin() = default;

    virtual void setBone(Bone* bone);
    Bone* getBone() const;
    // The image or sprite frame the skin was made from.
    const std::string& getDisplayName() const { return _displayName; }
    virtual void updateArmatureTransform();
    Mat4 getNodeToWorldTransformAR() const { return getNodeToWorldTransform(); }

private:
    WeakPointer<Node> _bone;
    std::string _displayName;
};

}  // namespace veng
