// An image file's description. The stand-in decodes no pixels: it reads the
// pixel size, file type and channels from the header of a PNG or JPEG file
// (or takes them from the caller for raw data) and keeps nothing else.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

class Image : public Ref {
public:
    enum class Format : int { JPG = 0, PNG, TIFF, WEBP, PVR, ETC, S3TC, ATITC, TGA, RAW_DATA, UNKNOWN };

    Image() = default;

    // False when the file is missing or its header is none this stand-in reads.
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // An image of the given size; the pixels themselves are not kept.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    Texture2D::PixelFormat getRenderFormat() const { return _renderFormat; }
    bool hasAlpha() const;
    const std::string& getFilePath() const { return _filePath; }
    // Only PVR files carry premultiplied alpha, and this stand-in reads none.
    bool hasPremultipliedAlpha() const { return false; }
    bool isCompressed() const { return false; }
    int getBitPerPixel() const;
    int getNumberOfMipmaps() const { return _width > 0 ? 1 : 0; }
    // There are no pixels to save: always false.
    virtual bool saveToFile(const std::string& filename, bool isToRGB = true);

    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool pvrImagesHavePremultipliedAlpha() { return s_pvrHavePremultipliedAlpha; }

private:
    static inline bool s_pvrHavePremultipliedAlpha = false;

    int _width = 0;
    int _height = 0;
    Format _fileType = Format::UNKNOWN;
    Texture2D::PixelFormat _renderFormat = Texture2D::PixelFormat::NONE;
    std::string _filePath;
};

}  // namespace veng
