// The skeleton of a 3-D sprite. Model files are not parsed here, so a
// skeleton never holds bones: the bone getters answer null.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace veng {

// A bone of a skeleton; none is ever made here.
class Bone3D : public Ref {
protected:
    Bone3D() = default;
};

class Skeleton3D : public Ref {
public:
    Skeleton3D() = default;

    void removeAllBones() {}
    // Null bones are ignored.
    void addBone(Bone3D* bone);
    Bone3D* getBoneByName(const std::string& id) const;
    Bone3D* getRootBone(int index) const;
    Bone3D* getBoneByIndex(unsigned int index) const;
    void updateBoneMatrix() {}
    ssize_t getRootCount() const { return 0; }
    // -1 for a bone that is not this skeleton's.
    int getBoneIndex(Bone3D* bone) const;
    ssize_t getBoneCount() const { return 0; }
};

}  // namespace veng
