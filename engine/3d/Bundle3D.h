// The reader of model files. No model format is parsed here: a bundle
// loads only a file that exists and yields no data. Not reference counted:
// bundles from createBundle are the engine's until destroyBundle, those a
// script makes with "new" are the script's.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec3.h"

namespace veng {

// The records a model file holds; nothing here fills them.
class SkinData {};
class MaterialDatas {};
class NodeDatas {};
class Animation3DData;

class Bundle3D {
public:
    Bundle3D() = default;
    virtual ~Bundle3D();

    static Bundle3D* createBundle();
    // Deletes a bundle from createBundle, reporting it gone first; any other
    // bundle (one a script owns) is left alone, as its owner deletes it.
    static void destroyBundle(Bundle3D* bundle);
    // The triangles of a model file: none, as no format is parsed.
    static std::vector<Vec3> getTrianglesList(const std::string& path);

    bool load(const std::string& path);
    void clear();
    bool loadSkinData(const std::string& id, SkinData* skindata);
    bool loadMaterials(MaterialDatas& materialdatas);
    bool loadNodes(NodeDatas& nodedatas);
    bool loadAnimationData(const std::string& id, Animation3DData* animationdata);

private:
    std::string _path;
};

}  // namespace veng
