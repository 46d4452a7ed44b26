#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "widgets/LinkHandler.h"

#include <cstdint>
#include <string>
#include <vector>

class LinkLabelEx;

// A node that shows one text as a hyperlink, wrapped into lines when asked.
// The lines are built once, on the first visit, from the settings in force;
// with the link enabled, hovering any line highlights all of them, pressing
// shows the pressed look and the release raises the click callback with the
// binding data.
class LabelContain : public veng::Node {
public:
    static LabelContain* create(const char* text, const veng::Color4B& textColor, const char* font,
                                float fontSize);

    ~LabelContain() override;
    // Sets the own size (the width available to the lines); the engine's
    // content size of the node stays as it is.
    void setContentSize(const veng::Size& size) override;
    // The first visit builds the lines, after drawing what is there.
    void visit(veng::Renderer* renderer, const veng::Mat4& parentTransform, uint32_t parentFlags) override;
    void visit() override;

    bool init(const char* text, const veng::Color4B& textColor, const char* font, float fontSize);
    void enableLinkLine(const veng::Color4B& linkColor, uint8_t thickness, const veng::Color4B& hoverColor,
                        const veng::Color4B& pressColor);
    void setChangeLineEnabled(bool enabled) { _changeLine = enabled; }
    void setBoindingData(const char* data) { _bindingData = data ? data : ""; }
    // Replaces the click callback (an empty one clears it), dropping the one
    // before.
    void addClickEvent(LinkClickCallback callback);

    void onMouseMove(veng::Event* event);
    bool onTouchBegan(veng::Touch* touch, veng::Event* event);
    void onTouchEnded(veng::Touch* touch, veng::Event* event);

    const veng::Size& getOwnSize() const { return _ownSize; }
    const std::vector<LinkLabelEx*>& getLineLabels() const { return _lineLabels; }
    bool isHovered() const { return _hovered; }
    bool isLayoutPending() const { return _layoutPending; }
    bool hasClickCallback() const { return static_cast<bool>(_clickCallback); }
    const std::string& getBindingData() const { return _bindingData; }
    const veng::Color4B& getLinkColor() const { return _look.link; }
    const veng::Color4B& getHoverColor() const { return _look.hover; }
    const veng::Color4B& getPressColor() const { return _look.press; }
    uint8_t getThickness() const { return _look.thickness; }

protected:
    LabelContain() = default;
    // A line label that leaves this node, by whatever path, is no longer a
    // line.
    void childLeft(veng::Node* child) override;

private:
    void layoutLines();
    void appendText(const std::string& part);
    LinkLabelEx* createLineLabel(const std::string& part);
    void appendLine(LinkLabelEx* label);
    bool isLineHit(LinkLabelEx* label, const veng::Vec2& worldPoint);

    LinkListeners _listeners;
    LinkClickCallback _clickCallback;
    // Children of this node, top line first; not retained: each leaves the
    // list as it leaves the node.
    std::vector<LinkLabelEx*> _lineLabels;
    std::string _text;
    std::string _font;
    std::string _bindingData;
    veng::Color4B _textColor;
    LinkLook _look{veng::Color4B(), veng::Color4B(), veng::Color4B(),
                   0};  // no link colour until enableLinkLine
    veng::Size _ownSize;
    float _fontSize = 0.0f;
    float _remainingWidth = 0.0f;
    bool _layoutPending = true;
    bool _changeLine = false;
    bool _hovered = false;
};
