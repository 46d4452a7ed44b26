// A bone of an armature: a node with child bones, a display manager for what
// it shows, a tween with its frame data, and flags. It carries its child
// bones and holds its display manager, tween, records and child armature;
// its armature it only watches (it holds the bone).
//
// A bone has one parent bone, kept in one record: the parent's carrying of
// it (Node::carry), made only by addChildBone and ended by removeChildBone or
// the parent's end. Bones are a carrying kind of their own: a carry joins a
// bone to bones only, so what carries a bone, and what a bone carries, is a
// bone. A bone's child bones and its parent bone are read from
// that record, so they agree with each other and with what the walks below
// a bone reach (its removal with its child bones, the loop and depth checks,
// its end). Every way of linking bones (setParentBone, removeFromParent, an
// armature's bone table) goes through addChildBone and removeChildBone.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakPointer.h"
#include "engine/studio/armature/ArmatureRecords.h"

namespace veng {

class Armature;
class ColliderDetector;
class DisplayManager;
class Tween;

class Bone : public Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    Bone();
    ~Bone() override;

    bool init() override { return init(""); }
    // Names the bone and gives it its display manager, tween and records.
    virtual bool init(const std::string& name);

    virtual void addDisplay(Node* display, int index);
    virtual void addDisplay(DisplayData* displayData, int index);
    virtual void removeDisplay(int index);
    virtual void changeDisplayWithIndex(int index, bool force);
    virtual void changeDisplayWithName(const std::string& name, bool force);
    Node* getDisplayRenderNode() const;
    DisplayType getDisplayRenderNodeType() const;
    DisplayManager* getDisplayManager() const { return _displayManager; }

    // Takes `child` from its parent bone, if it has one. Does nothing for
    // null, this bone or a child bone it has; refused (logged, nothing
    // changed) for a bone the walks reach this one from, or one that would
    // nest nodes too deep.
    virtual void addChildBone(Bone* child);
    // Also takes the child's own child bones away when `recursion` says so.
    virtual void removeChildBone(Bone* bone, bool recursion);
    // In the order they were added.
    Vector<Bone*> getChildBones() const;
    // The parent's addChildBone, or leaving the parent bone for null.
    virtual void setParentBone(Bone* parent);
    Bone* getParentBone() const;
    using Node::removeFromParent;
    // Leaves the parent bone.
    virtual void removeFromParent(bool recursion);

    virtual void setArmature(Armature* armature);
    Armature* getArmature() const;
    virtual void setChildArmature(Armature* armature);
    Armature* getChildArmature() const { return _childArmature; }

    void setBoneData(BoneData* boneData);
    BoneData* getBoneData() const { return _boneData; }
    Tween* getTween() const { return _tween; }
    FrameData* getTweenData() const { return _tweenData; }
    BaseData* getWorldInfo() const { return _worldInfo; }
    // Hit areas are not kept here.
    ColliderDetector* getColliderDetector() const { return nullptr; }

    virtual void setBlendFunc(const BlendFunc& blendFunc);
    BlendFunc getBlendFunc() const { return _blendFunc; }
    void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    bool isBlendDirty() const { return _blendDirty; }
    void setTransformDirty(bool dirty) { _boneTransformDirty = dirty; }
    bool isTransformDirty() const { return _boneTransformDirty; }
    void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    bool getIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }

    virtual void updateZOrder();
    virtual void updateColor();
    // The bone's transform relative to its armature.
    Mat4 getNodeToArmatureTransform() const;

protected:
    const CarryingKind* carryingKind() const final;

private:
    // addChildBone, its refusals logged as `caller`'s.
    void adopt(Bone* child, const char* caller);

    WeakPointer<Node> _armature;
    RefPtr<Armature> _childArmature;
    RefPtr<DisplayManager> _displayManager;
    RefPtr<Tween> _tween;
    RefPtr<FrameData> _tweenData;
    RefPtr<BaseData> _worldInfo;
    RefPtr<BoneData> _boneData;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _blendDirty = false;
    bool _boneTransformDirty = true;
    bool _ignoreMovementBoneData = false;
};

}  // namespace veng
