#pragma once

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "widgets/LinkHandler.h"

#include <cstdint>
#include <string>

class LinkLable;
class RichItemText;

// Told of a click on a link label; the rich-text view implements it.
class LableDelegate {
public:
    virtual ~LableDelegate() = default;
    virtual void labelClicked(LinkLable* label) = 0;
};

// The text label the rich-text view makes for a text item, or for one piece
// of a wrapped one. As a hyperlink it carries an underline, listens to the
// pointer itself and switches the look of every label of its item at once.
class LinkLable : public veng::Label {
public:
    static LinkLable* create(const std::string& text, const std::string& font, float fontSize,
                             const veng::Size& dimensions, veng::TextHAlignment hAlignment,
                             veng::TextVAlignment vAlignment);

    ~LinkLable() override;

    // Stores the colours and thickness; a non-zero thickness also installs
    // the pointer listeners and makes the underline. A second call gives up
    // the earlier listeners and underline first.
    void enableLinkLine(const veng::Color4B& linkColor, uint8_t thickness, const veng::Color4B& hoverColor,
                        const veng::Color4B& pressColor);

    bool onTouchBegan(veng::Touch* touch, veng::Event* event);
    void onTouchEnded(veng::Touch* touch, veng::Event* event);
    void onMouseMove(veng::Event* event);

    bool isInClippingAncestors(const veng::Vec2& point);
    bool areAncestorsVisible(veng::Node* node);

    veng::LayerColor* getUnderline() const { return _underline; }
    uint8_t getThickness() const { return _look.thickness; }
    bool isHovered() const { return _hovered; }
    const veng::Color4B& getLinkColor() const { return _look.link; }

    // Written directly by the view.
    LableDelegate* _delegate = nullptr;
    // Kept alive as the user object; null once the item is gone.
    RichItemText* _ownerItem = nullptr;

protected:
    LinkLable(veng::TextHAlignment hAlignment, veng::TextVAlignment vAlignment);

private:
    enum class Look { Normal, Hovered, Pressed };

    bool hitTest(const veng::Vec2& worldPoint);
    void applyLook(Look look);  // on every label of the owner item
    void showLook(Look look, const veng::Color4B& itemColor);

    LinkListeners _listeners;
    veng::RefPtr<veng::LayerColor> _underline;  // the view adds it as a line node
    LinkLook _look;
    bool _hovered = false;
};
