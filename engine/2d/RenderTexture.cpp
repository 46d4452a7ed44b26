/*
 * Keeps a texture and a sprite that shows it, both made in one init step that also sizes the node.
 * The create overloads and the shorter init lead to the four-argument init, with RGBA8888 and a
 * depth-stencil format of 0 where the caller gives none. The drawing calls change no member: they
 * hand their name and arguments to noteCall, where the beginWithClear overloads share one name and
 * differ only in the number of arguments.
 */
#include "engine/2d/RenderTexture.h"

#include <new>

#include "engine/base/CallObserver.h"

namespace veng {

RenderTexture* RenderTexture::create(int width, int height) {
    return autoreleasedIfInitialised(new (std::nothrow) RenderTexture(), [&](RenderTexture* rt) {
        return rt->initWithWidthAndHeight(width, height, Texture2D::PixelFormat::RGBA8888, 0);
    });
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
    return autoreleasedIfInitialised(new (std::nothrow) RenderTexture(), [&](RenderTexture* rt) {
        return rt->initWithWidthAndHeight(width, height, format, 0);
    });
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     unsigned int depthStencilFormat) {
    return autoreleasedIfInitialised(new (std::nothrow) RenderTexture(), [&](RenderTexture* rt) {
        return rt->initWithWidthAndHeight(width, height, format, depthStencilFormat);
    });
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(width, height, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           unsigned int depthStencilFormat) {
    auto* texture = new (std::nothrow) Texture2D();
    // A failure returns before a member is touched, so a texture and sprite from an earlier init
    // stay in place.
    if (!texture || !texture->initWithSize(width, height, format)) {
        delete texture;
        return false;
    }
    // The assignment must come before the release: _texture takes its own reference first, so
    // dropping the one from new leaves the texture alive and the local pointer usable below.
    _texture = texture;
    texture->release();  // kept by _texture
    _depthStencilFormat = depthStencilFormat;
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Flipped only after creation, because Sprite::initWithTexture clears both flip flags. If no
    // sprite could be allocated, _sprite becomes null and init still succeeds.
    if (sprite) sprite->setFlippedY(true);  // GL textures are upside down
    _sprite = sprite;
    setContentSize(texture->getContentSize());
    return true;
}

void RenderTexture::begin() { noteCall("RenderTexture::begin"); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    noteCall("RenderTexture::beginWithClear", r, g, b, a);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    noteCall("RenderTexture::beginWithClear", r, g, b, a, depthValue);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    noteCall("RenderTexture::beginWithClear", r, g, b, a, depthValue, stencilValue);
}

void RenderTexture::end() { noteCall("RenderTexture::end"); }

void RenderTexture::endToLua() { noteCall("RenderTexture::endToLua"); }

void RenderTexture::clear(float r, float g, float b, float a) {
    noteCall("RenderTexture::clear", r, g, b, a);
}

void RenderTexture::clearDepth(float depthValue) { noteCall("RenderTexture::clearDepth", depthValue); }

void RenderTexture::clearStencil(int stencilValue) { noteCall("RenderTexture::clearStencil", stencilValue); }

Image* RenderTexture::newImage(bool flipImage) {
    noteCall("RenderTexture::newImage", flipImage);
    const Texture2D* texture = _texture;
    if (!texture) return nullptr;
    auto* image = new (std::nothrow) Image();
    // Sized in the texture's pixels, not by the node's content size. The flip flag is only noted,
    // and an image whose init fails is deleted here, so the caller gets either a usable image or
    // null.
    if (image && image->initWithRawData(nullptr, 0, texture->getPixelsWide(), texture->getPixelsHigh(), 8))
        return image;
    delete image;
    return nullptr;
}

bool RenderTexture::saveToFile(const std::string& filename, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
    // The callback is only passed on as a noted argument; this body does not call it.
    noteCall("RenderTexture::saveToFile", filename, format, isRGBA, callback);
    return false;
}

bool RenderTexture::saveToFile(const std::string& filename, bool isRGBA, SaveCallback callback) {
    noteCall("RenderTexture::saveToFile", filename, isRGBA, callback);
    return false;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    noteCall("RenderTexture::setVirtualViewport", rtBegin, fullRect, fullViewport);
}

}  // namespace veng
