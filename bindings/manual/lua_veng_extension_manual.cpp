// The extension module's hand-written methods, which its generated entry
// sets right after the classes: Lua functions filed per control event, the
// Lua delegates and data source of scroll and table views, the table view's
// creator, the asset manager's delegate and its newer sibling's listener,
// and the particle pool of a 3D particle system.
#include "bindings/auto/extension/additions.h"

#include <cstdint>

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
#include "runtime/StackGuard.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

using veng::extension::AssetsManager;
using veng::extension::AssetsManagerEx;
using veng::extension::Control;
using veng::extension::EventAssetsManagerEx;
using veng::extension::EventListenerAssetsManagerEx;
using veng::extension::ScrollView;
using veng::extension::TableView;

namespace {

constexpr int kControlEventBits = 9;
constexpr int kViewTypes = 9;     // scroll, zoom, four cell events, three data-source questions
constexpr int kManagerTypes = 3;  // progress, success, error

// A mask or type argument, truncated toward zero.
std::int32_t integerAt(lua_State* L, int index) { return luaconv::to_int32(lua_tonumber(L, index)); }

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
    static constexpr binding::Binding b =
        binding::hand_written("cc.Control:registerControlEventHandler",
                              "lua_veng_extension_Control_registerControlEventHandler", 2);
    auto* self = binding::checked_self_of_class_count<Control>(L, b, "Control");
    forEachControlKind(integerAt(L, 3), [&](int kind) {
        ScriptHandlerMgr::of(L).setHandler(owner(self), LuaHandler::store(L, 2), kind);
    });
    return binding::self_result(L);
}

// Drops the function of every event set in the mask.
int lua_veng_extension_Control_unregisterControlEventHandler(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.Control:unregisterControlEventHandler",
                              "lua_veng_extension_Control_unregisterControlEventHandler", 1);
    auto* self = binding::checked_self_of_class_count<Control>(L, b, "Control ");
    forEachControlKind(integerAt(L, 2),
                       [&](int kind) { ScriptHandlerMgr::of(L).dropHandler(owner(self), kind); });
    return binding::self_result(L);
}

// ---- cc.AssetsManager ----

// One Lua delegate per manager, kept as its user object; the functions are
// filed under the delegate.
int lua_veng_extension_AssetsManager_setDelegate(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.AssetsManager:setDelegate", "lua_veng_extension_AssetsManager_setDelegate", 2);
    auto* self = binding::checked_self_and_count<AssetsManager>(L, b);
    int kind = 0;
    if (!kindOfType(integerAt(L, 3), veng::HANDLER_ASSETS_PROGRESS, kManagerTypes, &kind))
        return binding::self_result(L);
    auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(self->getDelegate());
    if (!delegate) {
        delegate = new LuaAssetsManagerDelegateProtocol();
        self->setUserObject(delegate);
        self->setDelegate(delegate);
        delegate->release();
    }
    ScriptHandlerMgr::of(L).setHandler(owner(delegate), LuaHandler::store(L, 2), kind);
    return binding::self_result(L);
}

// ---- cc.ScrollView and cc.TableView: script handlers ----

namespace {

// view:registerScriptHandler(function, type) files the function under kind
// 21 + type on the view.
int registerViewHandler(lua_State* L, ScrollView* self) {
    int kind = 0;
    if (kindOfType(integerAt(L, 3), veng::HANDLER_SCROLL, kViewTypes, &kind))
        ScriptHandlerMgr::of(L).setHandler(owner(self), LuaHandler::store(L, 2), kind);
    return binding::self_result(L);
}

int unregisterViewHandler(lua_State* L, ScrollView* self) {
    int kind = 0;
    if (kindOfType(integerAt(L, 2), veng::HANDLER_SCROLL, kViewTypes, &kind))
        ScriptHandlerMgr::of(L).dropHandler(owner(self), kind);
    return binding::self_result(L);
}

}  // namespace

int lua_veng_extension_ScrollView_setDelegate(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.ScrollView:setDelegate", "lua_veng_extension_ScrollView_setDelegate", 0);
    auto* self = binding::checked_self<ScrollView>(L, b);
    binding::check_method_of_class_count(L, "setDelegate", "ScrollView", 0);
    auto* delegate = new LuaScrollViewDelegate();
    self->setUserObject(delegate);
    self->setDelegate(delegate);
    delegate->release();
    return binding::self_result(L);
}

