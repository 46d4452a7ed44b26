/*
 * Keeps a widget's image and calls rendererSizeChanged whenever loading or cloning replaces it,
 * since getVirtualRendererSize answers from that image. Both create functions go through an init,
 * and the one given a file name loads the image only after the plain init has succeeded.
 */
#include "engine/ui/ImageView.h"

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace ui {

ImageView::ImageView() { _ignoreSize = true; }

ImageView* ImageView::create() {
    return createInitialized<ImageView>([](ImageView* view) { return view->init(); });
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    noteCall("ImageView::create", imageFileName, texType);
    return createInitialized<ImageView>(
        [&](ImageView* view) { return view->init(imageFileName, texType); });
}

Ref* ImageView::createInstance() { return create(); }

std::string ImageView::getDescription() const { return "ImageView"; }

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    noteCall("ImageView::init", imageFileName, texType);
    if (!init()) return false;
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    noteCall("ImageView::loadTexture", fileName, texType);
    _image.load(fileName, texType);
    rendererSizeChanged();
}

void ImageView::setTextureRect(const Rect& rect) { noteCall("ImageView::setTextureRect", rect); }

Widget* ImageView::createCloneInstance() { return ImageView::create(); }

void ImageView::copyClonedState(const Widget& model) {
    Widget::copyClonedState(model);
    auto* view = dynamic_cast<const ImageView*>(&model);
    // A model that is no image view hands over only what Widget copies.
    if (!view) return;
    _image = view->_image;
    _capInsets = view->_capInsets;
    // Called after the image is assigned, so that the size read from it is the model's.
    rendererSizeChanged();
}

}  // namespace ui
}  // namespace veng
