/*
 * Lays a text out as one child sprite per byte, placed by Label's fixed metrics. Changing the text
 * or the width runs layOut, which takes the old letters off the node, adds new ones and sets the
 * content size. Removing a child can run handlers that call back into the label, so each layout
 * takes a turn and gives way once a later one has begun.
 */
#include "engine/2d/LabelBMFont.h"

#include <new>

#include "engine/2d/Sprite.h"
#include "engine/base/RefPtr.h"
#include "engine/base/CallObserver.h"

namespace veng {

LabelBMFont* LabelBMFont::create() {
    auto* label = new (std::nothrow) LabelBMFont();
    if (!label) return nullptr;
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    noteCall("LabelBMFont::create", str, fntFile, width, alignment, imageOffset.x, imageOffset.y);
    auto* label = new (std::nothrow) LabelBMFont();
    if (!label) return nullptr;
    label->initWithString(str, fntFile, width, alignment, imageOffset);
    label->autorelease();
    return label;
}

std::string LabelBMFont::getDescription() const {
    return "<LabelBMFont | Tag = " + std::to_string(_tag) + ">";
}

bool LabelBMFont::initWithString(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    noteCall("LabelBMFont::initWithString", str, fntFile, width, alignment, imageOffset.x, imageOffset.y);
    _fntFile = fntFile;
    _imageOffset = imageOffset;
    _width = width;
    _alignment = alignment;
    _anchorPoint = Vec2(0.5f, 0.5f);
    // Comes last because it lays the label out, which reads the width stored above.
    setString(str);
    return true;
}

void LabelBMFont::setString(const std::string& newString) {
    _text = newString;
    layOut();
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset) {
    noteCall("LabelBMFont::setFntFile", fntFile, imageOffset.x, imageOffset.y);
    _fntFile = fntFile;
    // No new layout is needed: letter positions depend on the constant font size and not on the
    // font file.
    _imageOffset = imageOffset;
}

void LabelBMFont::setWidth(float width) {
    _width = width;
    layOut();
}

Sprite* LabelBMFont::getLetter(int index) const { return _letters.at(index); }

// One sprite per byte, left to right and line by line by the label metrics.
void LabelBMFont::layOut() {
    // The handlers of the old letters leaving may lay the label out again,
    // or let go of it: a layout begun meanwhile stands.
    const RefPtr<LabelBMFont> hold(this);
    const Turns::Turn turn = _layouts.begin();
    // The loop walks a copy, since a layout started by a handler clears and refills _letters.
    const Vector<Sprite*> leaving = _letters;
    for (Sprite* letter : leaving) {
        letter->removeFromParent();
        // The later layout has already placed its letters; going on would clear its list and add a
        // second set.
        if (turn.overtaken()) return;
    }
    _letters.clear();
    const float advance = kFontSize * Label::kByteWidthPerFontSize;
    const float lineHeight = kFontSize * Label::kLineHeightPerFontSize;
    // A positive width replaces the measured one in the content size but moves no letter, as only
    // '\n' starts a new line.
    const Size size = Label::measureText(_text, kFontSize, Size(_width, 0));
    float x = 0;
    // Lines are placed from the top down with y pointing up: of two lines, the first sits at one
    // line height and the second at 0.
    float y = size.height - lineHeight;
    for (char c : _text) {
        if (c == '\n') {
            x = 0;
            y -= lineHeight;
            continue;
        }
        Sprite* letter = Sprite::create();
        if (!letter) continue;
        // With the anchor at the corner, x and y are the letter's lower left.
        letter->setAnchorPoint(Vec2::ZERO);
        letter->setPosition(x, y);
        // A letter once it is a child: one the tree refuses is none.
        addRecorded(this, letter, [&] { addChild(letter); }, [&] { _letters.pushBack(letter); });
        x += advance;
    }
    Node::setContentSize(size);
}

}  // namespace veng
