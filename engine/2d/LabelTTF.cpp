/*
 * Builds a text label and keeps its content size in step with its text. The init functions fill
 * one FontDefinition and end in setString, which stores the text and calls measure; the setters
 * that change the size or the dimensions call measure as well. Shadow, stroke and fill colour
 * change just the definition, because the measurement is given nothing but the text, the font size
 * and the dimensions.
 */
#include "engine/2d/LabelTTF.h"

#include <new>
#include <string>

#include "engine/base/CallObserver.h"
#include "engine/base/CheckedNarrowing.h"

namespace veng {

namespace {

// The definition's whole-number size; a size out of int's range (or NaN) is 0.
int wholeSize(float fontSize) {
    // The range check comes first because converting an out-of-range float to int is undefined in
    // C++. The cast cuts the fraction off: 12.9 becomes 12, which is what getFontSize then
    // returns.
    return fitsIn<int>(fontSize) ? static_cast<int>(fontSize) : 0;
}

}  // namespace

// No init function runs here, so the label starts with an empty text, an unmeasured size and
// Node's own anchor, until a caller sets them.
LabelTTF* LabelTTF::create() {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    noteCall("LabelTTF::create", string, fontName, fontSize, dimensions.width, dimensions.height, hAlignment,
             vAlignment);
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string,
                                             const FontDefinition& textDefinition) {
    auto* label = new (std::nothrow) LabelTTF();
    if (!label) return nullptr;
    label->initWithStringAndTextDefinition(string, textDefinition);
    label->autorelease();
    return label;
}

std::string LabelTTF::getDescription() const { return "<LabelTTF | Tag = " + std::to_string(_tag) + ">"; }

bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    noteCall("LabelTTF::initWithString", string, fontName, fontSize, dimensions.width, dimensions.height,
             hAlignment, vAlignment);
    _anchorPoint = Vec2(0.5f, 0.5f);
    _definition._fontName = fontName;
    _definition._fontSize = wholeSize(fontSize);
    _definition._dimensions = dimensions;
    _definition._alignment = hAlignment;
    _definition._vertAlignment = vAlignment;
    // This comes last since it measures, using the size and dimensions stored just above. Shadow,
    // stroke and fill colour already in the definition stay as they are.
    setString(string);
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& string,
                                               const FontDefinition& textDefinition) {
    _anchorPoint = Vec2(0.5f, 0.5f);
    // The whole definition is replaced, shadow and stroke included, and it must be in place before
    // setString measures with it.
    _definition = textDefinition;
    setString(string);
    return true;
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition) {
    _definition = theDefinition;
    measure();
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur,
                            bool mustUpdateTexture) {
    noteCall("LabelTTF::enableShadow", shadowOffset.width, shadowOffset.height, shadowOpacity, shadowBlur,
             mustUpdateTexture);
    _definition._shadow._shadowEnabled = true;
    _definition._shadow._shadowOffset = shadowOffset;
    _definition._shadow._shadowOpacity = shadowOpacity;
    _definition._shadow._shadowBlur = shadowBlur;
}

void LabelTTF::disableShadow(bool mustUpdateTexture) {
    noteCall("LabelTTF::disableShadow", mustUpdateTexture);
    // Offset, opacity and blur keep their values; just the flag changes.
    _definition._shadow._shadowEnabled = false;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture) {
    noteCall("LabelTTF::enableStroke", strokeColor.r, strokeColor.g, strokeColor.b, strokeSize,
             mustUpdateTexture);
    _definition._stroke._strokeEnabled = true;
    _definition._stroke._strokeColor = strokeColor;
    _definition._stroke._strokeSize = strokeSize;
}

void LabelTTF::disableStroke(bool mustUpdateTexture) {
    noteCall("LabelTTF::disableStroke", mustUpdateTexture);
    _definition._stroke._strokeEnabled = false;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture) {
    noteCall("LabelTTF::setFontFillColor", tintColor.r, tintColor.g, tintColor.b, mustUpdateTexture);
    _definition._fontFillColor = tintColor;
}

void LabelTTF::setString(const std::string& label) {
    _text = label;
    measure();
}

void LabelTTF::setFontSize(float fontSize) {
    _definition._fontSize = wholeSize(fontSize);
    measure();
}

void LabelTTF::setDimensions(const Size& dim) {
    _definition._dimensions = dim;
    measure();
}

// The definition's whole-number size goes back to float for measureText. The qualified call
// reaches Node's setter directly, whatever a subclass declares under that name.
void LabelTTF::measure() {
    Node::setContentSize(
        Label::measureText(_text, static_cast<float>(_definition._fontSize), _definition._dimensions));
}

}  // namespace veng
