/*
 * Turns a list of typed elements into child nodes set out in a row. The insert and remove calls
 * just edit `_elements`; nothing on screen follows until `formatText` is called, which takes off
 * the renderers of the last formatting and gets new ones through `rendererOf`. Nested formattings
 * share `_renderers`, so each one checks its turn from `_formats` after a step that can run
 * handlers and gives way to a newer one.
 */
#include "engine/ui/RichText.h"

#include <algorithm>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Creation.h"
#include "engine/base/RefPtr.h"

namespace veng {
namespace ui {

bool RichElement::init(int tag, const Color3B& color, unsigned char opacity) {
    _tag = tag;
    _color = color;
    _opacity = opacity;
    return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, unsigned char opacity,
                                         const std::string& text, const std::string& fontName,
                                         float fontSize) {
    return createInitialized<RichElementText>(
        [&](RichElementText* e) { return e->init(tag, color, opacity, text, fontName, fontSize); });
}

bool RichElementText::init(int tag, const Color3B& color, unsigned char opacity, const std::string& text,
                           const std::string& fontName, float fontSize) {
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    return RichElement::init(tag, color, opacity);
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, unsigned char opacity,
                                           const std::string& filePath) {
    return createInitialized<RichElementImage>(
        [&](RichElementImage* e) { return e->init(tag, color, opacity, filePath); });
}

bool RichElementImage::init(int tag, const Color3B& color, unsigned char opacity,
                            const std::string& filePath) {
    _filePath = filePath;
    return RichElement::init(tag, color, opacity);
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, unsigned char opacity,
                                                     Node* customNode) {
    return createInitialized<RichElementCustomNode>(
        [&](RichElementCustomNode* e) { return e->init(tag, color, opacity, customNode); });
}

bool RichElementCustomNode::init(int tag, const Color3B& color, unsigned char opacity, Node* customNode) {
    // The element holds a reference, so the node outlives the times it has no parent, as between
    // two formattings.
    _customNode = customNode;
    return RichElement::init(tag, color, opacity);
}

RichText::RichText() = default;
RichText::~RichText() = default;

RichText* RichText::create() {
    return createInitialized<RichText>([](RichText* r) { return r->init(); });
}

std::string RichText::getDescription() const { return "RichText"; }

void RichText::insertElement(RichElement* element, int index) { _elements.insert(index, element); }

void RichText::pushBackElement(RichElement* element) { _elements.pushBack(element); }

void RichText::removeElement(int index) { _elements.erase(static_cast<ssize_t>(index)); }

void RichText::removeElement(RichElement* element) { _elements.eraseObject(element); }

// Texts and images get a fresh node on each call, while a custom element hands back the same node
// every time. The casts rely on the type that each subclass sets in its constructor.
Node* RichText::rendererOf(RichElement* element) {
    Node* renderer = nullptr;
    switch (element->getType()) {
        case RichElement::Type::TEXT: {
            auto* text = static_cast<RichElementText*>(element);
            renderer = Label::createWithSystemFont(text->getText(), text->getFontName(), text->getFontSize());
            break;
        }
        case RichElement::Type::IMAGE:
            renderer = Sprite::create(static_cast<RichElementImage*>(element)->getFilePath());
            break;
        case RichElement::Type::CUSTOM:
            renderer = static_cast<RichElementCustomNode*>(element)->getCustomNode();
            break;
    }
    // Null here is an image without a sprite or a custom element without a node. A custom node's
    // own colour and opacity are overwritten by the element's.
    if (renderer) {
        renderer->setColor(element->getColor());
        renderer->setOpacity(element->getOpacity());
    }
    return renderer;
}

void RichText::formatText() {
    // The handlers of the custom nodes leaving and entering may format the
    // text again, change its elements or let go of it: a formatting begun
    // meanwhile stands, and this one walks the elements it began with.
    const RefPtr<RichText> hold(this);
    const Turns::Turn turn = _formats.begin();
    const Vector<Node*> leaving = _renderers;
    // The old renderers go before any new one is fetched: a custom node still a child from the
    // last formatting would fail the parent check below and drop out of the row. The walk uses a
    // copy because a nested call refills `_renderers`.
    for (Node* renderer : leaving) {
        removeProtectedChild(renderer);
        // Returns before the clear below, which would wipe the record of the renderers the newer
        // formatting placed.
        if (turn.overtaken()) return;
    }
    _renderers.clear();
    float x = 0;
    float height = 0;
    const Vector<RichElement*> elements = _elements;
    for (RichElement* element : elements) {
        Node* renderer = rendererOf(element);
        // A custom node shown elsewhere is left where it is.
        if (!renderer || renderer->getParent()) continue;
        renderer->setAnchorPoint(Vec2::ZERO);
        renderer->setPosition(x, 0);
        // A renderer once it is a child: one the tree refuses is none.
        const bool joined = addRecorded(this, renderer, [&] { addProtectedChild(renderer); },
                                        [&] { _renderers.pushBack(renderer); });
        if (turn.overtaken()) return;
        if (!joined) continue;
        // Renderers 30 and 50 wide, 12 and 20 high, stand at x 0 and 30 and give a size of 80 by
        // 20. Skipped ones take no room, and an empty row gives 0 by 0.
        x += renderer->getContentSize().width;
        height = std::max(height, renderer->getContentSize().height);
    }
    if (!_ignoreSize) applyContentSize(Size(x, height));
}

Widget* RichText::createCloneInstance() { return RichText::create(); }

void RichText::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    if (auto* text = dynamic_cast<const RichText*>(&model)) {
        // The copy lists the same element objects, so a custom node can stand in just one of the
        // two widgets at a time. Renderers are not copied here.
        _elements = text->_elements;
        _verticalSpace = text->_verticalSpace;
    }
}

}  // namespace ui
}  // namespace veng
