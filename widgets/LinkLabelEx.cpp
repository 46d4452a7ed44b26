/*
 * Recolours one line of a wrapped link together with its separate underline layer. enableUnderline
 * stores the colours and makes the layer; the normal, hovered and pressed looks then all go
 * through showLook, which repaints text and layer from the stored values.
 */
#include "widgets/LinkLabelEx.h"

#include "widgets/LinkHandler.h"

#include <new>

using namespace veng;

LinkLabelEx::LinkLabelEx(TextHAlignment hAlignment, TextVAlignment vAlignment)
    : Label(nullptr, hAlignment, vAlignment, false, false) {}

LinkLabelEx::~LinkLabelEx() = default;

LinkLabelEx* LinkLabelEx::create(const std::string& text, const std::string& font, float fontSize,
                                 const Size& dimensions, TextHAlignment hAlignment,
                                 TextVAlignment vAlignment) {
    return finishLinkLabel(new (std::nothrow) LinkLabelEx(hAlignment, vAlignment), text, font, fontSize,
                           dimensions);
}

void LinkLabelEx::enableUnderline(const Color4B& linkColor, uint8_t thickness, const Color4B& hoverColor,
                                  const Color4B& pressColor) {
    _look = LinkLook{linkColor, hoverColor, pressColor, thickness};
    // A second call keeps the existing layer, which the container may already hold as a child; the
    // new colours and thickness reach it at the next change of look.
    if (thickness == 0 || _underline) return;
    _underline = LayerColor::create(linkColor);
    _underline->setContentSize(Size(getContentSize().width, static_cast<float>(thickness)));
}

// The colour is remembered because setHighlighted(false) restores it; one set through setTextColor
// alone would be lost then.
void LinkLabelEx::setNormalColor(const Color4B& color) {
    setTextColor(color);
    _normalColor = color;
}

void LinkLabelEx::showLook(const Color4B& textColor, const Color4B& lineColor) {
    setTextColor(textColor);
    if (_underline)
        _underline->initWithColor(lineColor, getContentSize().width, static_cast<float>(_look.thickness));
}

void LinkLabelEx::setHighlighted(bool highlighted) {
    if (highlighted)
        showLook(_look.hover, _look.hover);
    else
        showLook(_normalColor, _look.link);
}

void LinkLabelEx::showPressed() { showLook(_look.press, _look.press); }
