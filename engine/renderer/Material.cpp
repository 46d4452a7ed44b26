/*
 * Builds the tree of materials, techniques and passes, in which each level is a render state
 * linked to its parent. Factories return autoreleased objects and set the parent; the add methods
 * set it again and append to the owner's list. Cloning goes top down: each level copies its own
 * settings, clones its children and moves those clones under the new parent. Binding and unbinding
 * just report the call.
 */
#include "engine/renderer/Material.h"

#include <algorithm>
#include <functional>
#include <new>

#include "engine/base/CallObserver.h"

namespace veng {

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new (std::nothrow) StateBlock();
    if (block) block->autorelease();
    return block;
}

void RenderState::initialize() { noteCall("RenderState::initialize"); }

RenderState::RenderState() { _stateBlock = StateBlock::create(); }

// Unlinks both ways: this state leaves its parent's list, and its children lose their pointer to
// it, so neither side refers to a destroyed object.
RenderState::~RenderState() {
    setParent(nullptr);
    for (RenderState* child : _namedBy) child->_parent = nullptr;
}

// Keeps the link two-sided: a state with a parent is listed in that parent's _namedBy. The erase
// depends on this, as it expects find to succeed. Setting the same parent again returns early, so
// no duplicate entry arises.
void RenderState::setParent(RenderState* parent) {
    if (parent == _parent) return;
    if (_parent) {
        auto& siblings = _parent->_namedBy;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    _parent = parent;
    if (parent) parent->_namedBy.push_back(this);
}

void RenderState::bind(Pass* pass) { noteCall("RenderState::bind", pass); }

// Climbs to the ancestor just beneath `below`. For a pass in a technique in a material, null gives
// the material and the material gives the technique. Starting at `below` itself gives null; if
// `below` is not an ancestor, the root is returned.
RenderState* RenderState::getTopmost(RenderState* below) {
    for (RenderState* state = this; state && state != below; state = state->_parent) {
        if (!state->_parent || state->_parent == below) return state;
    }
    return nullptr;
}

// Name, texture and state block are taken over, but the parent link is not; cloning sets that
// separately.
void RenderState::copyStateFrom(const RenderState& other) {
    _name = other._name;
    _texture = other.getTexture();
    _stateBlock = other.getStateBlock();
}

// ---- Pass ----

Pass* Pass::create(Technique* technique) {
    auto* pass = new (std::nothrow) Pass();
    if (!pass) return nullptr;
    pass->setParent(technique);
    pass->autorelease();
    return pass;
}

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* state) {
    if (!state) return nullptr;
    Pass* pass = create(technique);
    if (pass) pass->_glProgramState = state;
    return pass;
}

void Pass::bind(const Mat4& modelView) { noteCall("Pass::bind", modelView.m[0], modelView.m[15]); }

void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    noteCall("Pass::bind", modelView.m[0], modelView.m[15], bindAttributes);
}

void Pass::unbind() { noteCall("Pass::unbind"); }

Pass* Pass::clone() const {
    // The copy starts under the original's technique without entering its pass list;
    // Technique::clone then moves it to the new technique.
    Pass* copy = create(static_cast<Technique*>(getParent()));
    if (!copy) return nullptr;
    copy->copyStateFrom(*this);
    copy->_glProgramState = getGLProgramState();
    copy->_vertexAttribBinding = getVertexAttributeBinding();
    return copy;
}

// Hashes addresses, not contents, so equal settings in two separate blocks usually differ. The
// shift keeps the XOR from being symmetric in the two pointers, and the last line folds the upper
// 32 bits into the lower ones.
unsigned int Pass::getHash() const {
    // Passes on the same program state with the same settings draw alike.
    size_t hash = std::hash<const void*>()(static_cast<GLProgramState*>(_glProgramState)) ^
                  (std::hash<const void*>()(static_cast<StateBlock*>(_stateBlock)) << 1);
    return static_cast<unsigned int>(hash ^ (hash >> 32));
}

// ---- Technique ----

Technique* Technique::create(Material* material) {
    auto* technique = new (std::nothrow) Technique();
    if (!technique) return nullptr;
    technique->setParent(material);
    technique->autorelease();
    return technique;
}

Technique* Technique::createWithGLProgramState(Material* material, GLProgramState* state) {
    if (!state) return nullptr;
    Technique* technique = create(material);
    if (technique) technique->addPass(Pass::createWithGLProgramState(technique, state));
    return technique;
}

Technique* Technique::clone() const {
    Technique* copy = create(static_cast<Material*>(getParent()));
    if (!copy) return nullptr;
    copy->copyStateFrom(*this);
    // Pass order is kept, and a pass that could not be cloned is left out.
    for (Pass* pass : _passes) {
        Pass* passCopy = pass->clone();
        if (passCopy) {
            passCopy->setParent(copy);
            copy->_passes.pushBack(passCopy);
        }
    }
    return copy;
}

void Technique::addPass(Pass* pass) {
    if (!pass) return;
    pass->setParent(this);
    _passes.pushBack(pass);
}

// ---- Material ----

Material* Material::create() {
    auto* material = new (std::nothrow) Material();
    if (material) material->autorelease();
    return material;
}

Material* Material::createWithFilename(const std::string& /*path*/) { return nullptr; }

Material* Material::createWithGLStateProgram(GLProgramState* state) {
    if (!state) return nullptr;
    Material* material = create();
    if (material) material->addTechnique(Technique::createWithGLProgramState(material, state));
    return material;
}

Material* Material::createWithProperties(Properties* /*properties*/) { return nullptr; }

Material* Material::clone() const {
    Material* copy = create();
    if (!copy) return nullptr;
    copy->copyStateFrom(*this);
    for (Technique* technique : _techniques) {
        Technique* techniqueCopy = technique->clone();
        if (!techniqueCopy) continue;
        techniqueCopy->setParent(copy);
        copy->_techniques.pushBack(techniqueCopy);
        // Maps the current technique to its counterpart, so the copy does not select a technique
        // of the original.
        if (technique == _currentTechnique) copy->_currentTechnique = techniqueCopy;
    }
    return copy;
}

// An unknown name leaves the current technique unchanged.
void Material::setTechnique(const std::string& name) {
    if (Technique* technique = getTechniqueByName(name)) _currentTechnique = technique;
}

// With duplicate names the one added first is returned.
Technique* Material::getTechniqueByName(const std::string& name) const {
    for (Technique* technique : _techniques) {
        if (technique->getName() == name) return technique;
    }
    return nullptr;
}

void Material::addTechnique(Technique* technique) {
    if (!technique) return;
    technique->setParent(this);
    _techniques.pushBack(technique);
    // The first technique added becomes current, so a material made from a program state has one
    // selected without a setTechnique call.
    if (!_currentTechnique) _currentTechnique = technique;
}

}  // namespace veng
