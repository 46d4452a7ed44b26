#include "engine/2d/Sprite.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t bigEndian16(const unsigned char* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool readPngSize(const unsigned char* bytes, size_t length, Size* size)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (length < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = bigEndian32(bytes + 16);
    const uint32_t height = bigEndian32(bytes + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    *size = Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

bool readJpegSize(const unsigned char* bytes, size_t length, Size* size)
{
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    size_t offset = 2;
    // Walk the segments up to a start-of-frame marker, which holds the size.
    while (offset + 4 <= length) {
        if (bytes[offset] != 0xFF)
            return false;
        const unsigned char marker = bytes[offset + 1];
        const size_t segmentLength = bigEndian16(bytes + offset + 2);
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                                  marker != 0xCC;
        if (startOfFrame) {
            if (offset + 9 > length)
                return false;
            const uint16_t height = bigEndian16(bytes + offset + 5);
            const uint16_t width = bigEndian16(bytes + offset + 7);
            if (width == 0 || height == 0)
                return false;
            *size = Size(width, height);
            return true;
        }
        if (segmentLength < 2)
            return false;
        offset += 2 + segmentLength;
    }
    return false;
}

}  // namespace

Sprite::Sprite()
{
    _anchorPoint = Vec2(0.5f, 0.5f);
}

bool Sprite::readImageSize(const unsigned char* bytes, size_t length, Size* size)
{
    if (!bytes || !size)
        return false;
    return readPngSize(bytes, length, size) || readJpegSize(bytes, length, size);
}

Sprite* Sprite::create()
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::create(const std::string& filename)
{
    auto* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->initWithFile(filename)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool Sprite::init()
{
    setTextureRect(Rect::ZERO);
    return true;
}

bool Sprite::initWithFile(const std::string& filename)
{
    if (filename.empty())
        return false;
    const Data data = FileUtils::getInstance()->getDataFromFile(filename);
    Size size;
    if (data.isNull() || !readImageSize(data.getBytes(), static_cast<size_t>(data.getSize()), &size))
        return false;
    _fileName = filename;
    setTextureRect(Rect(0, 0, size.width, size.height));
    return true;
}

std::string Sprite::getDescription() const
{
    return "<Sprite | Tag = " + std::to_string(_tag) + ">";
}

void Sprite::setTextureRect(const Rect& rect)
{
    _textureRect = rect;
    setContentSize(rect.size);
}

}  // namespace veng
