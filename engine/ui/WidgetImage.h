// An image a widget shows, read as a sprite reads it: a file through the
// director's texture cache, or a frame of the sprite frame cache, whose size
// is the frame's upright original size however its atlas trims or turns it.
// The sprite is the widget's own part and holds the texture, so the cache
// reads a file once however many widgets show it. The stand-in draws
// nothing: the sprite joins no tree and costs nothing in a frame. Nothing
// changes a sprite once made, so a copy (a clone's) shares it.
#pragma once

#include <string>

#include "engine/2d/Sprite.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class WidgetImage {
public:
    // Shows the image `name` instead: an empty name, a file that is missing
    // or no readable image, a frame the cache does not know, or a type that
    // is neither shows none.
    void load(const std::string& name, Widget::TextureResType type);
    const std::string& getName() const { return _name; }
    Widget::TextureResType getType() const { return _type; }
    bool isShown() const { return _sprite != nullptr; }
    // 0 x 0 when no image is shown.
    const Size& getSize() const { return _sprite ? _sprite->getContentSize() : Size::ZERO; }

private:
    std::string _name;
    Widget::TextureResType _type = Widget::TextureResType::LOCAL;
    RefPtr<Sprite> _sprite;
};

}  // namespace ui
}  // namespace veng
