// The widget helpers: depth-first searches of a widget tree by name, tag and
// action tag, a UTF-8 substring by characters, a cap-inset rectangle kept
// within a size, and doLayout, which has the layout components of a node's
// children place them and a layout node arrange its children.
#pragma once

#include <string>

#include "engine/2d/Component.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

namespace veng {

class Node;

namespace ui {

class Widget;

// What doLayout asks of the component that places a node in its parent:
// the node's component named kName that also derives from this.
class LayoutRefreshing {
public:
    static constexpr const char* kName = "__ui_layout";
    virtual ~LayoutRefreshing() = default;
    virtual void refreshLayout() = 0;
};

// Static functions only: scripts reach them as "ccui.Helper", which has no
// "new".
class Helper : public Ref {
public:
    // The first widget found depth first, the root included, or null (also
    // for a null root).
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // `length` characters of `text` from character `start`; whatever of
    // them the text holds, never reading past its end ("" when start lies
    // beyond it). Lead bytes count characters; a broken sequence is taken
    // as it stands.
    static std::string getSubStringOfUTF8String(const std::string& text, unsigned int start,
                                                unsigned int length);

    // Turns doLayout on or off (on at start), and with it the refreshing of
    // layout components as their nodes' parents are resized.
    static void changeLayoutSystemActiveState(bool active) { _layoutActive = active; }
    static bool isLayoutSystemActive() { return _layoutActive; }
    // Each child of `node` that has a layout component has it refresh the
    // child's place; then `node`, if it is a layout, arranges its children
    // at once. Nothing for a null node or while off.
    static void doLayout(Node* node);

    // The cap insets cut to lie within a rectangle of `size` at the origin:
    // the corner is moved into it and the width and height shortened to
    // end at its edges (never negative).
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& size);

private:
    static bool _layoutActive;
};

}  // namespace ui
}  // namespace veng
