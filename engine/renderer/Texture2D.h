// A texture. The stand-in uploads nothing to GL: a texture knows its pixel
// size, pixel format and alpha from the image it was made from (or, for a
// text, from the label metrics), and keeps the state scripts set on it.
#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/renderer/TexParams.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace veng {

class GLProgram;
class Image;
struct FontDefinition;

class Texture2D : public Ref {
public:
    enum class PixelFormat : int {
        AUTO = 0,
        BGRA8888,
        RGBA8888,
        RGB888,
        RGB565,
        A8,
        I8,
        AI88,
        RGBA4444,
        RGB5A1,
        PVRTC4,
        PVRTC4A,
        PVRTC2,
        PVRTC2A,
        ETC,
        S3TC_DXT1,
        S3TC_DXT3,
        S3TC_DXT5,
        ATC_RGB,
        ATC_EXPLICIT_ALPHA,
        ATC_INTERPOLATED_ALPHA,
        DEFAULT = AUTO,
        NONE = -1,
    };

    Texture2D();
    ~Texture2D() override;

    // Null images are refused. AUTO takes the default alpha format for an
    // image with alpha and the image's own format otherwise.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // A blank texture of the given size (render textures).
    bool initWithSize(int pixelsWide, int pixelsHigh, PixelFormat format);
    // A text texture, as large as a label of that text and font size.
    bool initWithString(const char* text, const FontDefinition& fontDefinition);
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0),
                        TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    unsigned int getName() const { return 0; }  // no GL texture exists
    const char* getStringForFormat() const;
    unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(_pixelFormat); }
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    bool hasMipmaps() const { return _hasMipmaps; }
    void generateMipmap() { _hasMipmaps = true; }
    bool isAntiAliased() const { return _antialiased; }
    void setAliasTexParameters() { _antialiased = false; }
    void setAntiAliasTexParameters() { _antialiased = true; }
    // The sampling parameters, kept as given.
    void setTexParameters(const TexParams& params) { _texParams = params; }
    const TexParams& getTexParameters() const { return _texParams; }
    void releaseGLTexture() {}
    void drawAtPoint(const Vec2&) {}
    void drawInRect(const Rect&) {}
    // Kept as the node keeps its program, retained.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _program; }
    std::string getDescription() const;

    static void setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }
    static PixelFormat getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

private:
    void setPixels(int wide, int high, PixelFormat format, bool premultipliedAlpha);

    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    PixelFormat _pixelFormat = PixelFormat::DEFAULT;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _antialiased = true;
    TexParams _texParams;
    float _maxS = 0;
    float _maxT = 0;
    RefPtr<GLProgram> _program;

    static PixelFormat s_defaultAlphaPixelFormat;
};

}  // namespace veng
