// A textured rectangle. The stand-in decodes no pixels: a sprite made from an
// image file takes its size from the file's header (PNG, and JPEG's frame
// header) and refuses files it cannot read that way.
#pragma once

#include <string>

#include "engine/2d/Node.h"

namespace veng {

class Sprite : public Node {
public:
    static Sprite* create();
    // Null when the file is missing or not a readable image.
    static Sprite* create(const std::string& filename);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    std::string getDescription() const override;

    const std::string& getFileName() const { return _fileName; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _textureRect; }
    void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The pixel size recorded in an image file's header; false when the
    // bytes are no image this stand-in knows.
    static bool readImageSize(const unsigned char* bytes, size_t length, Size* size);

protected:
    Sprite();

private:
    std::string _fileName;
    Rect _textureRect;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace veng
