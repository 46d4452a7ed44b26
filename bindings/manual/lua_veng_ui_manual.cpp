// The widgets' hand-written methods, which the ui module's generated entry
// sets once the classes are registered.
//
// A widget listener holds the function id it calls. The id is also filed
// under a new custom kind of the widget, so that forgetting the widget
// releases it; and when the widget lets the listener go (a later listener
// of the same method replaces it, or the widget goes), the filing goes with
// it and the id is released at once instead of lingering until the widget
// is forgotten.
#include "bindings/auto/ui/additions.h"

#include <memory>

#include <lua.hpp>

#include "bindings/auto/lua_class_names.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace ui = veng::ui;

namespace {

// The function of a widget listener, filed with its state's handlers under
// a custom kind of the widget (keyed by its Ref address, as forgetting it
// drops them) for as long as the engine keeps the listener (every copy of
// it shares one filing).
class FiledListenerId {
public:
    FiledListenerId(lua_State* L, const veng::Ref* widget, LuaHandler function)
        : _link(LuaRuntime::of(L).link()), _widget(widget), _functionId(function.id()) {
        if (_functionId != 0) _kind = ScriptHandlerMgr::of(L).allocateCustomKind(widget, std::move(function));
    }
    FiledListenerId(const FiledListenerId&) = delete;
    FiledListenerId& operator=(const FiledListenerId&) = delete;
    // Drops the filing unless forgetting the widget (or closing the state)
    // dropped it already.
    ~FiledListenerId() {
        if (_kind == 0 || !_link->state) return;
        ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(_link->state);
        if (handlers.findHandler(_widget, _kind) == _functionId) handlers.dropHandler(_widget, _kind);
    }

    // Calls the function with the sender under its most derived class and,
    // for event listeners, the event type; the Lua stack is left as found.
    void call(veng::Ref* sender, const int* eventType) const {
        const int functionId = _functionId;
        LuaStack* stack = LuaEngine::existingStack();
        if (functionId == 0 || !stack) return;
        lua_State* L = stack->luaState();
        const int base = lua_gettop(L);
        if (stack->putHandler(functionId)) {
            stack->putObject(sender, "cc.Ref");
            if (eventType) stack->putInt(*eventType);
            stack->callFunction(eventType ? 2 : 1);
        }
        lua_settop(L, base);
    }

private:
    std::shared_ptr<LuaStateLink> _link;
    const veng::Ref* _widget;
    int _functionId;
    int _kind = 0;
};

using HeldListener = std::shared_ptr<const FiledListenerId>;

// The body of the listener methods: self, the count, then a listener
// holding the function of argument 2 installed with `install`.
template <class W, class Install>
int addListener(lua_State* L, const binding::Binding& b, const char* method, const char* className,
                Install&& install) {
    W* self = binding::checked_self<W>(L, b);
    binding::check_method_of_class_has_count(L, method, className, 1);
    {
        auto held = std::make_shared<const FiledListenerId>(L, static_cast<veng::Ref*>(self),
                                                            LuaHandler::store(L, 2));
        install(self, held);
    }
    return 0;
}

// A listener of (sender, event type) for the engine callback type Callback.
template <class Callback>
Callback eventListener(HeldListener held) {
    return [held](veng::Ref* sender, auto type) {
        const int eventType = static_cast<int>(type);
        held->call(sender, &eventType);
    };
}

}  // namespace

int lua_veng_ui_Widget_addTouchEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.Widget", "lua_veng_ui_Widget_", addTouchEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::Widget>(
        L, b, "addTouchEventListener", "Widget", [](ui::Widget* w, HeldListener h) {
            w->addTouchEventListener(eventListener<ui::Widget::ccWidgetTouchCallback>(std::move(h)));
        });
}

int lua_veng_ui_Widget_addClickEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.Widget", "lua_veng_ui_Widget_", addClickEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::Widget>(
        L, b, "addClickEventListener", "Widget", [](ui::Widget* w, HeldListener h) {
            w->addClickEventListener([h](veng::Ref* sender) { h->call(sender, nullptr); });
        });
}

int lua_veng_ui_CheckBox_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.CheckBox", "lua_veng_ui_CheckBox_", addEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::CheckBox>(
        L, b, "addEventListener", "CheckBox", [](ui::CheckBox* w, HeldListener h) {
            w->addEventListener(eventListener<ui::CheckBox::ccCheckBoxCallback>(std::move(h)));
        });
}

int lua_veng_ui_Slider_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.Slider", "lua_veng_ui_Slider_", addEventListener, binding::Form::HandWritten,
                        1);
    return addListener<ui::Slider>(L, b, "addEventListener", "Slider", [](ui::Slider* w, HeldListener h) {
        w->addEventListener(eventListener<ui::Slider::ccSliderCallback>(std::move(h)));
    });
}

