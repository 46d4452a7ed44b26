/*
 * Gives a texture its size, format and alpha flag from an image, a blank size or measured text,
 * and answers queries about them. The init methods check their input first and store through
 * setPixels last, so a refused init leaves the earlier state as it was. Format names and bit
 * depths come from one table read through infoFor, which also decides whether a requested format
 * is usable.
 */
#include "engine/renderer/Texture2D.h"

#include <cmath>

#include "engine/base/CheckedNarrowing.h"
#include "engine/director/Director.h"
#include "engine/platform/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/2d/FontDefinition.h"

namespace veng {

Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::RGBA8888;

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() = default;

void Texture2D::setGLProgram(GLProgram* program) { _program = program; }

namespace {

struct FormatInfo {
    const char* name;
    unsigned int bitsPerPixel;
};

// Indexed by the format's value, AUTO (0) to ATC_INTERPOLATED_ALPHA.
const FormatInfo kFormats[] = {
    {nullptr, 0},
    {"BGRA8888", 32},
    {"RGBA8888", 32},
    {"RGB888", 24},
    {"RGB565", 16},
    {"A8", 8},
    {"I8", 8},
    {"AI88", 16},
    {"RGBA4444", 16},
    {"RGB5A1", 16},
    {"PVRTC4", 4},
    {"PVRTC4A", 4},
    {"PVRTC2", 2},
    {"PVRTC2A", 2},
    {"ETC", 4},
    {"S3TC_DXT1", 4},
    {"S3TC_DXT3", 8},
    {"S3TC_DXT5", 8},
    {"ATC_RGB", 4},
    {"ATC_EXPLICIT_ALPHA", 8},
    {"ATC_INTERPOLATED_ALPHA", 8},
};

// Null for AUTO, for NONE (-1) and for values past the table. Rows must keep the enum's order:
// RGBA8888 has the value 2 and reads the third row, 32 bits.
const FormatInfo* infoFor(Texture2D::PixelFormat format) {
    const int index = static_cast<int>(format);
    if (index <= 0 || index >= static_cast<int>(sizeof kFormats / sizeof kFormats[0])) return nullptr;
    return &kFormats[index];
}

// The stand-in's text textures: a label's metrics, rounded up to whole pixels.
// A length past what an int holds (a script's huge font size) keeps the
// largest width rather than overflowing the conversion.
int wholePixels(float length) {
    // NaN, infinite, zero and negative lengths give 0, which initWithString refuses; 12.2 gives
    // 13.
    return std::isfinite(length) && length > 0 ? saturated<int>(std::ceil(length)) : 0;
}

}  // namespace

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, PixelFormat::AUTO); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    // A format without a table row is handled like AUTO instead of failing the init.
    if (format == PixelFormat::AUTO || !infoFor(format))
        format = image->hasAlpha() ? s_defaultAlphaPixelFormat : image->getRenderFormat();
    setPixels(image->getWidth(), image->getHeight(), format, image->hasAlpha());
    return true;
}

bool Texture2D::initWithSize(int pixelsWide, int pixelsHigh, PixelFormat format) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    // AUTO has no table row, so it takes the default alpha format here.
    if (!infoFor(format)) format = s_defaultAlphaPixelFormat;
    setPixels(pixelsWide, pixelsHigh, format, false);
    return true;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& fontDefinition) {
    return initWithString(text, fontDefinition._fontName, static_cast<float>(fontDefinition._fontSize),
                          fontDefinition._dimensions, fontDefinition._alignment,
                          fontDefinition._vertAlignment);
}

bool Texture2D::initWithString(const char* text, const std::string&, float fontSize, const Size& dimensions,
                               TextHAlignment, TextVAlignment) {
    // Only text, font size and dimensions shape the result; font name and alignments are ignored.
    // Null text is measured as empty.
    const Size size = Label::measureText(text ? text : "", fontSize, dimensions);
    const int wide = wholePixels(size.width);
    const int high = wholePixels(size.height);
    if (wide == 0 || high == 0) return false;
    setPixels(wide, high, PixelFormat::RGBA8888, true);
    return true;
}

Size Texture2D::getContentSize() const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The negated test also catches a NaN scale; the pixel size is then returned undivided. With a
    // scale of 2, 100 pixels are 50 points.
    if (!(scale > 0)) return _contentSize;
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

const char* Texture2D::getStringForFormat() const {
    const FormatInfo* info = infoFor(_pixelFormat);
    return info ? info->name : nullptr;
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const {
    const FormatInfo* info = infoFor(format);
    return info ? info->bitsPerPixel : 0;
}

std::string Texture2D::getDescription() const {
    return "<Texture2D | Name = " + std::to_string(getName()) +
           " | Dimensions = " + std::to_string(_pixelsWide) + " x " + std::to_string(_pixelsHigh) + ">";
}

// Expects sizes already checked as positive. A repeated init, as in TextureCache::reloadTexture,
// overwrites these fields and resets values given to setMaxS and setMaxT, but keeps the mipmap
// flag, sampling parameters and program.
void Texture2D::setPixels(int wide, int high, PixelFormat format, bool premultipliedAlpha) {
    _pixelsWide = wide;
    _pixelsHigh = high;
    _contentSize = Size(static_cast<float>(wide), static_cast<float>(high));
    _pixelFormat = format;
    _hasPremultipliedAlpha = premultipliedAlpha;
    _maxS = 1;
    _maxT = 1;
}

}  // namespace veng
