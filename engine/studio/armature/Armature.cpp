/*
 * Keeps an armature's bones in step in three places: the node's children, the dictionary by name,
 * and the record of the name each bone was filed under. addBone files a bone only once it is a
 * child, and removeBone and childLeft undo the filing whichever way the bone goes. The filed name,
 * not the bone's present name, is the key for taking it out, since a bone may be renamed while it
 * is here. Each update is passed on to the animation player.
 */
#include "engine/studio/armature/Armature.h"

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"

namespace veng {

Armature* Armature::create() { return create("", nullptr); }

Armature* Armature::create(const std::string& name) { return create(name, nullptr); }

Armature* Armature::create(const std::string& name, Bone* parentBone) {
    auto* armature = new Armature();
    armature->init(name, parentBone);
    armature->autorelease();
    return armature;
}

Armature::~Armature() {
    // A bone held elsewhere can outlive the armature, so its link back is cut here.
    for (const auto& entry : _boneDic) entry.second->setArmature(nullptr);
}

bool Armature::init(const std::string& name) { return init(name, nullptr); }

bool Armature::init(const std::string& name, Bone* parentBone) {
    setName(name);
    setParentBone(parentBone);
    _animation = ArmatureAnimation::create(this);
    return true;
}

void Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    const RefPtr<Bone> held(bone);  // refiled: its record may hold it last
    const std::string name = bone->getName();
    // Adding the same bone again under its name is no replacement, so it is not removed first.
    if (Bone* former = _boneDic.at(name); former && former != bone) {
        removeBone(former, false);
        // The handlers of its leaving may have filed another by the name
        // meanwhile: that one stays, and this call files none.
        if (Bone* filed = _boneDic.at(name); filed && filed != bone) return;
    }
    // Filed once it is a child: a bone the armature refuses (it has a parent
    // elsewhere, or would nest too deep) is none of its bones.
    auto file = [&] {
        // A bone renamed since it was filed would otherwise stay under both names: filed as "arm",
        // renamed "hand" and added again, it loses the "arm" entry before "hand" goes in.
        if (const std::string* filed = filedName(bone); filed && *filed != name) unfile(bone);
        if (!parentName.empty()) {
            // An unknown parent name is passed over, and the bone is still filed.
            if (Bone* parent = _boneDic.at(parentName)) parent->addChildBone(bone);
        }
        bone->setArmature(this);
        _boneDic.insert(name, bone);
        _filedNames[bone] = name;
    };
    if (isListedUnder(bone, this))
        file();
    else
        addRecorded(this, bone, [&] { addChild(bone); }, file);
}

// The pointer leads into the record and dies with the entry, so it must not be used after unfile.
const std::string* Armature::filedName(const Bone* bone) const {
    const auto found = _filedNames.find(bone);
    return found == _filedNames.end() ? nullptr : &found->second;
}

// The bone must be filed: the lookup result is used untested, so callers ask filedName first.
void Armature::unfile(const Bone* bone) {
    const auto found = _filedNames.find(bone);
    // Moved out before its entry is erased, as the name is still needed for the dictionary. The
    // dictionary goes last because it may hold the bone's last reference.
    const std::string name = std::move(found->second);
    _filedNames.erase(found);
    _boneDic.erase(name);
}

Bone* Armature::getBone(const std::string& name) const { return _boneDic.at(name); }

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    if (!bone) return;
    // The old tie is cut before the new name is looked up, so an empty or unknown name leaves the
    // bone without a parent bone.
    if (Bone* former = bone->getParentBone()) former->removeChildBone(bone, false);
    if (parentName.empty()) return;
    if (Bone* parent = _boneDic.at(parentName)) parent->addChildBone(bone);
}

void Armature::removeBone(Bone* bone, bool recursion) {
    if (!bone || !filedName(bone)) return;
    const RefPtr<Bone> held(bone);  // the armature may be the last holder
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    // Unfiled before removeChild, so that childLeft, called as the child goes, finds no filed name
    // and does not repeat this work.
    unfile(bone);
    if (bone->getParent() == this) removeChild(bone, true);
}

void Armature::childLeft(Node* child) {
    Node::childLeft(child);
    auto* bone = dynamic_cast<Bone*>(child);
    // Other kinds of children, and bones already unfiled by removeBone, need nothing more.
    if (!bone || !filedName(bone)) return;
    bone->setArmature(nullptr);
    bone->removeFromParent(false);  // its parent bone's
    unfile(bone);
}

Bone* Armature::getBoneAtPoint(float x, float y) const {
    const auto& children = getChildren();
    // Later children are tried first. The index is signed, so with no children it starts at -1 and
    // the loop does not run.
    for (ssize_t i = children.size() - 1; i >= 0; --i) {
        auto* bone = dynamic_cast<Bone*>(children.at(i));
        if (bone && bone->getDisplayManager() && bone->getDisplayManager()->containPoint(x, y)) return bone;
    }
    return nullptr;
}

void Armature::setAnimation(ArmatureAnimation* animation) { _animation = animation; }

void Armature::setArmatureData(ArmatureData* armatureData) { _armatureData = armatureData; }

void Armature::setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }

// The downcast relies on setBatchNode being the field's only writer and taking nothing but a
// BatchNode; the parent bone works the same way.
BatchNode* Armature::getBatchNode() const { return static_cast<BatchNode*>(_batchNode.get()); }

void Armature::setParentBone(Bone* parentBone) { _parentBone = parentBone; }

Bone* Armature::getParentBone() const { return static_cast<Bone*>(_parentBone.get()); }

void Armature::update(float delta) {
    if (!_animation) return;
    // Held: the animation's callbacks may replace it.
    const RefPtr<ArmatureAnimation> animation(_animation);
    animation->update(delta);
}

void Armature::updateOffsetPoint() {
    const Rect box = getBoundingBox();
    // A box whose corner is at (-30, -10) gives the offset (30, 10).
    _offsetPoint = Vec2(-box.origin.x, -box.origin.y);
}

BatchNode* BatchNode::create() {
    auto* node = new BatchNode();
    node->init();
    node->autorelease();
    return node;
}

}  // namespace veng
