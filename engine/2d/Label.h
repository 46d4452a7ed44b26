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
// exists and starts with a TrueType or OpenType signature. A bitmap font file
// or a character map is kept as given (the label measures as a system font
// label then); the stand-in's labels have no font atlas and no letters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/2d/FontAtlas.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Sprite;
class Texture2D;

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
    TTFConfig(const std::string& filePath, float size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline) {}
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
    // A TTF label of the font file at that size.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    // A character map from a texture or an image file cut into items of the
    // given size, the first being `startCharMap`; or from a configuration file.
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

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
    // In UTF-8 characters, as the text widgets count.
    virtual int getStringLength() const;
    int getStringNumLines() const;
    // Lays the text out again; the metrics are kept up to date already.
    void updateContent();
    void requestSystemFontRefresh() { updateContent(); }

    // False when the file does not exist; the path is kept either way.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    const Vec2& getBMFontImageOffset() const { return _bmFontImageOffset; }
    // False for a null texture or a file that does not exist; the source is
    // kept either way.
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    Texture2D* getCharMapTexture() const { return _charMapTexture; }
    const std::string& getCharMapFile() const { return _charMapFile; }
    int getCharMapItemWidth() const { return _charMapItemWidth; }
    int getCharMapItemHeight() const { return _charMapItemHeight; }
    int getCharMapStartChar() const { return _charMapStartChar; }
    // Always null here (see the top of this file).
    FontAtlas* getFontAtlas() const { return nullptr; }
    Sprite* getLetter(int) { return nullptr; }

    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    float getWidth() const { return _dimensions.width; }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getHeight() const { return _dimensions.height; }
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { _hAlignment = hAlignment; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { _vAlignment = vAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setMaxLineWidth(float maxLineWidth) { _maxLineWidth = maxLineWidth; }
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setLineHeight(float height) { _lineHeight = height; }
    float getLineHeight() const { return _lineHeight; }
    void setAdditionalKerning(float space) { _additionalKerning = space; }
    float getAdditionalKerning() const { return _additionalKerning; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace) { _lineBreakWithoutSpace = breakWithoutSpace; }
    bool isLineBreakWithoutSpace() const { return _lineBreakWithoutSpace; }
    void setClipMarginEnabled(bool clipEnabled) { _clipMarginEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipMarginEnabled; }

    // The colour of the glyphs (the node colour tints on top of it).
    virtual void setTextColor(const Color4B& color) { _textColor = color; }
    virtual const Color4B& getTextColor() const { return _textColor; }
    // A negative size keeps the one in force.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    LabelEffect getLabelEffectType() const { return _currentEffect; }
    const Color4B& getEffectColor() const { return _effectColor; }
    int getOutlineSize() const { return _outlineSize; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }

private:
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
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    float _maxLineWidth = 0;
    float _lineHeight = 0;
    float _additionalKerning = 0;
    bool _lineBreakWithoutSpace = false;
    bool _clipMarginEnabled = false;
    std::string _bmFontPath;
    Vec2 _bmFontImageOffset;
    RefPtr<Texture2D> _charMapTexture;
    std::string _charMapFile;
    int _charMapItemWidth = 0;
    int _charMapItemHeight = 0;
    int _charMapStartChar = 0;
};

}  // namespace veng
