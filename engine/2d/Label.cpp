/*
 * Measures text and stores how a label is meant to look. The creation functions that take a text
 * set the font first and the text after it, then autorelease the label. Setters of font, size,
 * dimensions and text end in updateContent, which hands the stored text, the font size in force
 * and the dimensions to measureText and makes the result the node's content size. One flag picks
 * between the TrueType size and the system size. Bitmap fonts, character maps, alignment and
 * effects are recorded without changing the size.
 */
#include "engine/2d/Label.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/CallObserver.h"
#include "engine/base/Data.h"
#include "engine/base/Utf8Length.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

namespace {

// The first four bytes of a TrueType, OpenType, Apple TrueType or font
// collection file.
bool hasFontSignature(const Data& data) {
    // Shorter data must be turned away here, because each comparison below reads four bytes.
    if (data.isNull() || data.getSize() < 4) return false;
    const unsigned char* b = data.getBytes();
    // Holds zero bytes, so it has to be compared by length and not as a C string.
    static const unsigned char kTrueType[4] = {0x00, 0x01, 0x00, 0x00};
    return std::memcmp(b, kTrueType, 4) == 0 || std::memcmp(b, "OTTO", 4) == 0 ||
           std::memcmp(b, "true", 4) == 0 || std::memcmp(b, "ttcf", 4) == 0;
}

}  // namespace

// The atlas and the two flags are accepted but ignored; only the alignments are used.
Label::Label(FontAtlas*, TextHAlignment hAlignment, TextVAlignment vAlignment, bool, bool)
    : _hAlignment(hAlignment), _vAlignment(vAlignment) {
    _anchorPoint = Vec2(0.5f, 0.5f);
    // Gives a new label its size before any setter runs: with no text and the default size of 12
    // it is 0 wide and 12 high.
    updateContent();
}

Label::~Label() = default;

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (!label) return nullptr;
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    // Each setter above measures again, so the order does not affect the final size; this last
    // call measures with everything in place.
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    noteCall("Label::createWithTTF", ttfConfig.fontFilePath, ttfConfig.fontSize, text, hAlignment,
             maxLineWidth);
    auto* label = new (std::nothrow) Label(nullptr, hAlignment);
    if (!label) return nullptr;
    if (!label->setTTFConfig(ttfConfig)) {
        // The label has not been autoreleased yet, so it is deleted directly; doing both would
        // free it twice.
        delete label;
        return nullptr;
    }
    // The line width becomes the label's fixed width. Zero or a negative value gives 0, which
    // keeps the measured width, and the height of 0 leaves the height to the number of lines.
    label->setDimensions(static_cast<float>(std::max(maxLineWidth, 0)), 0);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    noteCall("Label::createWithTTF", text, fontFilePath, fontSize, dimensions.width, dimensions.height,
             hAlignment, vAlignment);
    auto* label = new (std::nothrow) Label(nullptr, hAlignment, vAlignment);
    if (!label) return nullptr;
    if (!label->setTTFConfig(TTFConfig(fontFilePath, fontSize))) {
        delete label;
        return nullptr;
    }
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new (std::nothrow) Label(nullptr, hAlignment);
    if (!label) return nullptr;
    label->setBMFontFilePath(bmfontPath, imageOffset);
    // Unlike the TrueType form, the limit is only stored here and does not become a dimension, so
    // the content width still follows the text.
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    label->autorelease();
    return label;
}

namespace {

// A label made to hold a character map; the map itself is set by the caller.
template <class... Source>
Label* createWithCharMapFrom(const Source&... source) {
    auto* label = new (std::nothrow) Label();
    if (!label) return nullptr;
    // The argument types select the setCharMap overload. Its result is dropped, so a label comes
    // back even when the map's file does not exist.
    label->setCharMap(source...);
    label->autorelease();
    return label;
}

}  // namespace

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return createWithCharMapFrom(texture, itemWidth, itemHeight, startCharMap);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    return createWithCharMapFrom(charMapFile, itemWidth, itemHeight, startCharMap);
}

Label* Label::createWithCharMap(const std::string& plistFile) { return createWithCharMapFrom(plistFile); }

std::string Label::getDescription() const {
    return "<Label | Tag = " + std::to_string(_tag) + ", Label = '" + _text + "'>";
}

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // The negated comparison refuses a NaN size as well as zero and negative ones. All checks come
    // before the first assignment, so a refused configuration leaves the label's font unchanged.
    if (!(ttfConfig.fontSize > 0) || ttfConfig.fontFilePath.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    if (!hasFontSignature(files->getDataFromFile(ttfConfig.fontFilePath))) return false;
    _ttfConfig = ttfConfig;
    _usesTTF = true;
    // An outline size of zero does not cancel an effect set earlier; only disableEffect does that.
    if (ttfConfig.outlineSize > 0) {
        _currentEffect = LabelEffect::OUTLINE;
        _outlineSize = ttfConfig.outlineSize;
    }
    updateContent();
    return true;
}

