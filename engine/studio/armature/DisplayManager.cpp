/*
 * Keeps the ordered list of a bone's displays and an index into it, and answers questions about
 * the shown display by looking that index up at the time of the call. Both ways of adding wrap
 * their argument in a new entry and hand it to one placing step, so an entry made here holds a
 * node or a record, not both. Removing and switching move the index. The geometry queries go
 * through the render node and fall back to default values when there is none.
 */
#include "engine/studio/armature/DisplayManager.h"

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/Skin.h"

namespace veng {

DecorativeDisplay* DecorativeDisplay::create() {
    auto* display = new DecorativeDisplay();
    display->autorelease();
    return display;
}

void DecorativeDisplay::setDisplay(Node* display) { _display = display; }

void DecorativeDisplay::setDisplayData(DisplayData* displayData) { _displayData = displayData; }

DisplayManager* DisplayManager::create(Bone* bone) {
    auto* manager = new DisplayManager();
    manager->init(bone);
    manager->autorelease();
    return manager;
}

bool DisplayManager::init(Bone* bone) {
    _bone = bone;
    return true;
}

// Replacing leaves the index alone, so a new display put in the shown place is picked up by the
// next query. With three entries, index 1 replaces the second, while 3 or -1 appends a fourth.
void DisplayManager::placeDisplay(DecorativeDisplay* display, int index) {
    if (index >= 0 && index < static_cast<int>(_decoDisplayList.size()))
        _decoDisplayList.replace(index, display);
    else
        _decoDisplayList.pushBack(display);
}

void DisplayManager::addDisplay(Node* display, int index) {
    DecorativeDisplay* decorative = DecorativeDisplay::create();
    decorative->setDisplay(display);
    // The weak pointer is typed on Node, but init stores a Bone in it, which is what the downcast
    // relies on. A node that is no skin skips this and is still placed.
    if (auto* skin = dynamic_cast<Skin*>(display)) skin->setBone(static_cast<Bone*>(_bone.get()));
    placeDisplay(decorative, index);
}

void DisplayManager::addDisplay(DisplayData* displayData, int index) {
    if (!displayData) return;
    DecorativeDisplay* decorative = DecorativeDisplay::create();
    decorative->setDisplayData(displayData);
    placeDisplay(decorative, index);
}

void DisplayManager::removeDisplay(int index) {
    if (index < 0 || index >= static_cast<int>(_decoDisplayList.size())) return;
    // The index has to follow its display as the list closes up: with 2 shown, removing 0 makes it
    // 1, removing 2 makes it none, and removing 3 leaves it at 2.
    if (index == _displayIndex)
        _displayIndex = kNoDisplayIndex;
    else if (index < _displayIndex)
        --_displayIndex;
    _decoDisplayList.erase(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force) {
    // Returns before the force flag is stored, so a refused index leaves both fields as they were.
    if (index >= static_cast<int>(_decoDisplayList.size())) return;
    _forceChangeDisplay = force;
    _displayIndex = index < 0 ? kNoDisplayIndex : index;
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force) {
    for (int i = 0; i < static_cast<int>(_decoDisplayList.size()); ++i) {
        DecorativeDisplay* display = _decoDisplayList.at(i);
        const bool named = (display->getDisplayData() && display->getDisplayData()->displayName == name) ||
                           (display->getDisplay() && display->getDisplay()->getName() == name);
        if (named) {
            changeDisplayWithIndex(i, force);
            return;
        }
    }
}

Node* DisplayManager::getDisplayRenderNode() const {
    DecorativeDisplay* display = _decoDisplayList.at(_displayIndex);
    return display ? display->getDisplay() : nullptr;
}

DisplayType DisplayManager::getDisplayRenderNodeType() const {
    DecorativeDisplay* display = _decoDisplayList.at(_displayIndex);
    if (!display) return CS_DISPLAY_MAX;
    // The record's type comes first: a display added as a record reports a type although its
    // render node is null.
    if (display->getDisplayData()) return display->getDisplayData()->displayType;
    if (dynamic_cast<Skin*>(display->getDisplay())) return CS_DISPLAY_SPRITE;
    if (dynamic_cast<Armature*>(display->getDisplay())) return CS_DISPLAY_ARMATURE;
    return CS_DISPLAY_MAX;
}

Size DisplayManager::getContentSize() const {
    Node* node = getDisplayRenderNode();
    return node ? node->getContentSize() : Size();
}

Rect DisplayManager::getBoundingBox() const {
    Node* node = getDisplayRenderNode();
    return node ? node->getBoundingBox() : Rect();
}

Vec2 DisplayManager::getAnchorPoint() const {
    Node* node = getDisplayRenderNode();
    return node ? node->getAnchorPoint() : Vec2();
}

Vec2 DisplayManager::getAnchorPointInPoints() const {
    Node* node = getDisplayRenderNode();
    return node ? node->getAnchorPointInPoints() : Vec2();
}

bool DisplayManager::containPoint(float x, float y) const {
    Node* node = getDisplayRenderNode();
    return node && node->getBoundingBox().containsPoint(Vec2(x, y));
}

}  // namespace veng
