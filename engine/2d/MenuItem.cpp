/*
 * Implements the clickable items of a menu: they keep enabled and selected flags, and an
 * activation answers with a callback and then a script event. The derived kinds differ in what
 * they show, yet swap a shown child in a common order: hold the objects involved, take the old
 * child off, give up if a handler overtook the call, then record and add the new one. Handlers run
 * in the middle of that and may re-enter the item, so the order matters. An item's content size is
 * copied from its label, normal image or shown sub-item and must be refreshed whenever that
 * changes.
 */
#include "engine/2d/MenuItem.h"

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Creation.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScriptSupport.h"

namespace veng {

MenuItem::MenuItem() {
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

MenuItem* MenuItem::create() { return create(nullptr); }

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new MenuItem();
    item->initWithCallback(callback);
    // The autorelease pool takes over the creator's reference, so a caller that wants to keep the
    // item must hold it or add it to a parent.
    item->autorelease();
    return item;
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

// A disabled item sends neither callback nor event. An enabled one without a callback still
// reports the tap to the script engine.
void MenuItem::activate() {
    if (!_enabled) return;
    const RefPtr<MenuItem> hold(this);  // the callback may remove the item
    if (_callback) _callback(this);
    // The record only points at these locals, which are gone once activate returns, so the
    // dispatch must be done with them by then.
    ObjectEventData data{this, nullptr};
    ScriptEventRecord record{SCRIPT_EVENT_MENU_TAP, &data};
    ScriptEngineManager::getInstance()->getScriptEngine()->dispatchScriptEvent(&record);
}

// Steps back from the position by the anchor's share of the size: at (100, 50) with size 40 x 20
// and anchor (0.5, 0.5) the origin is (80, 40). Scale and rotation are not taken into account.
Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

std::string MenuItem::getDescription() const { return "<MenuItem | tag = " + std::to_string(_tag) + ">"; }

MenuItemLabel* MenuItemLabel::create(Node* label, const ccMenuCallback& callback) {
    auto* item = new MenuItemLabel();
    item->initWithLabel(label, callback);
    item->autorelease();
    return item;
}

bool MenuItemLabel::initWithLabel(Node* label, const ccMenuCallback& callback) {
    // Writes the enabled flag directly instead of going through setEnabled, so setting up tints no
    // label.
    MenuItem::initWithCallback(callback);
    setLabel(label);
    if (label) _colorBackup = label->getColor();
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == _label) return;
    // The handlers of the label leaving may let go of the item or the new label.
    const RefPtr<MenuItemLabel> hold(this);
    const RefPtr<Node> incoming(label);
    // The lambda reads the field when it is called, so a change made by a handler can be seen. On
    // false the call ends without touching _label.
    if (!tookOffShown(this, _label, true, [this] { return _label.get(); })) return;
    _label = nullptr;
    // The label once it is a child: one the item refuses is none.
    if (!label) return;
    addRecorded(this, label, [&] { addChild(label); },
                [&] {
                    _label = label;
                    // Anchored at its corner, a label at position (0, 0) covers exactly the box
                    // whose size the item takes from it.
                    label->setAnchorPoint(Vec2(0, 0));
                    setContentSize(label->getContentSize());
                });
}

void MenuItemLabel::setString(const std::string& text) {
    // A label node of another type, or none, is left alone. Otherwise the size is read again,
    // since rect() would keep the old text's extent.
    if (auto* label = dynamic_cast<Label*>(static_cast<Node*>(_label))) {
        label->setString(text);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    Node* label = _label;
    // Only a real change of state touches the colours. Disabling a red label stores red and tints
    // it; a second disable without this test would store the tint as the backup, and enabling
    // could no longer bring red back.
    if (enabled != isEnabled() && label) {
        if (enabled) {
            label->setColor(_colorBackup);
        } else {
            _colorBackup = label->getColor();
            label->setColor(_disabledColor);
        }
    }
    // Comes last because the comparison above needs the old state.
    MenuItem::setEnabled(enabled);
}

bool MenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile,
                                       int itemWidth, int itemHeight, char startCharMap,
                                       const ccMenuCallback& callback) {
    // These four values are only kept for the getters; the label below is made from the text
    // alone.
    _charMapFile = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    Label* label = Label::create();
    label->setString(value);
    return initWithLabel(label, callback);
}

namespace {
// The defaults live in function statics, created on first use, and are returned by reference so
// that the setters and getters below share one value.
std::string& defaultFontName() {
    static std::string name = "Marker Felt";
    return name;
}
int& defaultFontSize() {
    static int size = 32;
    return size;
}
}  // namespace

void MenuItemFont::setFontSize(int size) { defaultFontSize() = size; }

int MenuItemFont::getFontSize() { return defaultFontSize(); }

void MenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }

