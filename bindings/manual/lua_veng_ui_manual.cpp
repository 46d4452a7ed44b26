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
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"

namespace ui = veng::ui;

// ---- margins ----

namespace {

using binding::Binding;
using binding::Form;

const char* const kMarginFields[] = {"left", "top", "right", "bottom"};

// A margin table's fields, read as Lua reads them (metamethods apply, a
// value that cannot be indexed raises Lua's own error): numeric strings
// convert, other values give 0, and a missing field leaves 0.
struct MarginFields {
    float values[4] = {0, 0, 0, 0};
};

}  // namespace

namespace binding {

template <>
struct ArgOf<MarginFields> {
    MarginFields value;
    bool read(lua_State* L, int index, const Binding&) {
        for (int i = 0; i < 4; ++i) {
            lua_getfield(L, index, kMarginFields[i]);
            if (!lua_isnil(L, -1)) value.values[i] = luaconv::to_float(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        return true;
    }
    MarginFields& get() { return value; }
};

}  // namespace binding

int lua_veng_ui_LayoutParameter_getMargin(lua_State* L) {
    static constexpr Binding b{"ccui.LayoutParameter:getMargin", "lua_veng_ui_LayoutParameter_getMargin",
                               Form::MethodOfClassHas, true, 0};
    return binding::method<ui::LayoutParameter>(L, b, [](binding::Call& c, ui::LayoutParameter* self) {
        return c.list<>([&] {
            const ui::Margin margin = self->getMargin();
            const float values[] = {margin.left, margin.top, margin.right, margin.bottom};
            lua_newtable(c.L);
            for (int i = 0; i < 4; ++i) {
                lua_pushnumber(c.L, values[i]);
                lua_setfield(c.L, -2, kMarginFields[i]);
            }
            return binding::Pushed{1};
        });
    });
}

int lua_veng_ui_LayoutParameter_setMargin(lua_State* L) {
    static constexpr Binding b{"ccui.LayoutParameter:setMargin", "lua_veng_ui_LayoutParameter_setMargin",
                               Form::MethodOfClassHas, true, 1};
    return binding::method<ui::LayoutParameter, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, ui::LayoutParameter* self) {
            return c.list<MarginFields>([self](const MarginFields& fields) {
                const float* v = fields.values;
                self->setMargin(ui::Margin(v[0], v[1], v[2], v[3]));
            });
        });
}

// ---- the edit box's script handler ----

// The box owns the id from here on (it releases it when replaced,
// unregistered or destroyed); nothing is filed.
int lua_veng_ui_EditBox_registerScriptEditBoxHandler(lua_State* L) {
    static constexpr Binding b{"ccui.EditBox:registerScriptEditBoxHandler",
                               "lua_veng_ui_EditBox_registerScriptEditBoxHandler",
                               Form::FunctionOfClass,
                               true,
                               1,
                               "EditBox "};
    return binding::method<ui::EditBox, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, ui::EditBox* self) {
            return c.list<LuaHandler>(
                [self](LuaHandler& function) { self->registerScriptEditBoxHandler(function.release()); });
        });
}

int lua_veng_ui_EditBox_unregisterScriptEditBoxHandler(lua_State* L) {
    static constexpr Binding b{"ccui.EditBox:unregisterScriptEditBoxHandler",
                               "lua_veng_ui_EditBox_unregisterScriptEditBoxHandler",
                               Form::FunctionOfClass,
                               true,
                               0,
                               "EditBox "};
    return binding::method<ui::EditBox, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, ui::EditBox* self) {
            return c.list<>([self] { self->unregisterScriptEditBoxHandler(); });
        });
}
