/*
 * Files each state's title, colour, label and background in maps keyed by the state, and shows one
 * set of them at a time. The setters change a map entry and lay the button out only when that
 * entry belongs to the current state; the flag setters change the state first and then lay it out.
 * All of this meets in needsLayout, which looks the four entries up through entryFor, copies them
 * into the current fields, and sizes and reveals the parts. A touch comes in through showTouch,
 * which only switches the highlight and so reaches the same layout. Nothing is laid out until
 * initWithParts has set _initialised.
 */
#include "engine/extension/ControlButton.h"

#include <algorithm>

#include "engine/2d/Label.h"
#include "engine/2d/LabelAtlas.h"
#include "engine/2d/LabelBMFont.h"
#include "engine/2d/LabelTTF.h"
#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace extension {

namespace {

// The text of a label of any of the engine's kinds; false for another node.
bool readButtonTitle(Node* node, std::string& title) {
    // The casts are tried in turn. A null node fails them all, so the answer is false and title
    // keeps what it held.
    if (auto* label = dynamic_cast<Label*>(node))
        title = label->getString();
    else if (auto* ttf = dynamic_cast<LabelTTF*>(node))
        title = ttf->getString();
    else if (auto* bmFont = dynamic_cast<LabelBMFont*>(node))
        title = bmFont->getString();
    else if (auto* atlas = dynamic_cast<LabelAtlas*>(node))
        title = atlas->getString();
    else
        return false;
    return true;
}

// Covers the same four kinds as readButtonTitle. Any other node is left untouched, so a plain
// sprite can stand as a label.
void writeButtonTitle(Node* node, const std::string& title) {
    if (auto* label = dynamic_cast<Label*>(node))
        label->setString(title);
    else if (auto* ttf = dynamic_cast<LabelTTF*>(node))
        ttf->setString(title);
    else if (auto* bmFont = dynamic_cast<LabelBMFont*>(node))
        bmFont->setString(title);
    else if (auto* atlas = dynamic_cast<LabelAtlas*>(node))
        atlas->setString(title);
}

// The key is the state's bit value (1, 2, 4 or 8), not its position in the enum.
int stateKey(Control::State state) { return static_cast<int>(state); }

// Whether a state's entry is its own: a removed part leaves its entry empty;
// an empty title is erased, and a colour is always one.
template <class V>
bool isOwn(const V& /*entry*/) {
    return true;
}
// Overload resolution prefers this template for the part maps because it is the more specialised
// one. A slot emptied by showPart therefore counts as having no entry of its own, although its key
// is still in the map.
template <class T>
bool isOwn(const RefPtr<T>& part) {
    return part != nullptr;
}

}  // namespace

ControlButton::ControlButton() = default;

ControlButton::~ControlButton() = default;

