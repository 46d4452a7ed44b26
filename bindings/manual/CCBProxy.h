// The layer that scripts use as the owner of builder graphs they read, with
// the helpers those scripts need: a reader with the engine's loader library,
// a read with this layer as owner, the Lua class name of a node, and a Lua
// function bound to a menu item's taps or a control's events.
#pragma once

#include <functional>

#include "engine/2d/Layer.h"
#include "script/ScriptHandlerMgr.h"

namespace veng {
class CCBReader;
}

class CCBProxy : public veng::Layer {
public:
    // A new autoreleased proxy, null when it cannot be made.
    static CCBProxy* create();
    ~CCBProxy() override = default;

    // A new autoreleased reader using the engine's node loader library (the
    // proxy takes no part, so scripts may call it on the class).
    static veng::CCBReader* createCCBReader();
    // The graph of `fileName`, read with this proxy as its owner when
    // `setOwner` is true; null for a null reader or an empty name.
    veng::Node* readCCBFromFile(const char* fileName, veng::CCBReader* reader, bool setOwner);
    // The Lua class name of the node's most specific class among those
    // builder graphs hold, "No Support" for any other node, null for null.
    static const char* getNodeTypeName(veng::Node* node);
    // Files a function with the state's handlers: under the menu-tap kind
    // for a menu item (the mask is ignored), under control kind 7 + i for
    // each bit i from 0 to 8 of the mask for a control; nothing otherwise.
    // Each kind filed takes a handler of its own from `storeFunction`, so
    // replacing one kind later releases only that kind's function; a node
    // that files nothing stores nothing.
    void setCallback(ScriptHandlerMgr& handlers, veng::Node* node,
                     const std::function<LuaHandler()>& storeFunction, int controlEvents);

private:
    CCBProxy() = default;
};
