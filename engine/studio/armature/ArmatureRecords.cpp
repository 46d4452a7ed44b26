/*
 * Fills, copies and looks up the armature records. The add methods skip null and pass the record
 * to a list, read by index, or to a map, keyed by the name the record bears at that moment, so a
 * name must be set before the record is added. Copying goes from the shared bone state up to a
 * frame's own fields.
 */
#include "engine/studio/armature/ArmatureRecords.h"

#include <algorithm>

namespace veng {

namespace {

// A made record of class T after its init, autoreleased.
template <class T>
T* createInitialised() {
    auto* record = new T();
    // The result of init is not looked at: the inits of the records made this way return true.
    record->init();
    record->autorelease();
    return record;
}

}  // namespace

void BaseData::copyBase(const BaseData& other) {
    x = other.x;
    y = other.y;
    skewX = other.skewX;
    skewY = other.skewY;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    zOrder = other.zOrder;
    // Copied field to field, past the virtual setColor and getColor, so an override of those has
    // no part in a copy.
    _color = other._color;
}

std::string DisplayData::changeDisplayToTexture(const std::string& displayName) {
    // Only the last dot counts: "arm.left.png" gives "arm.left", while "arm" has none and comes
    // back whole.
    const size_t dot = displayName.find_last_of('.');
    return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

void DisplayData::copy(DisplayData* displayData) {
    if (!displayData) return;
    displayName = displayData->displayName;
    // The source's type replaces the one the constructor set.
    displayType = displayData->displayType;
}

void SpriteDisplayData::copy(DisplayData* displayData) { DisplayData::copy(displayData); }

BoneData* BoneData::create() { return createInitialised<BoneData>(); }

bool BoneData::init() {
    // Calling init again empties the displays but leaves the name, parent name and bone state.
    _displayDataList.clear();
    return true;
}

void BoneData::addDisplayData(DisplayData* displayData) {
    if (displayData) _displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) { return _displayDataList.at(index); }

void FrameData::copy(const BaseData* baseData) {
    if (!baseData) return;
    copyBase(*baseData);
    // A source that is no frame, such as a bone data, gives its transform, order and colour only:
    // a frame with frameID 5 keeps 5, its duration and its event.
    if (auto* frame = dynamic_cast<const FrameData*>(baseData)) {
        frameID = frame->frameID;
        duration = frame->duration;
        strEvent = frame->strEvent;
    }
}

ArmatureData* ArmatureData::create() { return createInitialised<ArmatureData>(); }

bool ArmatureData::init() { return true; }

void ArmatureData::addBoneData(BoneData* boneData) {
    // The key is taken now; renaming the bone data later doesn't refile it.
    if (boneData) _boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) { return _boneDataDic.at(boneName); }

MovementBoneData* MovementBoneData::create() { return createInitialised<MovementBoneData>(); }

bool MovementBoneData::init() { return true; }

void MovementBoneData::addFrameData(FrameData* frameData) {
    if (frameData) _frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) { return _frameList.at(index); }

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData) {
    if (movementBoneData) _movBoneDataDic.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) {
    return _movBoneDataDic.at(boneName);
}

void AnimationData::addMovement(MovementData* movData) {
    if (!movData) return;
    // Looked up before the insert, since afterwards the name would always be found and never be
    // listed. Adding "run", "jump" and a second "run" leaves the names run, jump and a count of 2,
    // with "run" now giving the later data.
    if (!_movementDataDic.at(movData->name)) _movementNames.push_back(movData->name);
    _movementDataDic.insert(movData->name, movData);
}

MovementData* AnimationData::getMovement(const std::string& movementName) {
    return _movementDataDic.at(movementName);
}

ContourData* ContourData::create() { return createInitialised<ContourData>(); }

bool ContourData::init() {
    // As with a bone data, a repeated init starts again with no vertices.
    _vertexList.clear();
    return true;
}

TextureData* TextureData::create() { return createInitialised<TextureData>(); }

bool TextureData::init() { return true; }

void TextureData::addContourData(ContourData* contourData) {
    if (contourData) _contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) { return _contourDataList.at(index); }

}  // namespace veng
