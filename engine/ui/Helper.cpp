/*
 * Three widget searches differ only in the test they hand to one recursive seek, and the UTF-8
 * substring rests on one function that turns a character count into a byte offset. doLayout has
 * the children's layout components run before the node itself arranges its children, and a single
 * static flag turns all of that off.
 */
#include "engine/ui/Helper.h"

#include <algorithm>
#include <functional>

#include "engine/2d/Node.h"
#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

bool Helper::_layoutActive = true;

namespace {

// Depth first through the widget children: the root, then each child widget's
// tree in child order. Children that are no widgets are not searched.
Widget* seek(Widget* root, const std::function<bool(Widget*)>& matches) {
    if (!root) return nullptr;
    if (matches(root)) return root;
    for (Node* child : root->getChildren()) {
        // The cast yields null for a child that is no widget, and seek answers null for a null
        // root, so no separate check is needed here.
        if (Widget* found = seek(dynamic_cast<Widget*>(child), matches)) return found;
    }
    return nullptr;
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The byte offset of character `index` of `text`, or text.size() when the
// text holds fewer characters.
std::size_t byteOfCharacter(const std::string& text, unsigned int index) {
    std::size_t at = 0;
    for (unsigned int n = 0; n < index && at < text.size(); ++n) {
        // One byte is stepped over whatever it is, so each turn advances even on a stray
        // continuation byte. For the bytes 61 C3 A9 62, index 2 gives offset 3.
        ++at;
        while (at < text.size() && isContinuationByte(static_cast<unsigned char>(text[at]))) ++at;
    }
    return at;
}

}  // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    return seek(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& text, unsigned int start,
                                             unsigned int length) {
    const std::size_t from = byteOfCharacter(text, start);
    const std::string rest = text.substr(from);
    // Counting afresh within the rest avoids adding start and length, whose unsigned sum could
    // wrap around.
    return rest.substr(0, byteOfCharacter(rest, length));
}

void Helper::doLayout(Node* node) {
    if (!node || !_layoutActive) return;
    for (Node* child : node->getChildren()) {
        if (!child->getParent()) continue;
        if (auto* layout = dynamic_cast<LayoutRefreshing*>(child->getComponent(LayoutRefreshing::kName)))
            layout->refreshLayout();
    }
    // This comes last because the components may have resized the children the layout is about to
    // arrange.
    if (auto* layout = dynamic_cast<Layout*>(node)) layout->forceDoLayout();
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& size) {
    const float x = std::clamp(capInsets.origin.x, 0.0f, std::max(size.width, 0.0f));
    const float y = std::clamp(capInsets.origin.y, 0.0f, std::max(size.height, 0.0f));
    // Measured from the clamped corner: in a size of 100 x 50, insets at (90, 10) of 30 x 60
    // become 10 x 40.
    const float width = std::clamp(capInsets.size.width, 0.0f, std::max(size.width - x, 0.0f));
    const float height = std::clamp(capInsets.size.height, 0.0f, std::max(size.height - y, 0.0f));
    return Rect(x, y, width, height);
}

}  // namespace ui
}  // namespace veng
