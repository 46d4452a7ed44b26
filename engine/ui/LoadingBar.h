// A bar filled to a percentage (a float from 0 to 100: one past either end
// reads that end) from the left or the right. An adapting bar is its
// image's size.
#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class LoadingBar : public Widget {
public:
    enum class Direction : int { LEFT = 0, RIGHT = 1 };

    // A bar adapts to its image from the start.
    LoadingBar();
    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0);
    static LoadingBar* create(const std::string& textureName, TextureResType texType, float percentage = 0);
    static Ref* createInstance();
    std::string getDescription() const override;

    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    const std::string& getTextureName() const { return _image.getName(); }
    TextureResType getTextureType() const { return _image.getType(); }
    Size getVirtualRendererSize() const override { return _image.getSize(); }
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    void setScale9Enabled(bool enabled) { setScale9(enabled); }
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets) { _capInsets = capInsets; }
    const Rect& getCapInsets() const { return _capInsets; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    WidgetImage _image;
    Direction _direction = Direction::LEFT;
    float _percent = 100;
    Rect _capInsets;
};

}  // namespace ui
}  // namespace veng
