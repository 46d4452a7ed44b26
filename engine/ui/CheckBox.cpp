/*
 * Keeps a selected flag and five images, and reports each click that flips the flag. The images
 * sit in one array whose index order, background, selected background, cross, disabled background,
 * disabled cross, is shared by loadTextures, the single loaders and getTextureName. Slot 0 gives
 * the box its natural size, so a change there has to be followed by rendererSizeChanged. Clicks
 * arrive through releaseUpEvent, which toggles first and then calls the listener.
 */
#include "engine/ui/CheckBox.h"

#include <new>

#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

CheckBox::CheckBox() { _ignoreSize = true; }

CheckBox* CheckBox::create() {
    auto* box = new (std::nothrow) CheckBox();
    if (box && box->init()) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
    noteCall("CheckBox::create", backGround, backGroundSelected, cross, backGroundDisabled,
             frontCrossDisabled, texType);
    auto* box = new (std::nothrow) CheckBox();
    if (box &&
        box->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
    noteCall("CheckBox::create", backGround, cross, texType);
    auto* box = new (std::nothrow) CheckBox();
    // The cross goes to slot 2, while slots 1, 3 and 4 are given empty names.
    if (box && box->init(backGround, "", cross, "", "", texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

Ref* CheckBox::createInstance() { return create(); }

std::string CheckBox::getDescription() const { return "CheckBox"; }

bool CheckBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected,
                    const std::string& cross, const std::string& backGroundDisabled,
                    const std::string& frontCrossDisabled, TextureResType texType) {
    // The base and touches are set up first; if that fails, no image is loaded and create deletes
    // the box.
    if (!init()) return false;
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType) {
    noteCall("CheckBox::loadTextures", backGround, backGroundSelected, cross, backGroundDisabled,
             frontCrossDisabled, texType);
    // Pointers avoid copying the strings and stay valid because the arguments outlive this call.
    // The order here fixes the meaning of each index, so it must match the numbers passed to
    // loadTexture.
    const std::string* names[] = {&backGround, &backGroundSelected, &cross, &backGroundDisabled,
                                  &frontCrossDisabled};
    for (int i = 0; i < 5; ++i) _images[i].load(*names[i], texType);
    // Announced once, after all five loads, when slot 0 already holds the new background.
    rendererSizeChanged();
}

// The index must be 0 to 4, as it is not checked. The function name is passed in so that the call
// is noted under the public loader's name.
void CheckBox::loadTexture(int index, const char* function, const std::string& name, TextureResType texType) {
    noteCall(function, name, texType);
    _images[index].load(name, texType);
    if (index == 0) rendererSizeChanged();
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType texType) {
    loadTexture(0, "CheckBox::loadTextureBackGround", name, texType);
}

void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType texType) {
    loadTexture(1, "CheckBox::loadTextureBackGroundSelected", name, texType);
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType texType) {
    loadTexture(2, "CheckBox::loadTextureFrontCross", name, texType);
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType texType) {
    loadTexture(3, "CheckBox::loadTextureBackGroundDisabled", name, texType);
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType) {
    loadTexture(4, "CheckBox::loadTextureFrontCrossDisabled", name, texType);
}

void CheckBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    // Flipped after the base handling and before the report, so a listener that asks isSelected
    // gets the new state. A box at false becomes true and reports SELECTED; the next click reports
    // UNSELECTED. setSelected changes the flag without a report.
    _selected = !_selected;
    report(_eventCallback, _selected ? EventType::SELECTED : EventType::UNSELECTED);
}

Widget* CheckBox::createCloneInstance() { return CheckBox::create(); }

void CheckBox::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* box = dynamic_cast<const CheckBox*>(&model);
    if (!box) return;
    // Copies the image objects directly instead of loading by name, so the size change has to be
    // announced separately below.
    for (int i = 0; i < 5; ++i) _images[i] = box->_images[i];
    rendererSizeChanged();
    // Assigned without a report. The model's event callback is not copied, so a clone needs its
    // own listener.
    _selected = box->_selected;
    _zoomScale = box->_zoomScale;
}

}  // namespace ui
}  // namespace veng
