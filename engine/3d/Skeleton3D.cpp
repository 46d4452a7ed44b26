#include "engine/3d/Skeleton3D.h"

#include "engine/testing/CallRecorder.h"

namespace veng {

void Skeleton3D::addBone(Bone3D* bone) { CallRecorder::record("Skeleton3D::addBone", bone); }

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const {
    CallRecorder::record("Skeleton3D::getBoneByName", id);
    return nullptr;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
    CallRecorder::record("Skeleton3D::getRootBone", index);
    return nullptr;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
    CallRecorder::record("Skeleton3D::getBoneByIndex", index);
    return nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
    CallRecorder::record("Skeleton3D::getBoneIndex", bone);
    return -1;
}

}  // namespace veng
