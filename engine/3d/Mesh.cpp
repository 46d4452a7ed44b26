/*
 * Keeps a mesh's texture and material, the texture given either directly or as a path resolved
 * through the director's texture cache. The setters for program state, index data and skin only
 * note their calls, and so does drawing.
 */
#include "engine/3d/Mesh.h"

#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

Mesh::Mesh() = default;

Mesh::~Mesh() = default;

void Mesh::setTexture(Texture2D* texture) {
    noteCall("Mesh::setTexture", texture);
    _texture = texture;
}

void Mesh::setTexture(const std::string& texPath) {
    noteCall("Mesh::setTexture", texPath);
    // Replaces the current texture with whatever addImage returns, without checking the result.
    _texture = Director::getInstance()->getTextureCache()->addImage(texPath);
}

void Mesh::setMaterial(Material* material) { _material = material; }

void Mesh::setGLProgramState(GLProgramState* state) { noteCall("Mesh::setGLProgramState", state); }

const MeshVertexAttrib& Mesh::getMeshVertexAttribute(int index) const {
    noteCall("Mesh::getMeshVertexAttribute", index);
    // A static, so the returned reference stays valid after the call. Every index, in or out of
    // range, gets this same empty attribute.
    static const MeshVertexAttrib none{};
    return none;
}

void Mesh::setMeshIndexData(MeshIndexData* indexData) { noteCall("Mesh::setMeshIndexData", indexData); }

void Mesh::setSkin(MeshSkin* skin) { noteCall("Mesh::setSkin", skin); }

void Mesh::draw(Renderer* renderer, float globalZ, const Mat4& transform, unsigned int flags,
                unsigned int lightMask, const Vec4& color, bool forceDepthWrite) {
    (void)transform;
    (void)color;
    // Nothing is submitted to the renderer; the pointer is only passed along in the note.
    noteCall("Mesh::draw", renderer, globalZ, flags, lightMask, forceDepthWrite);
}

}  // namespace veng
