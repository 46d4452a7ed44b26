#pragma once
// Shared shape of the widget bindings (RichTextUI, RichItemText, LabelContain):
// the self test, the two wrong-count messages, the argument error, the
// one-argument setters and the link methods both link classes have, and the
// namespace table ccui with a least "ccui.ScrollView" for registrations that
// run before the ui module's.

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "script/conversions/ScalarConversions.h"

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

// The self test and then the count test of a member method: the object in
// argument 1 when it is a usertype of luaType and fewest..most arguments follow
// it; otherwise raises the self error, or the count error naming fewest.
void* member_self(lua_State* L, const char* luaType, const char* luaName, const char* bindingName, int fewest,
                  int most);

template <class T>
T* member_self(lua_State* L, const char* luaType, const char* luaName, const char* bindingName, int expected)
{
    return static_cast<T*>(member_self(L, luaType, luaName, bindingName, expected, expected));
}

// The count test of a static function with one signature.
void check_static_count(lua_State* L, const char* luaName, int expected);

// Pushes an object of ours under its registered class (nil for null).
void push_ref(lua_State* L, veng::Ref* object, const char* luaType);

// A member method of one argument, read by read (a read_*_from_lua) and handed
// to apply; the value is gone before an argument error is raised, so nothing
// is left behind by the error's jump. Returns self.
template <class T, class Value, class Apply>
int member_setter(lua_State* L, const char* luaType, const char* luaName, const char* bindingName,
                  bool (*read)(lua_State*, int, Value*, const char*), Apply apply)
{
    T* self = member_self<T>(L, luaType, luaName, bindingName, 1);
    bool ok = false;
    {
        Value value{};
        ok = read(L, 2, &value, luaName);
        if (ok)
            apply(self, value);
    }
    if (!ok)
        return raise_invalid_arguments(L, bindingName);
    return return_self(L);
}

// setBoindingData(string) of both link classes.
template <class T>
int set_binding_data(lua_State* L, const char* luaType, const char* luaName, const char* bindingName)
{
    return member_setter<T>(L, luaType, luaName, bindingName, read_string_from_lua,
                            [](T* self, const std::string& data) { self->setBoindingData(data.c_str()); });
}

// enableLinkLine(link, thickness[, hover[, press]]) of both link classes.
template <class T>
int enable_link_line(lua_State* L, const char* luaType, const char* luaName, const char* bindingName)
{
    T* self = static_cast<T*>(member_self(L, luaType, luaName, bindingName, 2, 4));
    LinkLineArgs args;
    if (!args.read(L, lua_gettop(L) - 1, luaName))
        return raise_invalid_arguments(L, bindingName);
    self->enableLinkLine(args.link, args.thickness, args.hover, args.press);
    return return_self(L);
}

// Opens tolua and enters the namespace table ccui of the global table,
// whatever the caller left on the stack; end_ccui_module leaves both.
void begin_ccui_module(lua_State* L);
void end_ccui_module(lua_State* L);

// Declares "ccui.ScrollView" (base "cc.Node") in the open module when no
// registration has declared it yet, so classes based on it can register.
void declare_least_scroll_view(lua_State* L);

} // namespace widget_binding
