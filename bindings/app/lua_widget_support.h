#pragma once
// Shared shape of the widget bindings (RichTextUI, RichItemText, LabelContain):
// the self test, the two wrong-count messages, the argument error, and the
// namespace table ccui with a least "ccui.ScrollView" for registrations that
// run before the ui module's.

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>

#include "engine/base/Types.h"

namespace widget_binding {

// The hover and press colour a script leaves out.
constexpr veng::Color4B kDefaultLinkLookColor{255, 0, 0, 255};

// The arguments of enableLinkLine (both link classes) from index 2: link
// colour, thickness, and with 3 or 4 arguments the hover and press colours;
// a colour left out is red. Every reader of the form runs.
struct LinkLineArgs {
    veng::Color4B link;
    uint8_t thickness = 0;
    veng::Color4B hover = kDefaultLinkLookColor;
    veng::Color4B press = kDefaultLinkLookColor;

    bool read(lua_State* L, int argc, const char* luaName);
};

// Member methods: "%s has wrong number of arguments: %d, was expecting %d \n".
int raise_member_count(lua_State* L, const char* luaName, int argc, int expected);
// Static functions with one signature: "... was expecting %d\n ".
int raise_static_count(lua_State* L, const char* luaName, int argc, int expected);
// "invalid arguments in function '<binding>'" through tolua's error function.
int raise_invalid_arguments(lua_State* L, const char* bindingName);
// "invalid 'self' in function '<binding>'".
int raise_invalid_self(lua_State* L, const char* bindingName);

// The object in argument 1 when it is a non-null usertype of luaType (or of a
// class derived from it); null otherwise, and the caller raises the self error.
void* self_of(lua_State* L, const char* luaType);

// Leaves argument 1 (self) as the one result.
inline int return_self(lua_State* L)
{
    lua_settop(L, 1);
    return 1;
}

// Declares "ccui.ScrollView" (base "cc.Node") in the open module when no
// registration has declared it yet, so classes based on it can register.
void declare_least_scroll_view(lua_State* L);

} // namespace widget_binding
