// A widget that shows one image. An adapting image view is its image's
// size; with nine-slice on it keeps the size set, and the cap insets are kept.
#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class ImageView : public Widget {
public:
    // An image view adapts to its image from the start.
    ImageView();
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    std::string getDescription() const override;

    using Widget::init;
    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);

    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    const std::string& getTextureName() const { return _image.getName(); }
    Size getVirtualRendererSize() const override { return _image.getSize(); }
    // The part of the image shown: the stand-in draws nothing, and the
    // widget's size stays its image's.
    void setTextureRect(const Rect& rect);

    void setScale9Enabled(bool enabled) { setScale9(enabled); }
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    const Rect& getCapInsets() const { return _capInsets; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    WidgetImage _image;
    Rect _capInsets;
};

}  // namespace ui
}  // namespace veng
