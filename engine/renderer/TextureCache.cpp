/*
 * Maps keys to textures and loads image files either at once or through worker threads. Both
 * addImage overloads look the key up first and build a texture only on a miss. addImageAsync
 * starts a file read and schedules deliverAsyncLoads, which turns finished bytes into textures
 * through the keyed addImage and runs the callbacks. Workers only read bytes; decoding and changes
 * to the map happen in the scheduled call.
 */
#include "engine/renderer/TextureCache.h"

#include <chrono>
#include <new>

#include "engine/platform/FileUtils.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Image.h"

namespace veng {

namespace {
constexpr const char* kAsyncKey = "TextureCache.addImageAsync";
}  // namespace

TextureCache::~TextureCache() {
    if (_asyncScheduler) {
        // The scheduled lambda captures this, so it has to be gone before the cache is.
        _asyncScheduler->unschedule(kAsyncKey, this);
        _asyncScheduler = nullptr;
    }
    // Each future waits for its worker as it goes.
    _asyncLoads.clear();
    removeAllTextures();
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    // The worker reads through the instance of this call: a retired one stays
    // valid, and the worker never makes one.
    const FileUtils* files = FileUtils::getInstance();
    // An empty result means the file was not found. The load is queued all the same, so the
    // callback still runs, with null.
    const std::string fullPath = files->fullPathForFilename(path);
    AsyncLoad load;
    load.fullPath = fullPath;
    load.callback = callback;
    // Read as every file of the engine is: a regular file only, never blocking.
    load.bytes = std::async(std::launch::async, [files, fullPath] {
        return fullPath.empty() ? Data() : files->getDataFromFile(fullPath);
    });
    _asyncLoads.push_back(std::move(load));
    // One scheduled entry serves all waiting loads. _asyncScheduler is set only while that entry
    // exists, so later calls do not schedule a second one.
    if (!_asyncScheduler) {
        _asyncScheduler = Director::getInstance()->getScheduler();
        _asyncScheduler->schedule([this](float) { deliverAsyncLoads(); }, this, 0, false, kAsyncKey);
    }
}

void TextureCache::deliverAsyncLoads() {
    // Finished loads move to a local list before callbacks run, since a callback that calls
    // addImageAsync grows _asyncLoads and would invalidate iterators into it.
    std::vector<AsyncLoad> ready;
    for (auto it = _asyncLoads.begin(); it != _asyncLoads.end();) {
        // A zero wait only polls, so a slow file delays its own callback and not the frame.
        if (it->bytes.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            ready.push_back(std::move(*it));
            it = _asyncLoads.erase(it);
        } else {
            ++it;
        }
    }
    // Done ahead of the callbacks: a load started by one of them then finds _asyncScheduler null
    // and schedules again.
    if (_asyncLoads.empty() && _asyncScheduler) {
        _asyncScheduler->unschedule(kAsyncKey, this);
        _asyncScheduler = nullptr;
    }
    // A callback may start more loads or drop this cache's textures.
    for (AsyncLoad& load : ready) {
        const Data bytes = load.bytes.get();
        // When two loads of one file are ready, the first adds the texture and the second finds it
        // here without decoding its bytes.
        Texture2D* texture = getTextureForKey(load.fullPath);
        if (!texture && !bytes.isNull()) {
            auto* image = new (std::nothrow) Image();
            if (image && image->initWithImageData(bytes.getBytes(), bytes.getSize()))
                texture = addImage(image, load.fullPath);
            if (image) image->release();
        }
        if (load.callback) load.callback(texture);
    }
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    auto found = _textures.find(fullPath);
    // A hit does not touch the file, so changed contents show up only through reloadTexture.
    if (found != _textures.end()) return found->second;
    Image image;
    if (!image.initWithImageFile(fullPath)) return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(&image)) {
        delete texture;
        return nullptr;
    }
    // The map takes over the reference from new and is the sole holder; removeUnusedTextures
    // relies on that count of 1. The caller gets a plain pointer and must retain the texture to
    // keep it past removal.
    _textures.emplace(fullPath, RefPtr<Texture2D>::adopt(texture));
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    auto found = _textures.find(key);
    if (found != _textures.end()) return found->second;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    _textures.emplace(key, RefPtr<Texture2D>::adopt(texture));
    return texture;
}

// The key as given wins over its resolved path. A texture loaded from a relative path is stored
// under the full path, so looking up the relative one misses first and then hits by the resolved
// path.
TextureCache::Textures::const_iterator TextureCache::find(const std::string& key) const {
    auto found = _textures.find(key);
    if (found == _textures.end() && !key.empty()) {
        const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
        if (!fullPath.empty()) found = _textures.find(fullPath);
    }
    return found;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = find(key);
    return found == _textures.end() ? nullptr : found->second.get();
}

bool TextureCache::reloadTexture(const std::string& fileName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (fullPath.empty()) return false;
    auto found = _textures.find(fullPath);
    // A known texture is initialised again in place, so those already holding it see the new size
    // and format. If the file cannot be read, it keeps its old state.
    if (found == _textures.end()) return addImage(fullPath) != nullptr;
    Image image;
    return image.initWithImageFile(fullPath) && found->second->initWithImage(&image);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = find(key);
    if (found != _textures.end()) _textures.erase(found);
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Emptied first, then let go of: nothing finds a texture as it goes.
    const Textures textures = std::move(_textures);
    // A moved-from map is valid but not guaranteed empty, hence the explicit clear. The references
    // are released when the local map goes out of scope.
    _textures.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the map's own reference. A texture just returned by addImage that nobody
        // has retained also has 1 and is dropped.
        if (it->second->getReferenceCount() == 1) {
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) return entry.first;
    }
    return "";
}

std::string TextureCache::getDescription() const {
    return "<TextureCache | Number of textures = " + std::to_string(_textures.size()) + ">";
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    unsigned long long totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        // Widened before multiplying, so large sizes do not overflow int. Dividing by 8 last keeps
        // formats below one byte per pixel exact: 64 x 64 at 4 bits is 2048 bytes, printed as 2
        // KB.
        const unsigned long long bytes = static_cast<unsigned long long>(texture->getPixelsWide()) *
                                         static_cast<unsigned long long>(texture->getPixelsHigh()) *
                                         texture->getBitsPerPixelForFormat() / 8;
        totalBytes += bytes;
        info += "\"" + entry.first + "\" rc=" + std::to_string(texture->getReferenceCount()) + " " +
                std::to_string(texture->getPixelsWide()) + " x " + std::to_string(texture->getPixelsHigh()) +
                " @ " + std::to_string(texture->getBitsPerPixelForFormat()) + " bpp => " +
                std::to_string(bytes / 1024) + " KB\n";
    }
    // Totals come from bytes, not from the rounded-down lines: two textures of 512 bytes each
    // print 0 KB but add up to 1 KB.
    info += "TextureCache dumpDebugInfo: " + std::to_string(_textures.size()) + " textures, for " +
            std::to_string(totalBytes / 1024) + " KB (" + std::to_string(totalBytes / (1024.0 * 1024.0)) +
            " MB)\n";
    return info;
}

}  // namespace veng
