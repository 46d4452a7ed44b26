/*
 * Answers bone queries with fixed results and hands each call to noteCall; addBone stores nothing,
 * so the lookups give null and getBoneIndex gives -1 even for a bone that was just added.
 */
#include "engine/3d/Skeleton3D.h"

#include "engine/base/CallObserver.h"

namespace veng {

void Skeleton3D::addBone(Bone3D* bone) { noteCall("Skeleton3D::addBone", bone); }

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const {
    noteCall("Skeleton3D::getBoneByName", id);
    return nullptr;
}

Bone3D* Skeleton3D::getRootBone(int index) const {
    noteCall("Skeleton3D::getRootBone", index);
    return nullptr;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
    noteCall("Skeleton3D::getBoneByIndex", index);
    return nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const {
    noteCall("Skeleton3D::getBoneIndex", bone);
    return -1;
}

}  // namespace veng
