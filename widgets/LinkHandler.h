#pragma once

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/base/Types.h"
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veng {
class Label;
class Node;
class Ref;
}  // namespace veng

// The pieces every hyperlink widget shares: raising the click with its
// binding data, the link cursor, the font, the look and the pointer listeners.

// What a link widget raises when it is clicked: its binding data, every byte
// of it. An empty callback is "no handler".
using LinkClickCallback = std::function<void(const std::string& bindingData)>;

// Calls the callback, when there is one, with the binding data. It runs a
// copy of both: a callback may replace itself or change the data of the
// widget that holds them, and still keeps its own state until it returns.
void raiseLinkClick(const LinkClickCallback& callback, const std::string& bindingData);

// Cursor kinds of the GL view: 2 over a link, 0 for the normal pointer.
enum LinkCursor : int { LINK_CURSOR_NORMAL = 0, LINK_CURSOR_HAND = 2 };
void setLinkCursor(int kind);

// Gives a label its font the way every link label does: a font naming an
// existing file becomes a TTF configuration of the truncated size (false when
// the engine rejects the file); any other name is a system font of the size
// as given.
bool setLinkLabelFont(veng::Label* label, const std::string& font, float fontSize);

// What a hyperlink looks like: the underline colour in the normal look, the
// colours of the hovered and pressed looks, and the underline thickness
// (0: not a link).
struct LinkLook {
    veng::Color4B link = veng::Color4B::WHITE;
    veng::Color4B hover;
    veng::Color4B press;
    uint8_t thickness = 0;
};

// The rest of a link label's create, given the new label (null when it could
// not be made): its font (null and deleted when the font is unusable), its
// dimensions and its text; autoreleased.
template <class T>
T* finishLinkLabel(T* label, const std::string& text, const std::string& font, float fontSize,
                   const veng::Size& dimensions) {
    if (!label) return nullptr;
    if (!setLinkLabelFont(label, font, fontSize)) {
        delete label;
        return nullptr;
    }
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// The pointer listeners of a hyperlink widget: a touch listener that swallows
// what it claims, ahead of the scene graph (fixed priority -1), and a mouse
// listener at the owner's scene-graph priority. Both are retained until
// removed; the owner removes them in its destructor.
class LinkListeners {
public:
    // Calls the owner's onTouchBegan, onTouchEnded and onMouseMove.
    template <class Owner>
    void install(Owner* owner) {
        install(
            owner,
            [owner](veng::Touch* touch, veng::Event* event) { return owner->onTouchBegan(touch, event); },
            [owner](veng::Touch* touch, veng::Event* event) { owner->onTouchEnded(touch, event); },
            [owner](veng::EventMouse* event) { owner->onMouseMove(event); });
    }

    // Gives up the listeners installed before, so a second call does not leak them.
    void install(veng::Node* owner, std::function<bool(veng::Touch*, veng::Event*)> touchBegan,
                 std::function<void(veng::Touch*, veng::Event*)> touchEnded,
                 std::function<void(veng::EventMouse*)> mouseMove);
    // Takes both listeners out of the dispatcher and forgets it.
    void remove();

    // The dispatcher they were added to; null before install and after remove.
    veng::EventDispatcher* dispatcher() const { return _dispatcher; }

private:
    // Each held: the listeners until they are removed, and the dispatcher
    // they were added to, so that remove reaches it however the director's
    // dispatcher changed meanwhile.
    veng::RefPtr<veng::EventDispatcher> _dispatcher;
    veng::RefPtr<veng::EventListenerTouchOneByOne> _touchListener;
    veng::RefPtr<veng::EventListenerMouse> _mouseListener;
};