const std::string& MenuItemFont::getFontName() { return defaultFontName(); }

bool MenuItemFont::initWithString(const std::string& value, const ccMenuCallback& callback) {
    // The defaults are copied, so changing them later leaves existing items as they are: after
    // setFontSize(20), an item made before keeps 32 and the next one gets 20.
    _fontName = defaultFontName();
    _fontSize = defaultFontSize();
    Label* label = Label::createWithSystemFont(value, _fontName, static_cast<float>(_fontSize));
    return initWithLabel(label, callback);
}

void MenuItemFont::setFontSizeObj(int size) {
    _fontSize = size;
    applyFont();
}

void MenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    applyFont();
}

// Pushes both stored font values to the label, whichever of them changed, and then refits the item
// to it. Without a Label the values are only stored.
void MenuItemFont::applyFont() {
    if (auto* label = dynamic_cast<Label*>(getLabel())) {
        label->setSystemFontName(_fontName);
        label->setSystemFontSize(static_cast<float>(_fontSize));
        setContentSize(label->getContentSize());
    }
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const ccMenuCallback& callback) {
    // The flags are reset first because each setter below picks the visible image from them.
    MenuItem::initWithCallback(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Shared by the three image setters. `slot` refers to a member of this item, so the hold below
// also keeps that reference valid while handlers run.
void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image, int zOrder) {
    if (image == slot) return;
    // The handlers of the image leaving may let go of the item or the new image.
    const RefPtr<MenuItemSprite> hold(this);
    const RefPtr<Node> incoming(image);
    if (!tookOffShown(this, slot, true, [&slot] { return slot.get(); })) return;
    slot = nullptr;
    // The image once it is a child: one the item refuses is none. It is
    // shown or hidden, and the item takes the normal image's size, as it
    // joins, before its handlers run.
    auto place = [&] {
        slot = image;
        image->setAnchorPoint(Vec2(0, 0));
        // The slot is recognised by its address: only the normal image sets the size, so a larger
        // selected image does not change the item's rectangle.
        if (&slot == &_normalImage) setContentSize(image->getContentSize());
        updateImagesVisibility();
    };
    const bool joined = image && addRecorded(this, image, [&] { addChild(image, zOrder); }, place);
    // `place` has already updated the visibility of an image that joined. With a null or refused
    // one the slot is now empty, and the fallback has to be worked out here.
    if (!joined) updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) { replaceImage(_normalImage, image, 0); }

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(_selectedImage, image, 0); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(_disabledImage, image, 0); }

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

// Disabled wins over selected: an item that is both shows its disabled image or, lacking one, the
// normal image, never the selected one. Hiding the rest by comparing pointers leaves at most one
// node visible.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normalImage;
    if (!isEnabled() && _disabledImage)
        shown = _disabledImage;
    else if (isEnabled() && isSelected() && _selectedImage)
        shown = _selectedImage;
    for (Node* image : {static_cast<Node*>(_normalImage), static_cast<Node*>(_selectedImage),
                        static_cast<Node*>(_disabledImage)})
        if (image) image->setVisible(image == shown);
}

bool MenuItemImage::init() { return initWithNormalImage("", "", "", nullptr); }

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

bool MenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, const ccMenuCallback& callback) {
    auto sprite = [](const std::string& file) -> Node* {
        // An empty name becomes a null node without reaching Sprite::create, which is how init()
        // gets an item with no images.
        return file.empty() ? nullptr : Sprite::create(file);
    };
    return initWithNormalSprite(sprite(normal), sprite(selected), sprite(disabled), callback);
}

bool MenuItemToggle::initWithItem(MenuItem* item) {
    MenuItem::initWithCallback(nullptr);
    Vector<MenuItem*> items;
    items.pushBack(item);
    setSubItems(items);
    return true;
}

void MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) {
    const RefPtr<MenuItemToggle> hold(this);
    // A handler of the shown item leaving that selected again, or put it
    // back, overtakes the call: the sub-items stay.
    if (!tookOffShown(this, getSelectedItem(), true, [this] { return getSelectedItem(); })) return;
    _subItems.clear();
    // Wraps to the largest unsigned value, which is outside the list, so addSubItem finds no
    // selected item while the list fills and shows nothing early. The first item is shown once, by
    // the last line.
    _selectedIndex = static_cast<unsigned int>(-1);
    for (MenuItem* item : items) addSubItem(item);
    setSelectedIndex(0);
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    // A toggle among its own sub-items would hold itself for ever.
    if (item == this) return;
    _subItems.pushBack(item);
    // The new item may land on the index already selected. After setSubItems with an empty list
    // the index is 0, so the first item added later is the selected one and has to be shown now.
    if (item && getSelectedItem() == item) setSelectedIndex(_selectedIndex);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // The index may be outside the list, so callers must expect null.
    if (_selectedIndex >= static_cast<unsigned int>(_subItems.size())) return nullptr;
    return _subItems.at(static_cast<ssize_t>(_selectedIndex));
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    // The handlers of the items leaving and entering may let go of the
    // toggle or of its items.
    const RefPtr<MenuItemToggle> hold(this);
    // A handler of the shown item leaving that selected again, or put it
    // back, overtakes the call: what it shows stays shown, alone.
    if (!tookOffShown(this, getSelectedItem(), false, [this] { return getSelectedItem(); })) return;
    // Stored before the item is looked up, so getSelectedItem already gives the new one to
    // handlers that run during addChild.
    _selectedIndex = index;
    if (MenuItem* item = getSelectedItem()) {
        // In place before its handlers run; one of them may show another
        // item, which takes the place in turn.
        const RefPtr<MenuItem> entering(item);
        const Size size = item->getContentSize();
        setContentSize(size);
        // Puts the item in the middle of the toggle: a 100 x 40 item stands at (50, 20), which
        // centres it given the middle anchor that initWithCallback sets.
        item->setPosition(size.width / 2, size.height / 2);
        if (!item->getParent()) addChild(item);
    }
}

void MenuItemToggle::activate() {
    const RefPtr<MenuItemToggle> hold(this);
    // Steps on before the callback runs, so the callback sees the new selection. With three
    // sub-items index 2 goes to (2 + 1) % 3 = 0; the empty test keeps the modulo from dividing by
    // zero.
    if (isEnabled() && !_subItems.empty())
        setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // The toggle's own flag is set before passing on, so a nested call that passOn turns away has
    // still updated it.
    passOn([this] {
        if (MenuItem* item = getSelectedItem()) item->selected();
    });
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    passOn([this] {
        if (MenuItem* item = getSelectedItem()) item->unselected();
    });
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    passOn([this, enabled] {
        // Reaches the hidden sub-items too, so one shown later already has the toggle's state.
        for (MenuItem* item : _subItems) item->setEnabled(enabled);
    });
}

// ---- creators of the items a script builds from its own arguments ----

MenuItemFont* MenuItemFont::create(const std::string& value) {
    // Made without a callback, so a tap is only reported to the script engine until setCallback
    // supplies one.
    return createInitialized<MenuItemFont>(
        [&](MenuItemFont* i) { return i->initWithString(value, nullptr); });
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return createInitialized<MenuItemSprite>(
        [&](MenuItemSprite* i) { return i->initWithNormalSprite(normal, selected, disabled, nullptr); });
}

MenuItemImage* MenuItemImage::create() {
    return createInitialized<MenuItemImage>([](MenuItemImage* i) { return i->init(); });
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    // The empty third name gives no disabled image, so the item shows its normal one while
    // disabled.
    return create(normal, selected, "");
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    return createInitialized<MenuItemImage>(
        [&](MenuItemImage* i) { return i->initWithNormalImage(normal, selected, disabled, nullptr); });
}

MenuItemToggle* MenuItemToggle::create() {
    return createInitialized<MenuItemToggle>([](MenuItemToggle* t) { return t->initWithItem(nullptr); });
}

}  // namespace veng
