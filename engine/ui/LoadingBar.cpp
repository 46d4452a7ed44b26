/*
 * Holds the image, fill direction and percentage of a bar widget. Loading an image or copying
 * another bar's state replaces the image and then announces the new renderer size, while a new
 * percentage only changes the stored value. The create overloads that take a texture end in one
 * that loads the image before it sets the percentage.
 */
#include "engine/ui/LoadingBar.h"

#include <new>

#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

LoadingBar::LoadingBar() { _ignoreSize = true; }

LoadingBar* LoadingBar::create() {
    auto* bar = new (std::nothrow) LoadingBar();
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    // Reached with null when allocation failed, which delete accepts, or with a bar whose init
    // failed and which was not yet autoreleased.
    delete bar;
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    return create(textureName, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType texType, float percentage) {
    noteCall("LoadingBar::create", textureName, texType, percentage);
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, texType);
        bar->setPercent(percentage);
    }
    return bar;
}

Ref* LoadingBar::createInstance() { return create(); }

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    noteCall("LoadingBar::loadTexture", texture, texType);
    _image.load(texture, texType);
    rendererSizeChanged();
}

// A percent of 130 is kept as 100 and -5 as 0, while 42.5 stays as it is.
void LoadingBar::setPercent(float percent) {
    // Compared so that a percent that is no number reads 0.
    _percent = percent > 100 ? 100 : percent > 0 ? percent : 0;
}

Widget* LoadingBar::createCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* bar = dynamic_cast<const LoadingBar*>(&model);
    if (!bar) return;
    _image = bar->_image;
    // Must follow the image's assignment, since getVirtualRendererSize reads the size from _image.
    rendererSizeChanged();
    _direction = bar->_direction;
    _percent = bar->_percent;
    _capInsets = bar->_capInsets;
}

}  // namespace ui
}  // namespace veng
