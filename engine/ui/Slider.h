// A bar with a ball that sets an integer percentage, shown by five images
// (bar, progress bar, the ball's three states). An adapting slider is its
// bar's size; the ball and the progress bar keep their own.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class Slider : public Widget {
public:
    enum class EventType : int {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN = 1,
        ON_SLIDEBALL_UP = 2,
        ON_SLIDEBALL_CANCEL = 3
    };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;
    // The textures in the order the names are kept.
    enum Texture : int { BAR = 0, PROGRESS_BAR = 1, BALL_NORMAL = 2, BALL_PRESSED = 3, BALL_DISABLED = 4 };

    // A slider adapts to its bar from the start.
    Slider();
    static Slider* create();
    static Slider* create(const std::string& barTextureName, const std::string& normalBallTextureName,
                          TextureResType resType = TextureResType::LOCAL);
    static Ref* createInstance();
    std::string getDescription() const override;

    // A slider takes touches from the start.
    bool init() override;

    void loadBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed,
                                    TextureResType resType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled,
                                     TextureResType resType = TextureResType::LOCAL);
    const std::string& getTextureName(Texture texture) const { return _images[texture].getName(); }
    Size getVirtualRendererSize() const override { return _images[BAR].getSize(); }

    void setPercent(int percent) { _percent = percent; }
    int getPercent() const { return _percent; }
    void setScale9Enabled(bool enabled) { setScale9(enabled); }
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    // Sets the insets of the bar and of the progress bar.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets) { _capInsetsBar = capInsets; }
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBar; }
    // The engine's names, misspelt as scripts call them.
    void setCapInsetProgressBarRebderer(const Rect& capInsets) { _capInsetsProgressBar = capInsets; }
    const Rect& getCapInsetsProgressBarRebderer() const { return _capInsetsProgressBar; }

    // An empty callback removes the listener.
    void addEventListener(const ccSliderCallback& callback) { _eventCallback = callback; }

    void copyClonedState(const Widget& model) override;

    // The ball is pressed (ON_SLIDEBALL_DOWN, after the touch's BEGAN) and
    // released as the touch ends (ON_SLIDEBALL_UP, after its ENDED or
    // CANCELED), or its touch is cancelled (ON_SLIDEBALL_CANCEL).
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Widget* createCloneInstance() override;
    // A touch sets the percent from where it lies along the bar, and the
    // change is reported, the press first.
    void pushDownEvent() override;
    void moveEvent() override;

private:
    void setPercentFromTouch(const Vec2& worldPoint);
    void loadTexture(Texture texture, const char* function, const std::string& name, TextureResType texType);

    WidgetImage _images[5];
    int _percent = 0;
    float _zoomScale = 0.1f;
    Rect _capInsetsBar, _capInsetsProgressBar;
    ccSliderCallback _eventCallback;
};

}  // namespace ui
}  // namespace veng
