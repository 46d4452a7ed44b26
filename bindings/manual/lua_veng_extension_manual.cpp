// The extension module's hand-written methods, which its generated entry
// sets right after the classes: Lua functions filed per control event, the
// Lua delegates and data source of scroll and table views, the table view's
// creator, the asset manager's delegate and its newer sibling's listener,
// and the particle pool of a 3D particle system.
#include "bindings/auto/extension/additions.h"

#include <cstdint>
#include <optional>

#include "bindings/auto/extension/assets_managers.h"
#include "bindings/auto/extension/controls.h"
#include "bindings/auto/extension/particles3d.h"
#include "bindings/auto/extension/scroll_table_views.h"
#include "bindings/manual/LuaExtensionDelegates.h"
#include "bindings/manual/lua_veng_extension_views.h"
#include "engine/deprecated/Dictionary.h"
#include "engine/extension/AssetsManager.h"
#include "engine/extension/Control.h"
#include "engine/extension/ParticleSystem3D.h"
#include "engine/extension/TableView.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

using veng::extension::AssetsManager;
using veng::extension::AssetsManagerEx;
using veng::extension::Control;
using veng::extension::EventAssetsManagerEx;
using veng::extension::EventListenerAssetsManagerEx;
using veng::extension::ScrollView;
using veng::extension::TableView;

namespace {

using binding::Binding;
using binding::Form;
using binding::Loose;

constexpr int kControlEventBits = 9;
constexpr int kViewTypes = 9;     // scroll, zoom, four cell events, three data-source questions
constexpr int kManagerTypes = 3;  // progress, success, error

// The kind of script-handler type `type` counted from `first`; false for a
// type outside the `types` the object has, so no other kind of the object
// (its node events, say) can be taken over.
bool kindOfType(std::int32_t type, int first, int types, int* kind) {
    if (type < 0 || type >= types) return false;
    *kind = first + type;
    return true;
}

// Engine objects are filed under their engine identity, the address their
// death is reported with.
veng::Ref* owner(veng::Ref* object) { return object; }

// Calls `handle` with the handler kind of each control event set in `mask`.
template <class Handle>
void forEachControlKind(std::int32_t mask, Handle&& handle) {
    for (int bit = 0; bit < kControlEventBits; ++bit)
        if (mask & (1 << bit)) handle(veng::HANDLER_CONTROL_FIRST + bit);
}

}  // namespace

// ---- cc.Control ----

// Each set bit files its own id for the function, so dropping or replacing
// one event's function leaves the others working.
int lua_veng_extension_Control_registerControlEventHandler(lua_State* L) {
    static constexpr Binding b{"cc.Control:registerControlEventHandler",
                               "lua_veng_extension_Control_registerControlEventHandler",
                               Form::FunctionOfClass, true, 2};
    return binding::method<Control>(L, b, [](binding::Call& c, Control* self) {
        return c.list<LuaHandler, Loose<std::int32_t>>([&](LuaHandler& function, std::int32_t mask) {
            int kinds[kControlEventBits];
            int count = 0;
            forEachControlKind(mask, [&](int kind) { kinds[count++] = kind; });
            for (int i = 0; i < count; ++i) {
                LuaHandler filed = i + 1 < count ? function.duplicate() : std::move(function);
                ScriptHandlerMgr::of(c.L).setHandler(owner(self), std::move(filed), kinds[i]);
            }
        });
    });
}

// Drops the function of every event set in the mask.
int lua_veng_extension_Control_unregisterControlEventHandler(lua_State* L) {
    static constexpr Binding b{"cc.Control:unregisterControlEventHandler",
                               "lua_veng_extension_Control_unregisterControlEventHandler",
                               Form::FunctionOfClass,
                               true,
                               1,
                               "Control "};
    return binding::method<Control>(L, b, [](binding::Call& c, Control* self) {
        return c.list<Loose<std::int32_t>>([&](std::int32_t mask) {
            forEachControlKind(mask,
                               [&](int kind) { ScriptHandlerMgr::of(c.L).dropHandler(owner(self), kind); });
        });
    });
}

