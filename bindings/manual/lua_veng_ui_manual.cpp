// The widgets' hand-written methods, which the ui module's generated entry
// sets once the classes are registered: the layout parameter's margins and
// the edit box's script handler.
#include "bindings/auto/ui/additions.h"

#include <lua.hpp>

#include "bindings/auto/lua_class_names.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutParameter.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"

namespace ui = veng::ui;

// ---- margins ----

namespace {

const char* const kMarginFields[] = {"left", "top", "right", "bottom"};

}  // namespace

int lua_veng_ui_LayoutParameter_getMargin(lua_State* L) {
    BINDING_DESCRIPTION("ccui.LayoutParameter", "lua_veng_ui_LayoutParameter_", getMargin,
                        binding::Form::HandWritten, 0);
    auto* self = binding::checked_self<ui::LayoutParameter>(L, b);
    binding::check_method_of_class_has_count(L, b);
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
    binding::check_method_of_class_has_count(L, b);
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
    binding::checked_self_of_class_count<ui::EditBox>(L, b, "EditBox ")
        ->registerScriptEditBoxHandler(LuaHandler::storeForEngine(L, 2));
    return 0;
}

int lua_veng_ui_EditBox_unregisterScriptEditBoxHandler(lua_State* L) {
    BINDING_DESCRIPTION("ccui.EditBox", "lua_veng_ui_EditBox_", unregisterScriptEditBoxHandler,
                        binding::Form::HandWritten, 0);
    binding::checked_self_of_class_count<ui::EditBox>(L, b, "EditBox ")->unregisterScriptEditBoxHandler();
    return 0;
}
