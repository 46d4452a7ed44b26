// The process-wide keeper of armature, animation and texture records by
// name, and of the armature files loaded. One instance, reference counted:
// destroyInstance releases it, and scripts holding it are cut loose.
//
// The stand-in reads no armature file: loading one notes the file (and its
// call), and loading one asynchronously reports its progress to the target
// on later frames, the last report being 1.
#pragma once

#include <set>
#include <string>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/studio/armature/ArmatureRecords.h"

namespace veng {

// A progress method of a target object: called with the part loaded, 0 to 1.
using ProgressMethod = void (Ref::*)(float);

class ArmatureDataManager : public Ref {
public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance();

    ~ArmatureDataManager() override;
    virtual bool init();

    // The records are filed under the id; a null record removes the id's.
    virtual void addArmatureData(const std::string& id, ArmatureData* armatureData,
                                 const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const { return _armatureDatas.at(id); }
    virtual void removeArmatureData(const std::string& id) { _armatureDatas.erase(id); }
    const Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }

    virtual void addAnimationData(const std::string& id, AnimationData* animationData,
                                  const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const { return _animationDatas.at(id); }
    virtual void removeAnimationData(const std::string& id) { _animationDatas.erase(id); }
    const Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }

    virtual void addTextureData(const std::string& id, TextureData* textureData,
                                const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const { return _textureDatas.at(id); }
    virtual void removeTextureData(const std::string& id) { _textureDatas.erase(id); }
    const Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

    virtual void addArmatureFileInfo(const std::string& configFilePath);
    virtual void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                     const std::string& configFilePath);
    // The target is kept until its last progress report.
    virtual void addArmatureFileInfoAsync(const std::string& configFilePath, Ref* target,
                                          ProgressMethod selector);
    virtual void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                          const std::string& configFilePath, Ref* target,
                                          ProgressMethod selector);
    virtual void removeArmatureFileInfo(const std::string& configFilePath);
    bool isFileInfoLoaded(const std::string& configFilePath) const {
        return _files.count(configFilePath) != 0;
    }

    virtual void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                        const std::string& configFilePath = "");
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

private:
    ArmatureDataManager() = default;

    Map<std::string, ArmatureData*> _armatureDatas;
    Map<std::string, AnimationData*> _animationDatas;
    Map<std::string, TextureData*> _textureDatas;
    std::set<std::string> _files;
    bool _autoLoadSpriteFile = false;
};

}  // namespace veng