int lua_veng_extension_ScrollView_registerScriptHandler(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.ScrollView:registerScriptHandler", "lua_veng_extension_ScrollView_registerScriptHandler", 2);
    auto* self = binding::checked_self_of_class_count<ScrollView>(L, b, "ScrollView");
    return registerViewHandler(L, self);
}

int lua_veng_extension_ScrollView_unregisterScriptHandler(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.ScrollView:unregisterScriptHandler", "lua_veng_extension_ScrollView_unregisterScriptHandler", 1);
    auto* self = binding::checked_self_of_class_count<ScrollView>(L, b, "ScrollView ");
    return unregisterViewHandler(L, self);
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

// cc.TableView:create(size[, container]): a view whose cells come from the
// Lua functions of kinds 27 to 29 filed on it. An unreadable size is (0, 0);
// a container that is not a node gives the view its own.
int lua_veng_extension_TableView_create(lua_State* L) {
    const int argc = binding::check_method_of_class_count(L, "create", "TableView", {1, 2}, 1);
    veng::Size size;
    read_size_from_lua(L, 2, &size);
    veng::Node* container = nullptr;
    if (argc == 2 && !read_usertype_from_lua(L, 3, binding::LuaClass<veng::Node>::name, &container))
        container = nullptr;
    auto* source = new LUA_TableViewDataSource();
    TableView* view =
        argc == 1 ? TableView::create(source, size) : TableView::create(source, size, container);
    if (!view) {
        source->release();
        return 0;
    }
    view->reloadData();
    auto* dictionary = veng::__Dictionary::create();
    dictionary->setObject(source, extension_views::kDataSourceKey);
    view->setUserObject(dictionary);
    source->release();
    binding::push_result(L, view);
    return 1;
}

int lua_veng_extension_TableView_registerScriptHandler(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.TableView:registerScriptHandler", "lua_veng_extension_TableView_registerScriptHandler", 2);
    auto* self = binding::checked_self_and_count<TableView>(L, b);
    return registerViewHandler(L, self);
}

int lua_veng_extension_TableView_unregisterScriptHandler(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.TableView:unregisterScriptHandler", "lua_veng_extension_TableView_unregisterScriptHandler", 1);
    auto* self = binding::checked_self_and_count<TableView>(L, b);
    return unregisterViewHandler(L, self);
}

// ---- cc.EventListenerAssetsManagerEx ----

namespace {

// Calls the listener's function with the event; the stack is left as found.
void deliverUpdateEvent(int functionId, EventAssetsManagerEx* event) {
    LuaStack* stack = LuaEngine::existingStack();
    if (!stack) return;
    lua_State* L = stack->luaState();
    const StackGuard restore(L);
    if (stack->putHandler(functionId)) {
        if (event)
            stack->putObject(event, binding::LuaClass<EventAssetsManagerEx>::name);
        else
            lua_pushnil(L);
        stack->callFunction(1);
    }
}

}  // namespace

// The function's id is filed under a custom kind of the listener, so it is
// released when the listener goes. A manager argument that is not an
// AssetsManagerEx makes no listener.
int lua_veng_extension_EventListenerAssetsManagerEx_create(lua_State* L) {
    static constexpr binding::Binding b{"create", "lua_veng_extension_EventListenerAssetsManagerEx_create",
                                        binding::Form::Method, true, 2};
    binding::check_count(L, b);
    AssetsManagerEx* manager = nullptr;
    if (!read_usertype_from_lua(L, 2, binding::LuaClass<AssetsManagerEx>::name, &manager)) manager = nullptr;
    LuaHandler function = LuaHandler::store(L, 3);
    const int functionId = function.id();
    auto* listener = EventListenerAssetsManagerEx::create(
        manager, [functionId](EventAssetsManagerEx* event) { deliverUpdateEvent(functionId, event); });
    if (listener && function)
        ScriptHandlerMgr::of(L).allocateCustomKind(owner(listener), std::move(function));
    binding::push_result(L, listener);
    return 1;
}

// ---- cc.ParticleSystem3D ----

// No Lua class stands for the particle pool, so there is nothing to hand out.
int lua_veng_extension_ParticleSystem3D_getParticlePool(lua_State* L) {
    static constexpr binding::Binding b{"cc.ParticleSystem3D:getParticlePool",
                                        "lua_veng_extension_ParticleSystem3D_getParticlePool",
                                        binding::Form::Method, true, 0};
    binding::checked_self_and_count<veng::ParticleSystem3D>(L, b);
    lua_pushnil(L);
    return 1;
}
