// The former bitmap-font label. It keeps its text, font file, image offset,
// width, alignment, blend function and line-break rule, and measures like a
// system-font label of the default size (see Label.h). Each byte of the text
// is one letter: a child sprite placed where the metrics put it.
#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/Node.h"
#include "engine/base/Turns.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

namespace veng {

class Sprite;

class LabelBMFont : public Node {
public:
    // The font size the metrics measure a bitmap-font text at.
    static constexpr float kFontSize = 12;

    static LabelBMFont* create();
    static LabelBMFont* create(const std::string& str, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT,
                               const Vec2& imageOffset = Vec2::ZERO);

    LabelBMFont() = default;
    std::string getDescription() const override;

    bool initWithString(const std::string& str, const std::string& fntFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT,
                        const Vec2& imageOffset = Vec2::ZERO);

    void setString(const std::string& newString);
    const std::string& getString() const { return _text; }
    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }
    const Vec2& getImageOffset() const { return _imageOffset; }
    void setAlignment(TextHAlignment alignment) { _alignment = alignment; }
    TextHAlignment getAlignment() const { return _alignment; }
    // A positive width fixes the content width.
    void setWidth(float width);
    float getWidth() const { return _width; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace) { _lineBreakWithoutSpace = breakWithoutSpace; }
    bool isLineBreakWithoutSpace() const { return _lineBreakWithoutSpace; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // The sprite of the letter at that byte index; null outside the text.
    Sprite* getLetter(int index) const;

private:
    void layOut();

    std::string _text;
    std::string _fntFile;
    Vec2 _imageOffset;
    float _width = 0;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    bool _lineBreakWithoutSpace = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vector<Sprite*> _letters;
    Turns _layouts;
};

}  // namespace veng