void Label::setSystemFontName(const std::string& fontName) {
    _systemFontName = fontName;
    // Returns the metrics to the system font size, even after a TrueType setup. The old
    // configuration stays readable through getTTFConfig but no longer counts.
    _usesTTF = false;
    updateContent();
}

void Label::setSystemFontSize(float fontSize) {
    _systemFontSize = fontSize;
    _usesTTF = false;
    updateContent();
}

float Label::getRenderingFontSize() const { return _usesTTF ? _ttfConfig.fontSize : _systemFontSize; }

void Label::setString(const std::string& text) {
    _text = text;
    updateContent();
}

int Label::getStringLength() const { return utf8Length(_text); }

int Label::getStringNumLines() const {
    // Agrees with the line count in measureText: an empty text has one line, and a text ending in
    // '\n' has an empty last line.
    return static_cast<int>(std::count(_text.begin(), _text.end(), '\n')) + 1;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    _bmFontPath = bmfontFilePath;
    _bmFontImageOffset = imageOffset;
    return !bmfontFilePath.empty() && FileUtils::getInstance()->isFileExist(bmfontFilePath);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    _charMapTexture = texture;
    // A label holds one map source at a time, so setting a texture drops the file name.
    _charMapFile.clear();
    _charMapItemWidth = itemWidth;
    _charMapItemHeight = itemHeight;
    _charMapStartChar = startCharMap;
    return texture != nullptr;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    // The null pointer selects the texture overload, which releases the old texture and stores the
    // item values. It also clears the file name, so the new name must be assigned afterwards.
    setCharMap(nullptr, itemWidth, itemHeight, startCharMap);
    _charMapFile = charMapFile;
    return !charMapFile.empty() && FileUtils::getInstance()->isFileExist(charMapFile);
}

bool Label::setCharMap(const std::string& plistFile) { return setCharMap(plistFile, 0, 0, 0); }

void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    updateContent();
}

// No new measuring is needed, since alignment plays no part in the content size.
void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _currentEffect = LabelEffect::OUTLINE;
    _effectColor = outlineColor;
    if (outlineSize >= 0) _outlineSize = outlineSize;
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    // One effect is in force at a time, so this replaces an outline or glow; the stored outline
    // size is kept.
    _currentEffect = LabelEffect::SHADOW;
    _effectColor = shadowColor;
    _shadowOffset = offset;
    _shadowBlurRadius = blurRadius;
}

void Label::enableGlow(const Color4B& glowColor) {
    _currentEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
}

void Label::disableEffect() {
    _currentEffect = LabelEffect::NORMAL;
    _outlineSize = 0;
}

void Label::disableEffect(LabelEffect effect) {
    // Naming an effect that is not in force changes nothing: asking to disable SHADOW while
    // OUTLINE is active keeps the outline.
    if (effect == LabelEffect::ALL || effect == _currentEffect) disableEffect();
}

// The qualified call goes straight to Node's version, so a subclass override of setContentSize is
// not run.
void Label::updateContent() { Node::setContentSize(measureText(_text, getRenderingFontSize(), _dimensions)); }

// Counts the bytes of the longest line and the number of lines, then scales both by the font size.
// For "ab\ncde" at size 20 the longest line has 3 bytes, giving 3 x 20 x 0.5 = 30 wide, and 2
// lines give 40 high.
Size Label::measureText(const std::string& text, float fontSize, const Size& dimensions) {
    // A negative or NaN size measures as nothing rather than as a negative width.
    fontSize = std::max(fontSize, 0.0f);
    size_t widestLine = 0;
    size_t lineBytes = 0;
    size_t lines = 1;
    for (char c : text) {
        if (c == '\n') {
            widestLine = std::max(widestLine, lineBytes);
            lineBytes = 0;
            ++lines;
        } else {
            ++lineBytes;
        }
    }
    // The last line has no '\n' to close it, so it is compared here.
    widestLine = std::max(widestLine, lineBytes);
    Size size(static_cast<float>(widestLine) * fontSize * kByteWidthPerFontSize,
              static_cast<float>(lines) * fontSize * kLineHeightPerFontSize);
    // Only a positive dimension replaces the measured one; zero and negative values leave it. The
    // two sides are decided separately.
    if (dimensions.width > 0) size.width = dimensions.width;
    if (dimensions.height > 0) size.height = dimensions.height;
    return size;
}

}  // namespace veng
