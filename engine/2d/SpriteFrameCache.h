// The process's sprite frames by name.
//
// A sprite sheet registers one frame under each key of its "frames"
// dictionary. Sheets are property lists, and this engine has no
// property-list reader yet: until it has one, loading a sheet file (or sheet
// content) reads an empty dictionary and adds nothing. Frames added one by
// one, or from a dictionary already read, are kept as usual.
#pragma once

#include <set>
#include <string>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/RefSingleton.h"
#include "engine/base/Value.h"

namespace veng {

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    bool init();

    // The texture is the sheet's own (its metadata's textureFileName, else
    // the sheet's path with the extension ".png").
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    // Frames under each key of `dictionary`'s "frames": "frame" (or
    // "textureRect") as "{{x,y},{w,h}}", "offset" ("spriteOffset") as
    // "{x,y}", "sourceSize" ("spriteSourceSize") as "{w,h}", "rotated"
    // ("textureRotated").
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // A null frame or an empty name is ignored; a name already present gets
    // the new frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);

private:
    friend class RefSingleton<SpriteFrameCache>;
    SpriteFrameCache() = default;
    // The sheet's dictionary; empty until property lists can be read.
    static ValueMap readSheet(const std::string& fullPath);
    // The dictionary of a sheet that exists, is not loaded yet and has
    // frames; empty otherwise.
    ValueMap sheetToLoad(const std::string& plist, std::string* fullPath) const;
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

    Map<std::string, SpriteFrame*> _spriteFrames;
    std::set<std::string> _loadedFileNames;
};

}  // namespace veng
