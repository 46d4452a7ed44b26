// The text node. The stand-in renders no glyphs; its metrics are fixed so
// that layouts built on labels are deterministic and testable:
//
//   - the font size is the TTF configuration's size for a TTF label, else the
//     system font size;
//   - every byte of the text is (font size / 2) wide, so a 3-byte UTF-8
//     character is three times as wide as an ASCII one;
//   - every line ('\n' separated) is (font size) high;
//   - the content size is (widest line, lines x line height); a non-zero
//     dimension replaces the measured width or height;
//   - an empty text is 0 wide and one line high.
//
// A TTF configuration is accepted when its size is positive and its file
// exists and starts with a TrueType or OpenType signature.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/2d/SpriteBatchNode.h"

namespace veng {

class FontAtlas;

enum class TextHAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : int { TOP = 0, CENTER = 1, BOTTOM = 2 };
enum class GlyphCollection : int { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };
enum class LabelEffect : int { NORMAL = 0, OUTLINE = 1, SHADOW = 2, GLOW = 3, ALL = 4 };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
    // Owner of the text customGlyphs points at when the configuration keeps
    // its own copy (a configuration read from Lua does); shared by copies, so
    // the pointer stays valid as long as any copy lives. Null when borrowed.
    std::shared_ptr<const std::string> customGlyphsText;

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, float size = 12, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphCollection), customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField), outlineSize(outline) {}
};

class Label : public SpriteBatchNode {
public:
    // Width of one byte of text per unit of font size, and line height per unit.
    static constexpr float kByteWidthPerFontSize = 0.5f;
    static constexpr float kLineHeightPerFontSize = 1.0f;

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the configuration is refused.
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false,
                   bool useA8Shader = false);
    ~Label() override;
    std::string getDescription() const override;

    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    bool isTTF() const { return _usesTTF; }
    virtual void setSystemFontName(const std::string& fontName);
    virtual const std::string& getSystemFontName() const { return _systemFontName; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // The size the metrics use (see the top of this file).
    float getRenderingFontSize() const;
    // The content size of a text at a font size by those metrics; a non-zero
    // dimension replaces the measured one. Text textures are sized by it too.
    static Size measureText(const std::string& text, float fontSize, const Size& dimensions);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return _text; }
    virtual int getStringLength() const { return static_cast<int>(_text.size()); }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    float getWidth() const { return _dimensions.width; }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getHeight() const { return _dimensions.height; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { _hAlignment = hAlignment; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { _vAlignment = vAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // The colour of the glyphs (the node colour tints on top of it).
    virtual void setTextColor(const Color4B& color) { _textColor = color; }
    virtual const Color4B& getTextColor() const { return _textColor; }
    // A negative size keeps the one in force.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currentEffect; }
    const Color4B& getEffectColor() const { return _effectColor; }
    int getOutlineSize() const { return _outlineSize; }

private:
    void updateContent();

    std::string _text;
    TTFConfig _ttfConfig;
    bool _usesTTF = false;
    std::string _systemFontName = "Helvetica";
    float _systemFontSize = 12;
    Size _dimensions;
    TextHAlignment _hAlignment;
    TextVAlignment _vAlignment;
    Color4B _textColor = Color4B::WHITE;
    LabelEffect _currentEffect = LabelEffect::NORMAL;
    Color4B _effectColor;
    int _outlineSize = 0;
};

}  // namespace veng
