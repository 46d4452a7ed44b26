// The former system-font label. It keeps its text and font definition
// (font name and size, alignments, dimensions, fill colour, shadow and
// stroke), its blend function and flips, and measures by the label metrics
// (see Label.h).
#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/2d/FontDefinition.h"

namespace veng {

// The font name, size, dimensions and alignments have no fields of their own: their setters and
// getters work on _definition, so a definition set as a whole and values set one by one cannot
// disagree.
class LabelTTF : public Node {
public:
    static LabelTTF* create();
    // The default alignment here is centred, while initWithString defaults to left. This function
    // passes its own value on, so a label made without naming an alignment is centred, and one
    // initialised directly is left-aligned.
    static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO,
                            TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& string,
                                              const FontDefinition& textDefinition);

    LabelTTF() = default;
    std::string getDescription() const override;

    bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& string, const FontDefinition& textDefinition);

    void setTextDefinition(const FontDefinition& theDefinition);
    // The reference is const: to change several values at once, copy the definition, edit the copy
    // and hand it to setTextDefinition, which measures again.
    const FontDefinition& getTextDefinition() const { return _definition; }

    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur,
                      bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);

    void setString(const std::string& label);
    const std::string& getString() const { return _text; }
    // No new measurement is needed: measureText is not given the font name.
    void setFontName(const std::string& fontName) { _definition._fontName = fontName; }
    const std::string& getFontName() const { return _definition._fontName; }
    void setFontSize(float fontSize);
    // Returns the stored whole number, so setFontSize(20.7f) reads back as 20, and a size that
    // does not fit in an int as 0.
    float getFontSize() const { return static_cast<float>(_definition._fontSize); }
    void setDimensions(const Size& dim);
    const Size& getDimensions() const { return _definition._dimensions; }
    // Stored without measuring again, as the alignments are not passed to measureText either.
    void setHorizontalAlignment(TextHAlignment alignment) { _definition._alignment = alignment; }
    TextHAlignment getHorizontalAlignment() const { return _definition._alignment; }
    void setVerticalAlignment(TextVAlignment alignment) { _definition._vertAlignment = alignment; }
    TextVAlignment getVerticalAlignment() const { return _definition._vertAlignment; }
    void setFlippedX(bool flippedX) { _flippedX = flippedX; }
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY) { _flippedY = flippedY; }
    bool isFlippedY() const { return _flippedY; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

private:
    void measure();

    std::string _text;
    // Its size and dimensions feed measure; a change to either must be followed by that call, or
    // the content size goes stale.
    FontDefinition _definition;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace veng