int lua_veng_ui_TextField_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.TextField", "lua_veng_ui_TextField_", addEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::TextField>(
        L, b, "addEventListener", "TextField", [](ui::TextField* w, HeldListener h) {
            w->addEventListener(eventListener<ui::TextField::ccTextFieldCallback>(std::move(h)));
        });
}

int lua_veng_ui_PageView_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.PageView", "lua_veng_ui_PageView_", addEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::PageView>(
        L, b, "addEventListener", "PageView", [](ui::PageView* w, HeldListener h) {
            w->addEventListener(eventListener<ui::PageView::ccPageViewCallback>(std::move(h)));
        });
}

namespace {

// The scroll-view form, which a list view also takes (below).
void installScrollViewListener(ui::ScrollView* view, HeldListener held) {
    view->addEventListener(eventListener<ui::ScrollView::ccScrollViewCallback>(std::move(held)));
}

}  // namespace

int lua_veng_ui_ScrollView_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.ScrollView", "lua_veng_ui_ScrollView_", addEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::ScrollView>(L, b, "addEventListener", "ScrollView", installScrollViewListener);
}

int lua_veng_ui_ListView_addEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.ListView", "lua_veng_ui_ListView_", addEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::ListView>(
        L, b, "addEventListener", "ListView", [](ui::ListView* w, HeldListener h) {
            w->addEventListener(eventListener<ui::ListView::ccListViewCallback>(std::move(h)));
        });
}

int lua_veng_ui_ListView_addScrollViewEventListener(lua_State* L) {
    BINDING_DESCRIPTION("ccui.ListView", "lua_veng_ui_ListView_", addScrollViewEventListener,
                        binding::Form::HandWritten, 1);
    return addListener<ui::ListView>(
        L, b, "addScrollViewEventListener", "ListView",
        [](ui::ListView* w, HeldListener h) { installScrollViewListener(w, h); });
}

// ---- margins ----

namespace {

const char* const kMarginFields[] = {"left", "top", "right", "bottom"};

}  // namespace

int lua_veng_ui_LayoutParameter_getMargin(lua_State* L) {
    BINDING_DESCRIPTION("ccui.LayoutParameter", "lua_veng_ui_LayoutParameter_", getMargin,
                        binding::Form::HandWritten, 0);
    auto* self = binding::checked_self<ui::LayoutParameter>(L, b);
    binding::check_method_of_class_has_count(L, "getMargin", "LayoutParameter", 0);
    const ui::Margin margin = self->getMargin();
    const float values[] = {margin.left, margin.top, margin.right, margin.bottom};
    lua_newtable(L);
    for (int i = 0; i < 4; ++i) {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, kMarginFields[i]);
    }
    return 1;
}

// Fields are read as Lua reads them (metamethods apply, a value that cannot
// be indexed raises Lua's own error); numeric strings convert, other values
// give 0, and a missing field leaves 0.
int lua_veng_ui_LayoutParameter_setMargin(lua_State* L) {
    BINDING_DESCRIPTION("ccui.LayoutParameter", "lua_veng_ui_LayoutParameter_", setMargin,
                        binding::Form::HandWritten, 1);
    auto* self = binding::checked_self<ui::LayoutParameter>(L, b);
    binding::check_method_of_class_has_count(L, "setMargin", "LayoutParameter", 1);
    float values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, 2, kMarginFields[i]);
        if (!lua_isnil(L, -1)) values[i] = luaconv::to_float(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    self->setMargin(ui::Margin(values[0], values[1], values[2], values[3]));
    return 0;
}

// ---- the edit box's script handler ----

// The box owns the id from here on (it releases it when replaced,
// unregistered or destroyed); nothing is filed.
int lua_veng_ui_EditBox_registerScriptEditBoxHandler(lua_State* L) {
    BINDING_DESCRIPTION("ccui.EditBox", "lua_veng_ui_EditBox_", registerScriptEditBoxHandler,
                        binding::Form::HandWritten, 1);
    auto* self = binding::checked_self<ui::EditBox>(L, b);
    binding::check_function_of_class_count(L, b.luaName, "EditBox ", 1);
    self->registerScriptEditBoxHandler(LuaHandler::storeForEngine(L, 2));
    return 0;
}

int lua_veng_ui_EditBox_unregisterScriptEditBoxHandler(lua_State* L) {
    BINDING_DESCRIPTION("ccui.EditBox", "lua_veng_ui_EditBox_", unregisterScriptEditBoxHandler,
                        binding::Form::HandWritten, 0);
    auto* self = binding::checked_self<ui::EditBox>(L, b);
    binding::check_function_of_class_count(L, b.luaName, "EditBox ", 0);
    self->unregisterScriptEditBoxHandler();
    return 0;
}
