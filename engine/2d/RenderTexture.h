// A node that renders into a texture of its own, shown by a sprite of its
// own. The stand-in renders nothing: begin, end and the clears are noted as
// calls (engine/base/CallObserver.h) for tests, saving writes no file and
// answers false, and a new image is a blank image of the texture's size.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace veng {

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    static RenderTexture* create(int width, int height);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format,
                                 unsigned int depthStencilFormat);

    RenderTexture() = default;

    // False for a size that is not positive.
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                unsigned int depthStencilFormat);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void end();
    // The script-facing end: the same as end.
    void endToLua();
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    void clearStencil(int stencilValue);

    // A blank image of the texture's size that the caller owns (reference
    // count 1, not autoreleased); null before the texture exists.
    Image* newImage(bool flipImage = true);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true,
                    SaveCallback callback = nullptr);
    bool saveToFile(const std::string& filename, bool isRGBA = true, SaveCallback callback = nullptr);

    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);
    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    bool isKeepMatrix() const { return _keepMatrix; }

    unsigned int getClearFlags() const { return _clearFlags; }
    void setClearFlags(unsigned int clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool autoDraw) { _autoDraw = autoDraw; }
    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite) { _sprite = sprite; }
    Texture2D* getTexture() const { return _texture; }

private:
    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    unsigned int _depthStencilFormat = 0;
    unsigned int _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0;
    int _clearStencil = 0;
    bool _autoDraw = false;
    bool _keepMatrix = false;
};

}  // namespace veng