// ---- cc.AssetsManager ----

// One Lua delegate per manager, kept as its user object; the functions are
// filed under the delegate.
int lua_veng_extension_AssetsManager_setDelegate(lua_State* L) {
    static constexpr Binding b{"cc.AssetsManager:setDelegate", "lua_veng_extension_AssetsManager_setDelegate",
                               Form::HandWritten, true, 2};
    return binding::method<AssetsManager>(L, b, [](binding::Call& c, AssetsManager* self) {
        return c.list<LuaHandler, Loose<std::int32_t>>([&](LuaHandler& function, std::int32_t type) {
            int kind = 0;
            if (!kindOfType(type, veng::HANDLER_ASSETS_PROGRESS, kManagerTypes, &kind)) return;
            auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(self->getDelegate());
            if (!delegate) {
                delegate = new LuaAssetsManagerDelegateProtocol();
                self->setUserObject(delegate);
                self->setDelegate(delegate);
                delegate->release();
            }
            ScriptHandlerMgr::of(c.L).setHandler(owner(delegate), std::move(function), kind);
        });
    });
}

// ---- cc.ScrollView and cc.TableView: script handlers ----

namespace {

// view:registerScriptHandler(function, type) files the function under kind
// 21 + type on the view; view:unregisterScriptHandler(type) drops it. Both
// return the view.
template <class View>
int registerViewHandler(lua_State* L, const Binding& b) {
    return binding::method<View>(L, b, [](binding::Call& c, View* self) {
        return c.list<LuaHandler, Loose<std::int32_t>>([&](LuaHandler& function, std::int32_t type) {
            int kind = 0;
            if (kindOfType(type, veng::HANDLER_SCROLL, kViewTypes, &kind))
                ScriptHandlerMgr::of(c.L).setHandler(owner(self), std::move(function), kind);
        });
    });
}

template <class View>
int unregisterViewHandler(lua_State* L, const Binding& b) {
    return binding::method<View>(L, b, [](binding::Call& c, View* self) {
        return c.list<Loose<std::int32_t>>([&](std::int32_t type) {
            int kind = 0;
            if (kindOfType(type, veng::HANDLER_SCROLL, kViewTypes, &kind))
                ScriptHandlerMgr::of(c.L).dropHandler(owner(self), kind);
        });
    });
}

}  // namespace

int lua_veng_extension_ScrollView_setDelegate(lua_State* L) {
    static constexpr Binding b{"cc.ScrollView:setDelegate", "lua_veng_extension_ScrollView_setDelegate",
                               Form::MethodOfClass, true, 0};
    return binding::method<ScrollView>(L, b, [](binding::Call& c, ScrollView* self) {
        return c.list<>([self] {
            auto* delegate = new LuaScrollViewDelegate();
            self->setUserObject(delegate);
            self->setDelegate(delegate);
            delegate->release();
        });
    });
}

int lua_veng_extension_ScrollView_registerScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.ScrollView:registerScriptHandler",
                               "lua_veng_extension_ScrollView_registerScriptHandler", Form::FunctionOfClass,
                               true, 2};
    return registerViewHandler<ScrollView>(L, b);
}

int lua_veng_extension_ScrollView_unregisterScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.ScrollView:unregisterScriptHandler",
                               "lua_veng_extension_ScrollView_unregisterScriptHandler",
                               Form::FunctionOfClass,
                               true,
                               1,
                               "ScrollView "};
    return unregisterViewHandler<ScrollView>(L, b);
}

// ---- cc.TableView ----

veng::__Dictionary* extension_views::keeper_of(TableView* view) {
    auto* dictionary = dynamic_cast<veng::__Dictionary*>(view->getUserObject());
    if (!dictionary) {
        dictionary = veng::__Dictionary::create();
        view->setUserObject(dictionary);
    }
    return dictionary;
}

