// The armature data records: the in-memory form of editor-exported armature
// files. Each keeps what it is given: an armature its bone data by name, a
// bone data its displays, an animation its movements by name, a movement
// its per-bone tracks by name, a track its frames, a texture its contours
// and a contour its vertices. Records hold what is added to them.
//
// The names a record is filed under are its public fields, as the loaders
// fill them; a record made by a script has an empty name.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"

namespace veng {

// A made record of class T, autoreleased.
template <class T>
T* createRecord() {
    auto* record = new T();
    record->autorelease();
    return record;
}

// A bone's state at a frame: its colour (and the transform the loaders fill).
class BaseData : public Ref {
public:
    static BaseData* create() { return createRecord<BaseData>(); }

    virtual void setColor(const Color4B& color) { _color = color; }
    virtual Color4B getColor() const { return _color; }

    float x = 0, y = 0, skewX = 0, skewY = 0, scaleX = 1, scaleY = 1;
    int zOrder = 0;

protected:
    void copyBase(const BaseData& other);

private:
    Color4B _color{255, 255, 255, 255};
};

enum DisplayType : int { CS_DISPLAY_SPRITE, CS_DISPLAY_ARMATURE, CS_DISPLAY_PARTICLE, CS_DISPLAY_MAX };

// What a bone shows: a sprite, a nested armature or a particle system.
class DisplayData : public Ref {
public:
    static DisplayData* create() { return createRecord<DisplayData>(); }
    // The display name without its extension: the texture a display shows.
    static std::string changeDisplayToTexture(const std::string& displayName);

    virtual void copy(DisplayData* displayData);

    DisplayType displayType = CS_DISPLAY_MAX;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create() { return createRecord<SpriteDisplayData>(); }
    SpriteDisplayData() { displayType = CS_DISPLAY_SPRITE; }
    void copy(DisplayData* displayData) override;
};

class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create() { return createRecord<ArmatureDisplayData>(); }
    ArmatureDisplayData() { displayType = CS_DISPLAY_ARMATURE; }
};

class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create() { return createRecord<ParticleDisplayData>(); }
    ParticleDisplayData() { displayType = CS_DISPLAY_PARTICLE; }
};

class BoneData : public BaseData {
public:
    static BoneData* create();
    virtual bool init();
    virtual void addDisplayData(DisplayData* displayData);
    // Null out of range.
    virtual DisplayData* getDisplayData(int index);

    std::string name;
    std::string parentName;

private:
    Vector<DisplayData*> _displayDataList;
};

class FrameData : public BaseData {
public:
    static FrameData* create() { return createRecord<FrameData>(); }
    // Takes the bone state of any record, and a frame's own fields from a frame.
    virtual void copy(const BaseData* baseData);

    int frameID = 0;
    int duration = 1;
    std::string strEvent;
};

class ArmatureData : public Ref {
public:
    static ArmatureData* create();
    virtual bool init();
    // Filed under the bone data's name, replacing one of that name.
    virtual void addBoneData(BoneData* boneData);
    virtual BoneData* getBoneData(const std::string& boneName);
    const Map<std::string, BoneData*>& getBoneDataDic() const { return _boneDataDic; }

    std::string name;
    float dataVersion = 0.1f;

private:
    Map<std::string, BoneData*> _boneDataDic;
};

// One bone's frames within a movement.
class MovementBoneData : public Ref {
public:
    static MovementBoneData* create();
    virtual bool init();
    virtual void addFrameData(FrameData* frameData);
    virtual FrameData* getFrameData(int index);
    const Vector<FrameData*>& getFrameDatas() const { return _frameList; }

    std::string name;
    float duration = 0;

private:
    Vector<FrameData*> _frameList;
};

// One movement of an animation: its length and the tracks of its bones.
class MovementData : public Ref {
public:
    static MovementData* create() { return createRecord<MovementData>(); }
    virtual void addMovementBoneData(MovementBoneData* movementBoneData);
    virtual MovementBoneData* getMovementBoneData(const std::string& boneName);
    const Map<std::string, MovementBoneData*>& getMovementBoneDataDic() const { return _movBoneDataDic; }

    std::string name;
    int duration = 0;
    float scale = 1;
    bool loop = true;

private:
    Map<std::string, MovementBoneData*> _movBoneDataDic;
};

class AnimationData : public Ref {
public:
    static AnimationData* create() { return createRecord<AnimationData>(); }
    // Filed under the movement's name; the names keep the order they came in.
    virtual void addMovement(MovementData* movData);
    virtual MovementData* getMovement(const std::string& movementName);
    virtual ssize_t getMovementCount() const { return static_cast<ssize_t>(_movementNames.size()); }
    const std::vector<std::string>& getMovementNames() const { return _movementNames; }

    std::string name;

private:
    Map<std::string, MovementData*> _movementDataDic;
    std::vector<std::string> _movementNames;
};

// The outline of a texture's opaque part.
class ContourData : public Ref {
public:
    static ContourData* create();
    virtual bool init();
    virtual void addVertex(const Vec2& vertex) { _vertexList.push_back(vertex); }
    const std::vector<Vec2>& getVertexList() const { return _vertexList; }

private:
    std::vector<Vec2> _vertexList;
};

class TextureData : public Ref {
public:
    static TextureData* create();
    virtual bool init();
    virtual void addContourData(ContourData* contourData);
    virtual ContourData* getContourData(int index);

    std::string name;
    float width = 0, height = 0, pivotX = 0.5f, pivotY = 0.5f;

private:
    Vector<ContourData*> _contourDataList;
};

}  // namespace veng
