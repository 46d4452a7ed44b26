#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"

#include "widgets/LinkHandler.h"

#include <cstdint>
#include <string>

// One line of a wrapped hyperlink text. The container that made it places
// the label and its underline and switches the looks of all its lines
// together; the label itself has no pointer handling.
class LinkLabelEx : public veng::Label {
public:
    static LinkLabelEx* create(const std::string& text, const std::string& font, float fontSize,
                               const veng::Size& dimensions, veng::TextHAlignment hAlignment,
                               veng::TextVAlignment vAlignment);
    ~LinkLabelEx() override;

    // Stores the colours and thickness; a non-zero thickness also makes the
    // underline, as wide as the text, which the container adds as its own
    // child.
    void enableUnderline(const veng::Color4B& linkColor, uint8_t thickness, const veng::Color4B& hoverColor,
                         const veng::Color4B& pressColor);
    void setNormalColor(const veng::Color4B& color);
    // Hovered look (true) or normal look (false).
    void setHighlighted(bool highlighted);
    void showPressed();
    veng::LayerColor* getUnderline() const { return _underline; }

    const veng::Color4B& getNormalColor() const { return _normalColor; }
    const veng::Color4B& getLinkColor() const { return _look.link; }
    const veng::Color4B& getHoverColor() const { return _look.hover; }
    const veng::Color4B& getPressColor() const { return _look.press; }
    uint8_t getThickness() const { return _look.thickness; }

protected:
    LinkLabelEx(veng::TextHAlignment hAlignment, veng::TextVAlignment vAlignment);

private:
    // A label without an underline recolours its text only.
    void showLook(const veng::Color4B& textColor, const veng::Color4B& lineColor);

    // Held, so it stays this label's even when it never becomes a child (the
    // measuring label of an overflowing part) or a script takes it off.
    veng::RefPtr<veng::LayerColor> _underline;
    veng::Color4B _normalColor;
    LinkLook _look;
};
