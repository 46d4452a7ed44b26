// The render-state hierarchy of materials: a material holds an ordered list
// of techniques, a technique an ordered list of passes, and each of the three
// is a render state (a name, a texture and a state block). A child names its
// parent (pass -> technique -> material) without holding it; a state that
// goes is forgotten by every state naming it.
//
// The stand-in draws nothing: binding and unbinding a pass, binding a render
// state for a pass and the process-wide initialisation are noted as calls
// (engine/base/CallObserver.h). A material file is not read, and
// neither are properties: both creators answer null.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Material;
class Pass;
class Properties;
class Technique;

// A pass's vertex layout. No creator makes one: scripts only ever pass nil.
class VertexAttribBinding : public Ref {};

class RenderState : public Ref {
public:
    // The fixed-function settings (blending, depth, culling) of a state.
    class StateBlock : public Ref {
    public:
        static StateBlock* create();
    };

    static void initialize();

    void setTexture(Texture2D* texture) { _texture = texture; }
    Texture2D* getTexture() const { return _texture; }
    virtual void bind(Pass* pass);
    virtual std::string getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    StateBlock* getStateBlock() const { return _stateBlock; }
    // The highest state above this one whose parent is `below` (or that has
    // no parent); null when this state is `below` itself.
    RenderState* getTopmost(RenderState* below);
    RenderState* getParent() const { return _parent; }

protected:
    RenderState();
    ~RenderState() override;
    // Name, texture and state block of `other` into this state.
    void copyStateFrom(const RenderState& other);
    void setParent(RenderState* parent);

    std::string _name;
    RefPtr<Texture2D> _texture;
    RefPtr<StateBlock> _stateBlock;

private:
    RenderState* _parent = nullptr;      // not retained: cleared when it goes
    std::vector<RenderState*> _namedBy;  // the states whose parent this is
};

class Pass : public RenderState {
public:
    // A pass of `technique` (which may be null); it does not add itself to
    // the technique's list.
    static Pass* create(Technique* technique);
    // Null when there is no program state.
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* state);

    void bind(const Mat4& modelView);
    void bind(const Mat4& modelView, bool bindAttributes);
    void unbind();
    Pass* clone() const;
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }
    void setVertexAttribBinding(VertexAttribBinding* binding) { _vertexAttribBinding = binding; }
    unsigned int getHash() const;

private:
    friend class Technique;
    Pass() = default;

    RefPtr<GLProgramState> _glProgramState;
    RefPtr<VertexAttribBinding> _vertexAttribBinding;
};

class Technique : public RenderState {
public:
    static Technique* create(Material* material);
    // A technique of one pass on `state`; null when there is no state.
    static Technique* createWithGLProgramState(Material* material, GLProgramState* state);

    ssize_t getPassCount() const { return _passes.size(); }
    // A copy with copies of the passes, which name the copy as their parent.
    Technique* clone() const;
    // Null passes are ignored.
    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return _passes; }
    // Null outside the list.
    Pass* getPassByIndex(ssize_t index) const { return _passes.at(index); }

private:
    friend class Material;
    Technique() = default;

    Vector<Pass*> _passes;
};

class Material : public RenderState {
public:
    // An empty material, for code that builds one technique by technique.
    static Material* create();
    // Material files are not read: always null.
    static Material* createWithFilename(const std::string& path);
    // One technique of one pass on `state`; null when there is no state.
    static Material* createWithGLStateProgram(GLProgramState* state);
    // Properties are not read: always null.
    static Material* createWithProperties(Properties* properties);

    // A copy with copies of the techniques; the copy's current technique is
    // the copy of this one's.
    Material* clone() const;
    ssize_t getTechniqueCount() const { return _techniques.size(); }
    // Null outside the list.
    Technique* getTechniqueByIndex(ssize_t index) const { return _techniques.at(index); }
    const Vector<Technique*>& getTechniques() const { return _techniques; }
    // The first technique of that name becomes current; an unknown name
    // leaves the current one.
    void setTechnique(const std::string& name);
    Technique* getTechniqueByName(const std::string& name) const;
    // Null techniques are ignored; the first one added becomes current.
    void addTechnique(Technique* technique);
    Technique* getTechnique() const { return _currentTechnique; }

private:
    Material() = default;

    Vector<Technique*> _techniques;
    RefPtr<Technique> _currentTechnique;  // one of _techniques
};

}  // namespace veng
