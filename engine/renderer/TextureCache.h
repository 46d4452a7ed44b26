// The textures of the process by key: the full path of an image file, or the
// key given with an image. The same key always answers the same texture
// until it is removed; a file that is missing or no readable image answers
// null. The cache holds a reference to every texture it keeps.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

class Image;

class TextureCache : public Ref {
public:
    TextureCache() = default;
    ~TextureCache() override;

    Texture2D* addImage(const std::string& path);
    // A texture made from `image` under `key` as given; an existing texture
    // of that key is answered as it is.
    Texture2D* addImage(Image* image, const std::string& key);
    // By key as given, else by the full path of the key.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Reads the file again into its texture (adding it when it is new).
    bool reloadTexture(const std::string& fileName);
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops the textures nothing but the cache holds.
    void removeUnusedTextures();
    // The key of the texture, or "" when the cache does not hold it.
    std::string getTextureFilePath(Texture2D* texture) const;
    std::string getDescription() const;
    // One line per texture, then the totals.
    std::string getCachedTextureInfo() const;

    // Reads the file on a worker thread and, at a later frame on the main
    // thread, adds its texture and calls `callback` once with it (null for a
    // missing file or one that is no readable image).
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    void unbindImageAsync(const std::string&) {}
    void unbindAllImageAsync() {}
    void waitForQuit() {}

private:
    struct AsyncLoad {
        std::string fullPath;
        std::future<Data> bytes;  // null when unreadable
        std::function<void(Texture2D*)> callback;
    };
    // Each frame: hands out the loads whose files have been read.
    void deliverAsyncLoads();

    using Textures = std::map<std::string, RefPtr<Texture2D>>;
    Textures::const_iterator find(const std::string& key) const;

    Textures _textures;
    std::vector<AsyncLoad> _asyncLoads;
    RefPtr<Scheduler> _asyncScheduler;  // held while loads wait
};

}  // namespace veng
