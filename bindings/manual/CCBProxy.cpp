/*
 * Gives scripts what they need to load builder graphs and react to their nodes. A script makes a
 * reader, reads a file with it, asks for a node's type name to learn its Lua class, and files
 * functions for menu items and controls. The functions are kept by ScriptHandlerMgr under the node
 * and an event kind, not by the proxy, which adds no fields of its own to Layer.
 */
#include "bindings/manual/CCBProxy.h"

#include <new>

#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "script/HandlerKinds.h"
#include "engine/builder/CCBReader.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/deprecated/String.h"
#include "engine/extension/Control.h"
#include "engine/extension/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// How many event bits a control reports: touch down to value changed.
constexpr int kControlEventBits = 9;

// An object of a derived class also passes this cast, so the order of the tests in getNodeTypeName
// decides the result.
template <class T>
bool is(veng::Node* node) {
    return dynamic_cast<T*>(node) != nullptr;
}

}  // namespace

CCBProxy* CCBProxy::create() {
    auto* proxy = new (std::nothrow) CCBProxy();
    if (!proxy) return nullptr;
    // Until autorelease is called the proxy belongs to this function, so a failed init deletes it
    // directly.
    if (!proxy->init()) {
        delete proxy;
        return nullptr;
    }
    proxy->autorelease();
    return proxy;
}

veng::CCBReader* CCBProxy::createCCBReader() {
    auto* reader = new veng::CCBReader(veng::NodeLoaderLibrary::getInstance(), nullptr, nullptr, nullptr);
    reader->autorelease();
    return reader;
}

veng::Node* CCBProxy::readCCBFromFile(const char* fileName, veng::CCBReader* reader, bool setOwner) {
    if (!reader || !fileName || !*fileName) return nullptr;
    if (setOwner) return reader->readNodeGraphFromFile(fileName, this);
    return reader->readNodeGraphFromFile(fileName);
}

const char* CCBProxy::getNodeTypeName(veng::Node* node) {
    if (!node) return nullptr;
    // Subclasses before their bases: the first match names the node.
    if (is<veng::Label>(node)) return "cc.Label";
    if (is<veng::Sprite>(node)) return "cc.Sprite";
    if (is<veng::extension::ControlButton>(node)) return "cc.ControlButton";
    if (is<veng::LayerGradient>(node)) return "cc.LayerGradient";
    if (is<veng::LayerColor>(node)) return "cc.LayerColor";
    if (is<veng::ui::Scale9Sprite>(node)) return "ccui.Scale9Sprite";
    if (is<veng::Menu>(node)) return "cc.Menu";
    if (is<veng::MenuItemAtlasFont>(node)) return "cc.MenuItemAtlasFont";
    if (is<veng::MenuItemFont>(node)) return "cc.MenuItemFont";
    if (is<veng::MenuItemLabel>(node)) return "cc.MenuItemLabel";
    if (is<veng::MenuItemImage>(node)) return "cc.MenuItemImage";
    if (is<veng::MenuItemToggle>(node)) return "cc.MenuItemToggle";
    if (is<veng::MenuItemSprite>(node)) return "cc.MenuItemSprite";
    if (is<veng::MenuItem>(node)) return "cc.MenuItem";
    // A CCBProxy passed in ends here as cc.Layer, since it derives from Layer and from none of the
    // classes tested above.
    if (is<veng::Layer>(node)) return "cc.Layer";
    if (is<veng::__String>(node)) return "cc.String";
    if (is<veng::ParticleSystemQuad>(node)) return "cc.ParticleSystemQuad";
    return "No Support";
}

void CCBProxy::setCallback(ScriptHandlerMgr& handlers, veng::Node* node,
                           const std::function<LuaHandler()>& storeFunction, int controlEvents) {
    if (!node || !storeFunction) return;
    if (is<veng::MenuItem>(node)) {
        handlers.setHandler(node, storeFunction(), veng::HANDLER_MENU_TAP);
        return;
    }
    if (!is<veng::extension::Control>(node)) return;
    // With controlEvents 5, bits 0 and 2 are set, so storeFunction runs twice and the kinds filed
    // are HANDLER_CONTROL_FIRST and HANDLER_CONTROL_FIRST + 2. Bits from 9 up are not looked at,
    // so a mask of 512 files nothing.
    for (int bit = 0; bit < kControlEventBits; ++bit)
        if (controlEvents & (1 << bit))
            handlers.setHandler(node, storeFunction(), veng::HANDLER_CONTROL_FIRST + bit);
}
