// 3-D sprites made from model files, their attachment points and the cache
// of loaded model data. No model format is parsed here: a sprite loads only
// from a file that exists, and then holds no meshes and an empty skeleton.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"
#include "engine/3d/BoundingVolumes.h"
#include "engine/3d/Skeleton3D.h"
#include "engine/base/Types.h"

namespace veng {

class Material;
class Mesh;
class Texture2D;

// A node that follows a bone of a sprite's skeleton.
class AttachNode : public Node {
public:
    AttachNode() = default;
    // An attachment to `attachBone`; a null bone gives one that follows none.
    static AttachNode* create(Bone3D* attachBone);

private:
    RefPtr<Bone3D> _attachBone;  // kept as given
};

class Sprite3D : public Node {
public:
    // An empty sprite.
    static Sprite3D* create();
    // Null unless the model file exists.
    static Sprite3D* create(const std::string& modelPath);
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);
    // Loads in the background and calls `callback` on the main thread on a
    // later frame with the sprite (null when the model does not load) and
    // `callbackparam`.
    static void createAsync(const std::string& modelPath,
                            const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam);
    static void createAsync(const std::string& modelPath, const std::string& texturePath,
                            const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam);

    bool initWithFile(const std::string& path);

    void setTexture(Texture2D* texture);
    void setTexture(const std::string& texFile);
    void setMaterial(Material* material);
    void setMaterial(Material* material, int meshIndex);
    Material* getMaterial(int meshIndex) const;

    Mesh* getMesh() const { return nullptr; }
    ssize_t getMeshCount() const { return 0; }
    Mesh* getMeshByIndex(int index) const;
    Mesh* getMeshByName(const std::string& name) const;
    Skeleton3D* getSkeleton() const { return _skeleton; }

    // Null: there are no bones to attach to.
    AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    void setBlendFunc(const BlendFunc& blendFunc) { _blend = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setCullFaceEnabled(bool enable);
    void setCullFace(unsigned int cullFace);
    unsigned int getLightMask() const { return _lightMask; }
    void setLightMask(unsigned int mask) { _lightMask = mask; }
    bool isForceDepthWrite() const { return _forceDepthWrite; }
    void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
    void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }

    // The box around the sprite's meshes; empty while it has none. Scripts
    // may hold it, so the sprite reports it gone with itself.
    const AABB& getAABB() const { return _aabb; }

    Sprite3D() = default;
    ~Sprite3D() override;

private:
    std::string _modelPath;
    RefPtr<Skeleton3D> _skeleton;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    unsigned int _lightMask = 0xFFFF;
    bool _forceDepthWrite = false;
    bool _force2DQueue = false;
    AABB _aabb;
};

// The model data loaded so far, shared by the sprites made from one file.
// Not reference counted: the shared cache is a plain singleton.
class Sprite3DCache {
public:
    Sprite3DCache() = default;
    virtual ~Sprite3DCache() = default;

    static Sprite3DCache* getInstance();
    // Scripts holding the shared cache are cut loose from it.
    static void destroyInstance();

    void removeSprite3DData(const std::string& key);
    void removeAllSprite3DData();
};

}  // namespace veng
