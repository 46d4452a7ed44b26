/*
 * Makes the items that the rich-text view turns into nodes, and keeps each item's label list in
 * step with the labels' back pointers. Each create returns an autoreleased item, or null when
 * allocation fails, so a caller that keeps one must retain it. Outline and link settings belong
 * before insertion, since labels take them when they are made.
 */
#include "widgets/RichItem.h"

#include "widgets/LinkLable.h"

#include <algorithm>
#include <new>
#include <utility>

// Clearing the back pointers keeps a surviving label's destructor from calling removeLabel on a
// freed item.
RichItem::~RichItem() {
    // Its labels outlive it when a script gave them another user object.
    for (LinkLable* label : _labels) label->_ownerItem = nullptr;
}

void RichItem::removeLabel(LinkLable* label) {
    auto found = std::find(_labels.begin(), _labels.end(), label);
    // Erasing end() would be undefined, so a label that is not listed changes nothing.
    if (found != _labels.end()) _labels.erase(found);
}

RichItemText* RichItemText::create(int tag, const veng::Color4B& color, uint8_t opacity, const char* text,
                                   const char* font, float fontSize) {
    auto* item = new (std::nothrow) RichItemText();
    if (!item) return nullptr;
    if (!item->init(tag, color, opacity, text, font, fontSize)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

RichItemText::~RichItemText() = default;

bool RichItemText::init(int tag, const veng::Color4B& color, uint8_t opacity, const char* text,
                        const char* font, float fontSize) {
    _tag = tag;
    _color = color;
    _opacity = opacity;
    // Assigning a null pointer to a std::string is undefined, so null becomes empty text.
    _text = text ? text : "";
    _font = font ? font : "";
    _fontSize = fontSize;
    _thickness = 0;
    return true;
}

void RichItemText::enableLinkLine(const veng::Color4B& linkColor, uint8_t thickness,
                                  const veng::Color4B& hoverColor, const veng::Color4B& pressColor) {
    _linkColor = linkColor;
    _thickness = thickness;
    _hoverColor = hoverColor;
    _pressColor = pressColor;
}

void RichItemText::enableOutLine(const veng::Color4B& color, uint8_t size) {
    _outlineColor = color;
    _outlineSize = size;
}

void RichItemText::addEvent(LinkClickCallback callback) { _clickCallback = std::move(callback); }

void RichItemText::setBoindingData(const char* data) { _bindingData = data ? data : ""; }

// Callback and data are read at the click, so both can still be changed after the labels exist.
void RichItemText::callItemClick() { raiseLinkClick(_clickCallback, _bindingData); }

// Tag 0 passes every tag filter: with the filter at 3, the view lays out items tagged 0 or 3 and
// skips one tagged 5.
RichItemNewLine* RichItemNewLine::create(int tag) {
    auto* item = new (std::nothrow) RichItemNewLine();
    if (!item) return nullptr;
    item->_tag = tag;
    item->_color = veng::Color4B(0, 0, 0, 255);
    item->_opacity = 0;
    item->autorelease();
    return item;
}

RichItemImage* RichItemImage::create(int tag, const veng::Color4B& color, uint8_t opacity, const char* file) {
    auto* item = new (std::nothrow) RichItemImage();
    if (!item) return nullptr;
    item->_tag = tag;
    item->_color = color;
    item->_opacity = opacity;
    item->_file = file ? file : "";
    item->autorelease();
    return item;
}

RichItemCustom* RichItemCustom::create(int tag, const veng::Color4B& color, uint8_t opacity,
                                       veng::Node* node) {
    auto* item = new (std::nothrow) RichItemCustom();
    if (!item) return nullptr;
    item->_tag = tag;
    item->_color = color;
    item->_opacity = opacity;
    // The view places this very node, not a copy.
    item->_customNode = node;
    item->autorelease();
    return item;
}
