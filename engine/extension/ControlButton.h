// The extension's button: a title label over a nine-slice background, each
// chosen per state (normal, highlighted, disabled, selected; a state with
// none of its own shows the normal one's), with a title and a title colour
// per state. It is highlighted while a touch that began on it is inside it.
//
// Its size comes from its parts, laid out again whenever its state or a
// part changes: with a preferred size, the background takes that size
// (where a side is 0, the title's) and the button the larger of it and the
// title; a button made from a title, or one whose preferred size is 0 x 0,
// wraps its background around the title with its margins (8 at the sides,
// 2 above and below unless set); one made from a background keeps the
// background's own preferred size. The zoom on touch down and its ratio are
// kept; the stand-in does not scale the button.
#pragma once

#include <map>
#include <string>

#include "engine/2d/SpriteFrame.h"
#include "engine/extension/Control.h"
#include "engine/ui/Scale9Sprite.h"

namespace veng {
namespace extension {

class ControlButton : public Control {
public:
    // Public so that scripts' "new" can make one.
    ControlButton();
    ~ControlButton() override;
    static ControlButton* create();
    static ControlButton* create(ui::Scale9Sprite* sprite);
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    // An empty title in 12-point Helvetica over an empty background.
    bool init() override;
    // A missing label or background is none.
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    std::string getDescription() const override;

    // Each lays the button out again.
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    virtual bool isPushed() const { return _isPushed; }

    // Per state; an empty title removes the state's own.
    virtual void setTitleForState(const std::string& title, State state);
    virtual std::string getTitleForState(State state);
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Color3B getTitleColorForState(State state);
    // The label and background of a state are the button's children, each
    // in place of the state's one before (none removes it).
    virtual void setTitleLabelForState(Node* label, State state);
    virtual Node* getTitleLabelForState(State state);
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);
    // A state's label made anew in a system font of that name (12 points),
    // or a bitmap font of that file, showing the state's title.
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    virtual std::string getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual std::string getTitleBMFontForState(State state);

    // The label and background shown now (the layout picks them by state).
    virtual void setTitleLabel(Node* label) { _titleLabel = label; }
    virtual Node* getTitleLabel() const { return _titleLabel; }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite) { _backgroundSprite = sprite; }
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual std::string getCurrentTitle() const { return _currentTitle; }
    virtual Color3B getCurrentTitleColor() const { return _currentTitleColor; }

    virtual void setPreferredSize(const Size& size);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    virtual void setAdjustBackgroundImage(bool adjust);
    virtual bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
    virtual void setLabelAnchorPoint(const Vec2& point);
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setMargins(int marginH, int marginV);
    virtual int getHorizontalOrigin() const { return _marginH; }
    virtual int getVerticalMargin() const { return _marginV; }
    virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual float getScaleRatio() const { return _scaleRatio; }

protected:
    void showTouch(TouchStep step, Touch* touch, bool inside) override;

private:
    bool initWithParts(Node* label, ui::Scale9Sprite* backgroundSprite, bool adjustBackground);
    // The entry of a state, or the normal state's when it has none (`none`
    // when neither has one).
    template <class Table>
    static auto entryFor(const Table& table, State state, typename Table::mapped_type none = {}) ->
        typename Table::mapped_type;

    bool _initialised = false;  // laid out only once its parts are set
    bool _isPushed = false;
    bool _doesAdjustBackgroundImage = false;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 1.1f;
    int _marginH = 8;
    int _marginV = 2;
    Size _preferredSize;
    Vec2 _labelAnchorPoint{0.5f, 0.5f};
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B::WHITE;
    RefPtr<Node> _titleLabel;
    RefPtr<ui::Scale9Sprite> _backgroundSprite;
    // Per state, by the state's value. The parts' entries are never erased,
    // so a slot stays put while a part's handlers run.
    std::map<int, std::string> _titles;
    std::map<int, Color3B> _titleColors;
    std::map<int, RefPtr<Node>> _titleLabels;
    std::map<int, RefPtr<ui::Scale9Sprite>> _backgroundSprites;
};

}  // namespace extension
}  // namespace veng
