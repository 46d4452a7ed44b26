// A widget with three images (normal, pressed, disabled) and a title held
// in a real Label at its centre. An adapting button is its normal image's
// size; the title measures by the label metrics.
#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class Button : public Widget {
public:
    // A button adapts to its normal image from the start.
    Button();
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    std::string getDescription() const override;

    // A button takes touches from the start.
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage = "",
                      const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);

    void loadTextures(const std::string& normal, const std::string& selected,
                      const std::string& disabled = "", TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return _normal.getName(); }
    const std::string& getPressedFile() const { return _pressed.getName(); }
    const std::string& getDisabledFile() const { return _disabled.getName(); }
    Size getNormalTextureSize() const { return _normal.getSize(); }
    Size getVirtualRendererSize() const override { return _normal.getSize(); }

    void setScale9Enabled(bool enabled) { setScale9(enabled); }
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Sets the insets of all three renderers.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets) { _capInsetsNormal = capInsets; }
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    void setCapInsetsPressedRenderer(const Rect& capInsets) { _capInsetsPressed = capInsets; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    void setCapInsetsDisabledRenderer(const Rect& capInsets) { _capInsetsDisabled = capInsets; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // The title label, made on first use and kept once it is a protected
    // child (one the tree refuses is made again on the next use).
    Label* getTitleRenderer();
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;
    // The title stays at the centre.
    void onSizeChanged() override;

private:
    // A protected child once made, and the button's own: taken off the tree,
    // it is still the title the button reads and writes.
    RefPtr<Label> _titleRenderer;
    WidgetImage _normal, _pressed, _disabled;
    Rect _capInsetsNormal, _capInsetsPressed, _capInsetsDisabled;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
};

}  // namespace ui
}  // namespace veng
