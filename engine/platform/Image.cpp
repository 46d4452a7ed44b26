/*
 * Describes an image from its leading bytes: pixel size, file type and a pixel format, with no
 * pixel decoding. A file path is loaded whole and handed to the in-memory reader, which tries the
 * PNG header first and the JPEG one second. Both fill a local Header, and the members are assigned
 * only after one of them accepts the bytes, so a failed call leaves the object as it was. The
 * alpha and bit depth answers derive from the stored format alone.
 */
#include "engine/platform/Image.h"

#include <cstdint>
#include <cstring>

#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int. Bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t bigEndian16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Written by a reader only once all of its checks have passed.
struct Header {
    int width = 0;
    int height = 0;
    Texture2D::PixelFormat format = Texture2D::PixelFormat::NONE;
};

// The signature, then the IHDR chunk: length, "IHDR", width, height, bit
// depth, colour type.
bool readPngHeader(const unsigned char* bytes, size_t length, Header* header) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Byte 25, the colour type, is the furthest one read, hence 26. The length test must stay
    // first, because it keeps both memcmp calls inside the buffer.
    if (length < 26 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = bigEndian32(bytes + 16);
    const uint32_t height = bigEndian32(bytes + 20);
    // The upper bound keeps the casts to int below from turning negative.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    header->width = static_cast<int>(width);
    header->height = static_cast<int>(height);
    // Only the colour type decides; the bit depth in byte 24 is not looked at, so 16-bit grey is
    // also I8.
    switch (bytes[25]) {
        case 0:
            header->format = Texture2D::PixelFormat::I8;
            break;  // grey
        case 4:
            header->format = Texture2D::PixelFormat::AI88;
            break;  // grey and alpha
        case 6:
            header->format = Texture2D::PixelFormat::RGBA8888;
            break;
        default:
            header->format = Texture2D::PixelFormat::RGB888;
            break;  // colour or palette
    }
    return true;
}

// Walks the segments up to a start-of-frame marker, which holds the size and
// the number of components.
bool readJpegHeader(const unsigned char* bytes, size_t length, Header* header) {
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    size_t offset = 2;
    // Four bytes cover the marker and the segment's length field.
    while (offset + 4 <= length) {
        if (bytes[offset] != 0xFF) return false;
        const unsigned char marker = bytes[offset + 1];
        const size_t segmentLength = bigEndian16(bytes + offset + 2);
        // C4, C8 and CC lie within the range but do not start a frame, so they are skipped like
        // other segments.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The component count is at offset + 9, after the marker, length, precision, height
            // and width.
            if (offset + 10 > length) return false;
            const uint16_t height = bigEndian16(bytes + offset + 5);
            const uint16_t width = bigEndian16(bytes + offset + 7);
            if (width == 0 || height == 0) return false;
            header->width = width;
            header->height = height;
            header->format =
                bytes[offset + 9] == 1 ? Texture2D::PixelFormat::I8 : Texture2D::PixelFormat::RGB888;
            return true;
        }
        // The length counts its own two bytes, so a smaller value cannot be valid.
        if (segmentLength < 2) return false;
        // The extra 2 is the marker. A segment at offset 2 with length 16 leads to offset 20.
        offset += 2 + segmentLength;
    }
    return false;
}

}  // namespace

bool Image::initWithImageFile(const std::string& path) {
    if (path.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    const Data data = files->getDataFromFile(path);
    if (data.isNull() || !initWithImageData(data.getBytes(), data.getSize())) return false;
    // Set last, so the path changes only when the header was read.
    _filePath = files->fullPathForFilename(path);
    return true;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 0) return false;
    Header header;
    const size_t length = static_cast<size_t>(dataLen);
    Format type = Format::PNG;
    if (!readPngHeader(data, length, &header)) {
        type = Format::JPG;
        if (!readJpegHeader(data, length, &header)) return false;
    }
    _width = header.width;
    _height = header.height;
    _renderFormat = header.format;
    _fileType = type;
    return true;
}

// The pixel pointer, length and bits per component are ignored, and the format is RGBA8888
// whatever the caller passes.
bool Image::initWithRawData(const unsigned char*, ssize_t, int width, int height, int, bool) {
    if (width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    _fileType = Format::RAW_DATA;
    _renderFormat = Texture2D::PixelFormat::RGBA8888;
    return true;
}

bool Image::hasAlpha() const {
    return _renderFormat == Texture2D::PixelFormat::RGBA8888 || _renderFormat == Texture2D::PixelFormat::AI88;
}

int Image::getBitPerPixel() const {
    switch (_renderFormat) {
        case Texture2D::PixelFormat::RGBA8888:
            return 32;
        case Texture2D::PixelFormat::RGB888:
            return 24;
        case Texture2D::PixelFormat::AI88:
            return 16;
        case Texture2D::PixelFormat::I8:
            return 8;
        // Covers NONE, the format before a successful init.
        default:
            return 0;
    }
}

bool Image::saveToFile(const std::string&, bool) { return false; }

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

}  // namespace veng
