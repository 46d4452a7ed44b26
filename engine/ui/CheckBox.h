// A widget with a selected state shown by five images (background, its
// selected and disabled forms, the cross and its disabled form). An adapting
// check box is its background's size; the listener hears selection changes.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class CheckBox : public Widget {
public:
    enum class EventType : int { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    // A check box adapts to its background from the start.
    CheckBox();
    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled,
                            TextureResType texType = TextureResType::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    std::string getDescription() const override;

    // A check box takes touches from the start.
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& name,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name,
                                       TextureResType texType = TextureResType::LOCAL);
    // The five names in the order of loadTextures.
    const std::string& getTextureName(int index) const { return _images[index].getName(); }
    Size getVirtualRendererSize() const override { return _images[0].getSize(); }

    void setSelected(bool selected) { _selected = selected; }
    bool isSelected() const { return _selected; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // An empty callback removes the listener.
    void addEventListener(const ccCheckBoxCallback& callback) { _eventCallback = callback; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    // A click toggles the box and reports its new state.
    void releaseUpEvent() override;

private:
    void loadTexture(int index, const char* function, const std::string& name, TextureResType texType);

    WidgetImage _images[5];
    bool _selected = false;
    float _zoomScale = 0.1f;
    ccCheckBoxCallback _eventCallback;
};

}  // namespace ui
}  // namespace veng
