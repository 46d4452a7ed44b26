// A skeletal armature: a node whose bones are its children, kept by name
// with their parent bones, with its animation player, data record, batch
// node, blend function and version. It holds its bones, animation and data;
// its parent bone and batch node it only watches.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/2d/Node.h"
#include "engine/base/Map.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureRecords.h"

namespace veng {

// What an armature reports to its script handler (handler kind 35): a
// movement, a frame event or load progress.
enum ArmatureEventSubKind : int {
    ARMATURE_EVENT_MOVEMENT = 0,
    ARMATURE_EVENT_FRAME = 1,
    ARMATURE_EVENT_LOAD_PROGRESS = 2,
};

struct ArmatureEventData {
    int subKind;
    void* payload;  // ArmatureMovementData*, ArmatureFrameData* or float*
};

struct ArmatureMovementData {
    Ref* armature;  // an engine Armature
    int movementType;
    std::string movementId;
};

struct ArmatureFrameData {
    Ref* bone;  // an engine Bone
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

class BatchNode;
class Bone;

class Armature : public Node {
public:
    static Armature* create();
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature() = default;
    ~Armature() override;

    bool init() override { return init(""); }
    virtual bool init(const std::string& name);
    // Names the armature and gives it its animation player.
    virtual bool init(const std::string& name, Bone* parentBone);

    // Files the bone under its name (replacing one of that name) as a child
    // bone of the named bone, or as a top bone when there is none. The bone
    // stays filed under that name, renamed or not, until it leaves. A bone
    // the armature refuses as a child is not filed, nor one whose name the
    // handlers of the replaced bone leaving gave another bone meanwhile.
    virtual void addBone(Bone* bone, const std::string& parentName);
    Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    // The bone whose display holds the point, the topmost first.
    virtual Bone* getBoneAtPoint(float x, float y) const;

    virtual void setAnimation(ArmatureAnimation* animation);
    ArmatureAnimation* getAnimation() const { return _animation.get(); }
    virtual void setArmatureData(ArmatureData* armatureData);
    ArmatureData* getArmatureData() const { return _armatureData.get(); }
    virtual void setBatchNode(BatchNode* batchNode);
    BatchNode* getBatchNode() const;
    virtual void setParentBone(Bone* parentBone);
    Bone* getParentBone() const;

    void setVersion(float version) { _version = version; }
    float getVersion() const { return _version; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    bool getArmatureTransformDirty() const { return _armatureTransformDirty; }

    // On the stage the armature steps its animation every frame.
    void update(float delta) override;

    // The offset that brings the bounding box's corner to the origin.
    virtual void updateOffsetPoint();
    const Vec2& getOffsetPoints() const { return _offsetPoint; }

protected:
    // A bone that leaves the armature, by whatever path, is no longer one
    // of its bones.
    void childLeft(Node* child) override;
    void startStageWork() override { scheduleUpdate(); }
    void stopStageWork() override { unscheduleUpdate(); }

private:
    // The name `bone` is filed under; null when it is not one of the bones.
    const std::string* filedName(const Bone* bone) const;
    // Takes the bone out of the record (which may let go of it last).
    void unfile(const Bone* bone);

    Map<std::string, Bone*> _boneDic;
    // Each bone of the record with the name it is filed under.
    std::unordered_map<const Bone*, std::string> _filedNames;
    RefPtr<ArmatureAnimation> _animation;
    RefPtr<ArmatureData> _armatureData;
    WeakPointer<Node> _batchNode;
    WeakPointer<Node> _parentBone;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    float _version = 0;
    bool _armatureTransformDirty = true;
    Vec2 _offsetPoint;
};

// Draws the armatures under it together.
class BatchNode : public Node {
public:
    static BatchNode* create();
};

}  // namespace veng
