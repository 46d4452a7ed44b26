#include "engine/studio/armature/Bone.h"

#include "engine/actions/Action.h"
#include "engine/base/CallObserver.h"
#include "engine/base/RefPtr.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Tween.h"

namespace veng {

Bone* Bone::create() { return create(""); }

Bone* Bone::create(const std::string& name) {
    auto* bone = new Bone();
    bone->init(name);
    bone->autorelease();
    return bone;
}

Bone::Bone() = default;

Bone::~Bone() {
    _childArmature = nullptr;
    _displayManager = nullptr;
    _tween = nullptr;
    _tweenData = nullptr;
    _worldInfo = nullptr;
    _boneData = nullptr;
}

bool Bone::init(const std::string& name) {
    setName(name);
    _tweenData = FrameData::create();
    _worldInfo = BaseData::create();
    _tween = Tween::create(this);
    _displayManager = DisplayManager::create(this);
    return true;
}

void Bone::addDisplay(Node* display, int index) {
    if (_displayManager) _displayManager->addDisplay(display, index);
}

void Bone::addDisplay(DisplayData* displayData, int index) {
    if (_displayManager) _displayManager->addDisplay(displayData, index);
}

void Bone::removeDisplay(int index) {
    if (_displayManager) _displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (_displayManager) _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force) {
    if (_displayManager) _displayManager->changeDisplayWithName(name, force);
}

Node* Bone::getDisplayRenderNode() const {
    return _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
}

DisplayType Bone::getDisplayRenderNodeType() const {
    return _displayManager ? _displayManager->getDisplayRenderNodeType() : CS_DISPLAY_MAX;
}

void Bone::addChildBone(Bone* child) { adopt(child, "Bone::addChildBone"); }

void Bone::adopt(Bone* child, const char* caller) {
    if (!child || child == this || child->getParentBone() == this) return;
    // Its child bones are walked below it (removeChildBone's recursion, its
    // end): they count as its children for loops and depth, so a bone
    // refuses its ancestors.
    if (!mayCarry(child, caller)) return;
    const RefPtr<Bone> held(child);  // its former parent may be its last holder
    if (Bone* former = child->getParentBone()) former->removeChildBone(child, false);
    carry(child);
}

void Bone::removeChildBone(Bone* bone, bool recursion) {
    if (!bone || bone->getParentBone() != this) return;
    const RefPtr<Bone> held(bone);  // this bone may be the last holder
    if (recursion) {
        for (Bone* child : bone->getChildBones()) bone->removeChildBone(child, true);
    }
    stopCarrying(bone);
}

const Node::CarryingKind* Bone::carryingKind() const {
    // Named by bones alone: no other kind of node carries a bone or is
    // carried by one.
    static const CarryingKind bones{};
    return &bones;
}

Vector<Bone*> Bone::getChildBones() const {
    // What a bone carries is its child bones: a bone carries bones only.
    Vector<Bone*> children;
    for (Node* carried : _carried) children.pushBack(static_cast<Bone*>(carried));
    return children;
}

void Bone::setParentBone(Bone* parent) {
    if (parent)
        parent->adopt(this, "Bone::setParentBone");
    else
        removeFromParent(false);
}

Bone* Bone::getParentBone() const {
    // Only its parent bone carries a bone: nothing but a bone carries one.
    return _carriedBy.empty() ? nullptr : static_cast<Bone*>(_carriedBy.front());
}

void Bone::removeFromParent(bool recursion) {
    if (Bone* parent = getParentBone()) parent->removeChildBone(this, recursion);
}

void Bone::setArmature(Armature* armature) { _armature = armature; }

Armature* Bone::getArmature() const { return static_cast<Armature*>(_armature.get()); }

void Bone::setChildArmature(Armature* armature) { _childArmature = armature; }

void Bone::setBoneData(BoneData* boneData) { _boneData = boneData; }

void Bone::setBlendFunc(const BlendFunc& blendFunc) {
    if (blendFunc.src != _blendFunc.src || blendFunc.dst != _blendFunc.dst) _blendDirty = true;
    _blendFunc = blendFunc;
}

void Bone::updateZOrder() { noteCall("Bone::updateZOrder"); }

void Bone::updateColor() { noteCall("Bone::updateColor"); }

Mat4 Bone::getNodeToArmatureTransform() const {
    Mat4 transform = getNodeToParentTransform();
    for (Node* parent = getParent(); parent && parent != static_cast<Node*>(getArmature());
         parent = parent->getParent())
        transform = parent->getNodeToParentTransform() * transform;
    return transform;
}

}  // namespace veng
