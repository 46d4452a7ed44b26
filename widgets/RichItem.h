#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "widgets/LinkHandler.h"

#include <cstdint>
#include <string>
#include <vector>

class LinkLable;

// One piece of content for the rich-text view: data only; the view turns it
// into engine nodes when it is inserted.
enum RichItemType : int32_t {
    RICH_TEXT = 0,
    RICH_NEWLINE = 1,
    RICH_IMAGE = 2,
    RICH_CUSTOM = 3,
};

class RichItem : public veng::Ref {
public:
    ~RichItem() override;

    RichItemType getItemType() const { return _type; }

    // Drops the first entry equal to label, keeping the order of the others.
    void removeLabel(LinkLable* label);
    void appendLabel(LinkLable* label) { _labels.push_back(label); }
    const std::vector<LinkLable*>& getLabels() const { return _labels; }

    RichItemType _type;
    int _tag = 0;
    veng::Color4B _color;
    uint8_t _opacity = 0;
    std::string _name;  // copied by the view on a click
    // Labels made from this item. Not retained: each label takes itself out
    // of this list when it is destroyed, and forgets the item when the item
    // goes first.
    std::vector<LinkLable*> _labels;

protected:
    explicit RichItem(RichItemType type) : _type(type) {}
};

class RichItemText : public RichItem {
public:
    static RichItemText* create(int tag, const veng::Color4B& color, uint8_t opacity, const char* text,
                                const char* font, float fontSize);

    RichItemText() : RichItem(RICH_TEXT) {}

    // Stores the six values and turns the link off (thickness 0); the link,
    // hover and press colours, the outline and the handler are kept.
    bool init(int tag, const veng::Color4B& color, uint8_t opacity, const char* text, const char* font,
              float fontSize);

    void enableLinkLine(const veng::Color4B& linkColor, uint8_t thickness, const veng::Color4B& hoverColor,
                        const veng::Color4B& pressColor);
    void enableOutLine(const veng::Color4B& color, uint8_t size);
    // Replaces the click callback (an empty one clears it); the previous
    // callback is dropped, and what it holds with it.
    void addEvent(LinkClickCallback callback);
    void setBoindingData(const char* data);
    // Raises the click, when there is a callback, with the binding data.
    void callItemClick();

    ~RichItemText() override;

    std::string _text;
    std::string _font;
    float _fontSize = 0.0f;
    veng::Color4B _outlineColor;
    veng::Color4B _linkColor;
    veng::Color4B _hoverColor;
    veng::Color4B _pressColor;
    uint8_t _thickness = 0;    // 0: no link
    uint8_t _outlineSize = 0;  // 0: no outline
    LinkClickCallback _clickCallback;
    std::string _bindingData;
};

class RichItemNewLine : public RichItem {
public:
    static RichItemNewLine* create(int tag);
    RichItemNewLine() : RichItem(RICH_NEWLINE) {}
};

class RichItemImage : public RichItem {
public:
    static RichItemImage* create(int tag, const veng::Color4B& color, uint8_t opacity, const char* file);
    RichItemImage() : RichItem(RICH_IMAGE) {}

    std::string _file;
};

class RichItemCustom : public RichItem {
public:
    // Retains the node for the item's life; a null node gives a custom item
    // without a node, which the view skips.
    static RichItemCustom* create(int tag, const veng::Color4B& color, uint8_t opacity, veng::Node* node);
    RichItemCustom() : RichItem(RICH_CUSTOM) {}

    veng::RefPtr<veng::Node> _customNode;
};
