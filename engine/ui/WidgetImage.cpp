#include "engine/ui/WidgetImage.h"

#include "engine/base/Creation.h"

namespace veng {
namespace ui {

void WidgetImage::load(const std::string& name, Widget::TextureResType type) {
    _name = name;
    _type = type;
    _sprite = nullptr;
    if (name.empty()) return;
    if (type == Widget::TextureResType::PLIST)
        _sprite = Sprite::createWithSpriteFrameName(name);
    else if (type == Widget::TextureResType::LOCAL)
        // Sprite::create without its note: the widget's load is the call the
        // script made.
        _sprite = createInitialized<Sprite>([&](Sprite* s) { return s->initWithFile(name); });
}

}  // namespace ui
}  // namespace veng