namespace {

// A view whose cells come from the Lua functions of kinds 27 to 29 filed
// on it; nothing when none could be made.
binding::Pushed pushTableView(lua_State* L, const veng::Size& size, veng::Node* container,
                              bool ownContainer) {
    auto* source = new LUA_TableViewDataSource();
    TableView* view =
        ownContainer ? TableView::create(source, size) : TableView::create(source, size, container);
    if (!view) {
        source->release();
        return {0};
    }
    view->reloadData();
    auto* dictionary = veng::__Dictionary::create();
    dictionary->setObject(source, extension_views::kDataSourceKey);
    view->setUserObject(dictionary);
    source->release();
    binding::push_result(L, view);
    return {1};
}

}  // namespace

// cc.TableView:create(size[, container]). An unreadable size is (0, 0); a
// container that is not a node gives the view its own.
int lua_veng_extension_TableView_create(lua_State* L) {
    static constexpr Binding b{"cc.TableView:create", "lua_veng_extension_TableView_create",
                               Form::MethodOfClass, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<binding::Maybe<veng::Size>>([&](std::optional<veng::Size> size) {
            return pushTableView(c.L, size.value_or(veng::Size()), nullptr, true);
        }) || c.list<binding::Maybe<veng::Size>, Loose<veng::Node*>>([&](std::optional<veng::Size> size,
                                                                         veng::Node* container) {
            return pushTableView(c.L, size.value_or(veng::Size()), container, false);
        });
    });
}

int lua_veng_extension_TableView_registerScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.TableView:registerScriptHandler",
                               "lua_veng_extension_TableView_registerScriptHandler", Form::HandWritten, true,
                               2};
    return registerViewHandler<TableView>(L, b);
}

int lua_veng_extension_TableView_unregisterScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.TableView:unregisterScriptHandler",
                               "lua_veng_extension_TableView_unregisterScriptHandler", Form::HandWritten,
                               true, 1};
    return unregisterViewHandler<TableView>(L, b);
}

// ---- cc.EventListenerAssetsManagerEx ----

namespace {

// Calls the listener's function with the event through its own state; the
// stack is left as found.
void deliverUpdateEvent(const LuaHandlerRef& function, EventAssetsManagerEx* event) {
    LuaDelivery delivery(function);
    if (!delivery) return;
    push_object_to_lua(delivery.state(), binding::LuaClass<EventAssetsManagerEx>::name, event);
    delivery.call(1);
}

}  // namespace

// The function's id is filed under a custom kind of the listener, so it is
// released when the listener goes. A manager argument that is not an
// AssetsManagerEx makes no listener.
int lua_veng_extension_EventListenerAssetsManagerEx_create(lua_State* L) {
    static constexpr Binding b{"create", "lua_veng_extension_EventListenerAssetsManagerEx_create",
                               Form::Method, true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Loose<AssetsManagerEx*>, LuaHandler>(
            [&](AssetsManagerEx* manager, LuaHandler& function) {
                auto* listener = EventListenerAssetsManagerEx::create(
                    manager, [handler = function.borrow()](EventAssetsManagerEx* event) {
                        deliverUpdateEvent(handler, event);
                    });
                if (listener && function)
                    ScriptHandlerMgr::of(c.L).allocateCustomKind(owner(listener), std::move(function));
                return listener;
            });
    });
}

// ---- cc.ParticleSystem3D ----

// No Lua class stands for the particle pool, so there is nothing to hand out.
int lua_veng_extension_ParticleSystem3D_getParticlePool(lua_State* L) {
    static constexpr Binding b{"cc.ParticleSystem3D:getParticlePool",
                               "lua_veng_extension_ParticleSystem3D_getParticlePool", Form::Method, true, 0};
    return binding::method<veng::ParticleSystem3D>(L, b, [](binding::Call& c, veng::ParticleSystem3D*) {
        return c.list<>([&] {
            lua_pushnil(c.L);
            return binding::Pushed{1};
        });
    });
}
