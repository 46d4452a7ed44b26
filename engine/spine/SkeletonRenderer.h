// A node showing a skeleton: the skeleton data read from a data file (see
// SkeletonData.h), its skin, time scale, debug flags and blend function.
// The atlas file must exist; the stand-in draws nothing and reads no atlas.
#pragma once

#include <memory>
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/spine/SkeletonData.h"

namespace spine {

// The skeleton a renderer shows: its data and the skin it wears.
struct Skeleton {
    std::shared_ptr<const SkeletonData> data;
    std::string skin;
};

class SkeletonRenderer : public veng::Node {
public:
    // An empty renderer: no data until initWithFile.
    SkeletonRenderer();
    SkeletonRenderer(const std::string& dataFile, const std::string& atlasFile, float scale = 1);
    // Null when either file cannot be loaded.
    static SkeletonRenderer* createWithFile(const std::string& dataFile, const std::string& atlasFile,
                                            float scale = 1);

    // Loads the files; on failure (logged) the renderer keeps no data.
    virtual void initWithFile(const std::string& dataFile, const std::string& atlasFile, float scale = 1);
    virtual void initialize() {}

    virtual void setTimeScale(float scale) { _timeScale = scale; }
    virtual float getTimeScale() const { return _timeScale; }
    virtual void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    virtual bool getDebugSlotsEnabled() const { return _debugSlots; }
    virtual void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    virtual bool getDebugBonesEnabled() const { return _debugBones; }
    // The stand-in keeps no pose, so the setup pose is always the one shown.
    virtual void setBonesToSetupPose() {}
    virtual void setSlotsToSetupPose() {}
    virtual void setToSetupPose() {}

    virtual void setBlendFunc(const veng::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const veng::BlendFunc& getBlendFunc() const { return _blendFunc; }

    // True when the data holds the skin (an empty or null name takes the
    // skin off, which always succeeds); an unknown skin changes nothing.
    virtual bool setSkin(const std::string& skinName);
    virtual bool setSkin(const char* skinName);

    virtual Skeleton* getSkeleton() { return &_skeleton; }
    float getScale() const { return _scale; }
    const SkeletonData* getData() const { return _skeleton.data.get(); }

protected:
    // Called before the data changes, while the old data is still held.
    virtual void dataWillChange() {}

private:
    Skeleton _skeleton;
    float _scale = 1;
    float _timeScale = 1;
    bool _debugSlots = false;
    bool _debugBones = false;
    veng::BlendFunc _blendFunc = veng::BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace spine
