// A label widget: its text, font and effects live in a real Label (its
// renderer), so it measures by the label metrics. Lengths count UTF-8
// characters. A text sizes itself to its label unless told otherwise.
#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class Text : public Widget {
public:
    enum class Type : int { SYSTEM = 0, TTF = 1 };

    Text();
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);
    static Ref* createInstance();
    std::string getDescription() const override;

    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _renderer->getString(); }
    int getStringLength() const;
    // A font name that names an existing file is a TrueType font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _renderer->getDimensions(); }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return _renderer->getHorizontalAlignment(); }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return _renderer->getVerticalAlignment(); }
    void setTextColor(const Color4B& color) { _renderer->setTextColor(color); }
    const Color4B& getTextColor() const { return _renderer->getTextColor(); }
    // The label's own size for the text.
    Size getAutoRenderSize() const { return _renderer->getContentSize(); }
    Node* getVirtualRenderer() override { return _renderer; }
    Size getVirtualRendererSize() const override { return _renderer->getContentSize(); }

    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    // The label that draws the text (effects read back through it).
    Label* getLabel() const { return _renderer; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    void fitToRenderer();

    // A protected child, and the text's own: taken off the tree, it is still
    // the label the text reads and writes.
    RefPtr<Label> _renderer;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    Type _type = Type::SYSTEM;
    bool _touchScaleChangeEnabled = false;
};

}  // namespace ui
}  // namespace veng
