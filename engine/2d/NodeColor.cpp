// A node's colour and opacity, and what it displays of them: its own
// blended with its parent's where the parent cascades them. The displayed
// values are kept, not read up the tree: each change passes down at once
// as far as the cascades reach, so a frame that changes nothing pays
// nothing.
#include "engine/2d/Node.h"

namespace veng {

namespace {

uint8_t blend(uint8_t own, uint8_t parent) { return static_cast<uint8_t>(own * parent / 255); }

Color3B blend(const Color3B& own, const Color4B& shade) {
    return Color3B(blend(own.r, shade.r), blend(own.g, shade.g), blend(own.b, shade.b));
}

}  // namespace

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    showOver(_parent ? _parent->handedShade() : Color4B::WHITE, kShadeOpacity);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    showOver(_parent ? _parent->handedShade() : Color4B::WHITE, kShadeColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = enabled;
    passDown(handedShade(), kShadeOpacity);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) return;
    _cascadeColorEnabled = enabled;
    passDown(handedShade(), kShadeColor);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    showOver(Color4B(Color3B::WHITE, parentOpacity), kShadeOpacity);
}

void Node::updateDisplayedColor(const Color3B& parentColor) { showOver(Color4B(parentColor), kShadeColor); }

Color4B Node::handedShade() const {
    return Color4B(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE,
                   _cascadeOpacityEnabled ? _displayedOpacity : 255);
}

void Node::showOver(const Color4B& shade, unsigned parts) {
    if (parts & kShadeColor) _displayedColor = blend(_realColor, shade);
    if (parts & kShadeOpacity) _displayedOpacity = blend(_realOpacity, shade.a);
    if (!_cascadeColorEnabled) parts &= ~kShadeColor;
    if (!_cascadeOpacityEnabled) parts &= ~kShadeOpacity;
    if (parts) passDown(Color4B(_displayedColor, _displayedOpacity), parts);
}

void Node::passDown(const Color4B& shade, unsigned parts) {
    for (Node* child : withoutHoles(_children)) child->showOver(shade, parts);
    if (const ChildList* second = secondChildList())
        for (Node* child : withoutHoles(*second)) child->showOver(shade, parts);
}

void Node::showOverParent() {
    const Color4B shade = _parent ? _parent->handedShade() : Color4B::WHITE;
    if (blend(_realColor, shade) != _displayedColor || blend(_realOpacity, shade.a) != _displayedOpacity)
        showOver(shade, kShadeColor | kShadeOpacity);
}

}  // namespace veng
