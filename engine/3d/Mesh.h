// One mesh of a 3-D sprite: its name, texture, material, blend function and
// visibility are kept; it holds no vertices, since no model format is parsed
// here, and draws nothing.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/3d/MeshVertexAttrib.h"

namespace veng {

class GLProgramState;
class Material;
class Renderer;
class Texture2D;

// The skin and the index buffers of a mesh; nothing here makes them.
class MeshSkin : public Ref {};
class MeshIndexData : public Ref {};

class Mesh : public Ref {
public:
    Mesh();
    ~Mesh() override;

    // Kept, retained; null clears it.
    void setTexture(Texture2D* texture);
    // Through the texture cache; a file that does not load clears it.
    void setTexture(const std::string& texPath);
    Texture2D* getTexture() const { return _texture; }

    void setMaterial(Material* material);
    Material* getMaterial() const { return _material; }
    void setGLProgramState(GLProgramState* state);

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blend = blendFunc; }
    bool isVisible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    void setForce2DQueue(bool force2D) { _force2DQueue = force2D; }

    ssize_t getVertexSizeInBytes() const { return 0; }
    ssize_t getMeshVertexAttribCount() const { return 0; }
    // A zero attribute: the mesh has no vertex layout.
    const MeshVertexAttrib& getMeshVertexAttribute(int index) const;
    void calculateAABB() {}
    void setMeshIndexData(MeshIndexData* indexData);
    void setSkin(MeshSkin* skin);
    // Draws nothing; noted for the tests.
    void draw(Renderer* renderer, float globalZ, const Mat4& transform, unsigned int flags,
              unsigned int lightMask, const Vec4& color, bool forceDepthWrite);

private:
    std::string _name;
    RefPtr<Texture2D> _texture;
    RefPtr<Material> _material;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _visible = true;
    bool _force2DQueue = false;
};

}  // namespace veng
