// Menu items. activate() runs an item's callback and reports the tap to the
// script engine (menu-tap event with the item); the label, atlas-font, font,
// sprite, image and toggle items build on it.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Vector.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"

namespace veng {

class SpriteFrame;

using ccMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const ccMenuCallback& callback);

    virtual bool initWithCallback(const ccMenuCallback& callback);
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isEnabled() const { return _enabled; }
    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    // The item's rectangle in its parent's space.
    Rect rect() const;
    std::string getDescription() const override;

    // An item of any kind passes its colour and opacity on to what it
    // shows from the start, until a script switches that off.
    MenuItem();

private:
    ccMenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// An item showing a label node (its child), tinted with the disabled colour
// while disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback = nullptr);

    virtual bool initWithLabel(Node* label, const ccMenuCallback& callback);
    // Replaces the shown label; the item takes its size. A label the item
    // refuses as a child (it has a parent, or would nest too deep) leaves
    // the item without one.
    virtual void setLabel(Node* label);
    virtual Node* getLabel() const { return _label; }
    // The text of a label that has one.
    virtual void setString(const std::string& text);
    virtual void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    virtual const Color3B& getDisabledColor() const { return _disabledColor; }
    void setEnabled(bool enabled) override;

    MenuItemLabel() = default;

private:
    RefPtr<Node> _label;
    Color3B _disabledColor = Color3B(126, 126, 126);
    Color3B _colorBackup = Color3B::WHITE;
};

// A label item drawn from a character map image. The stand-in draws no
// glyphs: it keeps the map's description and shows the text in a label.
class MenuItemAtlasFont : public MenuItemLabel {
public:
    virtual bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                int itemHeight, char startCharMap, const ccMenuCallback& callback);

    const std::string& getCharMapFile() const { return _charMapFile; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    char getStartCharMap() const { return _startCharMap; }

    MenuItemAtlasFont() = default;

private:
    std::string _charMapFile;
    int _itemWidth = 0;
    int _itemHeight = 0;
    char _startCharMap = 0;
};

// A label item in a named font and size. New items take the class's
// defaults, which are process-wide.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& value);
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    virtual bool initWithString(const std::string& value, const ccMenuCallback& callback);
    // The item's own font, applied to its label.
    void setFontSizeObj(int size);
    int getFontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& getFontNameObj() const { return _fontName; }

    MenuItemFont() = default;

private:
    void applyFont();

    std::string _fontName;
    int _fontSize = 0;
};

// An item showing one of three nodes (its children): the normal one, the
// selected one while selected, the disabled one while disabled. A missing
// node falls back to the normal one; a node the item refuses as a child is
// missing.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                      const ccMenuCallback& callback);
    // The item takes the size of its normal image.
    virtual void setNormalImage(Node* image);
    virtual Node* getNormalImage() const { return _normalImage; }
    virtual void setSelectedImage(Node* image);
    virtual Node* getSelectedImage() const { return _selectedImage; }
    virtual void setDisabledImage(Node* image);
    virtual Node* getDisabledImage() const { return _disabledImage; }
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

    MenuItemSprite() = default;

private:
    void replaceImage(RefPtr<Node>& slot, Node* image, int zOrder);
    void updateImagesVisibility();

    RefPtr<Node> _normalImage;
    RefPtr<Node> _selectedImage;
    RefPtr<Node> _disabledImage;
};

// A sprite item built from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled);
    bool init() override;
    // A file that is empty or no readable image gives no node.
    virtual bool initWithNormalImage(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const ccMenuCallback& callback);
    // Each frame becomes the image of its state (a sprite showing it); a
    // null frame takes the image away.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

    MenuItemImage() = default;
};

// An item holding sub-items and showing the selected one; activating it
// selects the next.
class MenuItemToggle : public MenuItem {
public:
    // A toggle without sub-items.
    static MenuItemToggle* create();
    virtual bool initWithItem(MenuItem* item);
    // The toggle itself is never one of its sub-items. A handler of the
    // shown item leaving that selects again, or puts it back, overtakes the
    // call (so for setSelectedIndex): the items stay as the handler left them.
    void setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }
    void addSubItem(MenuItem* item);
    // Any index is kept; one outside the sub-items shows none.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // Null when the index is outside the sub-items.
    MenuItem* getSelectedItem() const;
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    MenuItemToggle() = default;

private:
    // Runs `f` unless a call passed on to the sub-items is under way: a
    // toggle that holds itself, directly or through another toggle, would
    // otherwise never stop.
    // The flag is a scoped guard: a call that ends early (a Lua error
    // through a sub-item's handler) leaves the toggle passing on again.
    template <class F>
    void passOn(F&& f) {
        if (_passingOn) return;
        const RefPtr<MenuItemToggle> hold(this);  // outlives the guard
        const ScopedValue<bool> passing(_passingOn, true);
        f();
    }

    Vector<MenuItem*> _subItems;
    unsigned int _selectedIndex = 0;
    bool _passingOn = false;
};

}  // namespace veng