ControlButton* ControlButton::create() {
    noteCall("ControlButton::create");
    return createInitialized<ControlButton>([](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
    noteCall("ControlButton::create", sprite);
    return createInitialized<ControlButton>(
        [&](ControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
    noteCall("ControlButton::create", label, backgroundSprite);
    return createInitialized<ControlButton>(
        [&](ControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    noteCall("ControlButton::create", title, fontName, fontSize);
    return createInitialized<ControlButton>(
        [&](ControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

bool ControlButton::init() {
    return initWithParts(Label::createWithSystemFont("", "Helvetica", 12), ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite) {
    noteCall("ControlButton::initWithLabelAndBackgroundSprite", label, backgroundSprite);
    return initWithParts(label, backgroundSprite, true);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    noteCall("ControlButton::initWithTitleAndFontNameAndFontSize", title, fontName, fontSize);
    return initWithParts(Label::createWithSystemFont(title, fontName, fontSize), ui::Scale9Sprite::create(),
                         true);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
    noteCall("ControlButton::initWithBackgroundSprite", sprite);
    return initWithParts(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithParts(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackground) {
    if (!Control::init()) return false;
    placeByCentre();
    listenForTouches();
    // needsLayout returns at once until this is set. The setters below need it on, since each of
    // them lays out the normal state as it goes.
    _initialised = true;
    _isPushed = false;
    _doesAdjustBackgroundImage = adjustBackground;
    // Zero on both sides makes setBackgroundSpriteForState leave the sprite's own preferred size
    // alone, and that is the size the layout uses when adjustBackground is false.
    _preferredSize = Size::ZERO;
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;
    // The label's text and colour are filed before the label is shown, because showing it runs a
    // layout that writes the filed colour onto it. With none filed, the label would be painted
    // white and its own colour lost.
    std::string title;
    if (readButtonTitle(label, title)) setTitleForState(title, State::NORMAL);
    if (label) setTitleColorForState(label->getColor(), State::NORMAL);
    setTitleLabelForState(label, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

std::string ControlButton::getDescription() const { return "ControlButton"; }

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    needsLayout();
}

template <class Table>
auto ControlButton::entryFor(const Table& table, State state, typename Table::mapped_type none) ->
    typename Table::mapped_type {
    // The result is a copy, and a lookup adds no entry. Asked for HIGH_LIGHTED (2) when key 2 is
    // absent or holds a null part, it answers with key 1, the normal state's. If that entry is
    // present but null, null is returned; `none` serves only when key 1 is absent.
    auto own = table.find(stateKey(state));
    if (own != table.end() && isOwn(own->second)) return own->second;
    auto normal = table.find(stateKey(State::NORMAL));
    return normal != table.end() ? normal->second : none;
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    noteCall("ControlButton::setTitleForState", title, state);
    if (title.empty())
        _titles.erase(stateKey(state));
    else
        _titles[stateKey(state)] = title;
    // A title filed for another state is read when that state is next laid out.
    if (state == _state) needsLayout();
}

std::string ControlButton::getTitleForState(State state) { return entryFor(_titles, state); }

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    // No colour value removes an entry: once a state has a colour of its own, it no longer follows
    // the normal state's.
    _titleColors[stateKey(state)] = color;
    if (state == _state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) {
    return entryFor(_titleColors, state, Color3B::WHITE);
}

void ControlButton::setTitleLabelForState(Node* label, State state) {
    // The reference is held across showPart, whose handlers may file labels for other states.
    // Inserting into a std::map leaves references to its existing elements valid.
    RefPtr<Node>& slot = _titleLabels[stateKey(state)];
    // On false, a handler of the leaving label has put it back or shown another, so the slot's
    // content is no longer this call's to hide or anchor.
    if (!showPart(slot, label, 1)) return;
    if (slot) {
        // A state's label is a child of the button even while another state is showing, so it
        // starts hidden and waits for needsLayout to reveal it.
        slot->setVisible(false);
        slot->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    if (state == _state) needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) { return entryFor(_titleLabels, state); }

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
    RefPtr<ui::Scale9Sprite>& slot = _backgroundSprites[stateKey(state)];
    if (!showPart(slot, sprite)) return;
    if (slot) {
        slot->setVisible(false);
        slot->setAnchorPoint(Vec2(0.5f, 0.5f));
        // setPreferredSize reaches only the backgrounds filed at the time of its call; one that
        // arrives later takes the size on here.
        if (_preferredSize.width != 0 || _preferredSize.height != 0) slot->setPreferredSize(_preferredSize);
    }
    if (state == _state) needsLayout();
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) {
    return entryFor(_backgroundSprites, state);
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state) {
    // A null frame becomes a null sprite, which empties the state's slot, so a state other than
    // normal goes back to the normal background.
    setBackgroundSpriteForState(spriteFrame ? ui::Scale9Sprite::createWithSpriteFrame(spriteFrame) : nullptr,
                                state);
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    // The title is looked up with the fallback, so a state without one gets a label reading the
    // normal title. A size given earlier through setTitleTTFSizeForState is not carried over.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

std::string ControlButton::getTitleTTFForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontName() : std::string();
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
    // The label may be the normal state's, when this state has none of its own; the new size then
    // shows in every state that shares it. For the same reason the layout below does not depend on
    // whether `state` is the current one.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(state))) {
        label->setSystemFontSize(size);
        needsLayout();
    }
}

float ControlButton::getTitleTTFSizeForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getSystemFontSize() : 0;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state) {
    setTitleLabelForState(Label::createWithBMFont(fntFile, getTitleForState(state)), state);
}

std::string ControlButton::getTitleBMFontForState(State state) {
    auto* label = dynamic_cast<Label*>(getTitleLabelForState(state));
    return label ? label->getBMFontFilePath() : std::string();
}

void ControlButton::setPreferredSize(const Size& size) {
    _preferredSize = size;
    // Only 0 x 0 turns wrapping on. A size such as 120 x 0 turns it off, and needsLayout then
    // fills the missing height from the title.
    _doesAdjustBackgroundImage = size.width == 0 && size.height == 0;
    if (!_doesAdjustBackgroundImage)
        for (auto& [state, sprite] : _backgroundSprites)
            if (sprite) sprite->setPreferredSize(size);
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    _doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
    _labelAnchorPoint = point;
    // Only the label on show is changed at once; the others take the point when a layout picks
    // them.
    if (_titleLabel) _titleLabel->setAnchorPoint(point);
}

void ControlButton::setMargins(int marginH, int marginV) {
    _marginH = marginH;
    _marginV = marginV;
    needsLayout();
}

void ControlButton::needsLayout() {
    if (!_initialised) return;
    // The parts of the state before are hidden, those of this state shown.
    if (_titleLabel) _titleLabel->setVisible(false);
    // Hiding has to come before the lookups, which overwrite these two fields and with them the
    // only note of what was showing. A part that is picked again is revealed at the end.
    if (_backgroundSprite) _backgroundSprite->setVisible(false);
    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    _titleLabel = getTitleLabelForState(_state);
    _backgroundSprite = getBackgroundSpriteForState(_state);
    Size title;
    if (_titleLabel) {
        _titleLabel->setAnchorPoint(_labelAnchorPoint);
        // With no title filed, the label keeps the text it already has.
        if (!_currentTitle.empty()) writeButtonTitle(_titleLabel, _currentTitle);
        _titleLabel->setColor(_currentTitleColor);
        // The bounding box, unlike the content size, includes the label's own scale.
        title = _titleLabel->getBoundingBox().size;
    }
    Size size = title;
    if (_backgroundSprite) {
        Size background;
        if (_doesAdjustBackgroundImage) {
            // A 40 x 12 title with the default margins of 8 and 2 gives a 56 x 16 background.
            background = Size(title.width + 2.0f * _marginH, title.height + 2.0f * _marginV);
        } else {
            background = _backgroundSprite->getPreferredSize();
            if (background.width <= 0) background.width = title.width;
            if (background.height <= 0) background.height = title.height;
        }
        _backgroundSprite->setContentSize(background);
        const Size box = _backgroundSprite->getBoundingBox().size;
        // The button covers the larger part on each side: a 100 x 20 title over an 80 x 40
        // background makes it 100 x 40, with both parts placed at (50, 20).
        size = Size(std::max(size.width, box.width), std::max(size.height, box.height));
    }
    setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    if (_titleLabel) {
        _titleLabel->setPosition(centre);
        _titleLabel->setVisible(true);
    }
    if (_backgroundSprite) {
        _backgroundSprite->setPosition(centre);
        _backgroundSprite->setVisible(true);
    }
}

// Pushed from the press to the end, highlighted while the touch is on it.
void ControlButton::showTouch(TouchStep step, Touch* /*touch*/, bool inside) {
    // Release and Cancel both clear this, which also puts the light out below, even when the touch
    // ends inside.
    _isPushed = step == TouchStep::Press || step == TouchStep::Move;
    // Each setting lays the whole button out: a move that keeps the light
    // as it is leaves it be.
    const bool lit = _isPushed && inside;
    if (lit != isHighlighted()) setHighlighted(lit);
}

}  // namespace extension
}  // namespace veng
