// Lua classes "ccui.RichTextUI" (base "ccui.ScrollView") and
// "ccui.RichItemText" (base "ccui.RichItem").
#include "bindings/app/lua_RichTextUI.h"

#include "bindings/app/lua_widget_support.h"
#include "script/LuaTypeNames.h"
#include "script/conversions/LuaConversions.h"
#include "script/tolua_fix.h"
#include "widgets/LinkHandler.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <cstdint>
#include <string>

using namespace widget_binding;
using veng::Color4B;

namespace {

constexpr const char* kViewType = "ccui.RichTextUI";
constexpr const char* kItemType = "ccui.RichItemText";

// new(): a fresh autoreleased object under its class.
template <class T>
int construct(lua_State* L, const char* luaName, const char* luaType)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return raise_member_count(L, luaName, argc, 0);
    auto* object = new T();
    object->autorelease();
    push_ref(L, object, luaType);
    return 1;
}

// ----- ccui.RichTextUI -----------------------------------------------------

int lua_RichTextUI_RichTextUI_constructor(lua_State* L)
{
    return construct<RichTextUI>(L, "ccui.RichTextUI:RichTextUI", kViewType);
}

int lua_RichTextUI_RichTextUI_create(lua_State* L)
{
    check_static_count(L, "ccui.RichTextUI:create", 1);
    veng::Size size;
    if (!read_size_from_lua(L, 2, &size, "ccui.RichTextUI:create"))
        return raise_invalid_arguments(L, "lua_RichTextUI_RichTextUI_create");
    push_ref(L, RichTextUI::create(size), kViewType);
    return 1;
}

// The member methods that take nothing and return the view.
template <void (RichTextUI::*Method)()>
int viewAction(lua_State* L, const char* luaName, const char* bindingName)
{
    (member_self<RichTextUI>(L, kViewType, luaName, bindingName, 0)->*Method)();
    return return_self(L);
}

// The member methods that take one 32-bit integer and return the view.
template <class Store>
int viewIntSetter(lua_State* L, const char* luaName, const char* bindingName, Store store)
{
    return member_setter<RichTextUI>(L, kViewType, luaName, bindingName, read_int32_from_lua, store);
}

// The member methods that take one boolean and return the view.
template <class Store>
int viewBoolSetter(lua_State* L, const char* luaName, const char* bindingName, Store store)
{
    return member_setter<RichTextUI>(L, kViewType, luaName, bindingName, read_bool_from_lua, store);
}

// Low 16 bits, as the fields are 16-bit.
int16_t low16(int32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

int lua_RichTextUI_RichTextUI_insertElement(lua_State* L)
{
    constexpr const char* kBinding = "lua_RichTextUI_RichTextUI_insertElement";
    auto* self = member_self<RichTextUI>(L, kViewType, "ccui.RichTextUI:insertElement", kBinding, 1);
    if (!check_lua_usertype(L, 2, "ccui.RichItem", 0))
        return raise_invalid_arguments(L, kBinding);
    self->insertElement(static_cast<RichItem*>(tolua_tousertype(L, 2, nullptr)));   // nil is ignored
    return return_self(L);
}

int lua_RichTextUI_RichTextUI_setLineSpace(lua_State* L)
{
    return viewIntSetter(L, "ccui.RichTextUI:setLineSpace", "lua_RichTextUI_RichTextUI_setLineSpace",
                         [](RichTextUI* view, int32_t value) { view->setLineSpace(low16(value)); });
}

int lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver(lua_State* L)
{
    return viewBoolSetter(L, "ccui.RichTextUI:jumpToBottomAfterAddOver",
                          "lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver",
                          [](RichTextUI* view, bool value) { view->jumpToBottomAfterAddOver(value); });
}

int lua_RichTextUI_RichTextUI_insertNewLine(lua_State* L)
{
    return viewAction<&RichTextUI::insertNewLine>(L, "ccui.RichTextUI:insertNewLine",
                                                  "lua_RichTextUI_RichTextUI_insertNewLine");
}

int lua_RichTextUI_RichTextUI_setAnchorPoint(lua_State* L)
{
    return member_setter<RichTextUI>(L, kViewType, "ccui.RichTextUI:setAnchorPoint",
                                     "lua_RichTextUI_RichTextUI_setAnchorPoint", read_vec2_from_lua,
                                     [](RichTextUI* view, const veng::Vec2& point) { view->setAnchorPoint(point); });
}

int lua_RichTextUI_RichTextUI_showItemByTag(lua_State* L)
{
    return viewIntSetter(L, "ccui.RichTextUI:showItemByTag", "lua_RichTextUI_RichTextUI_showItemByTag",
                         [](RichTextUI* view, int32_t value) { view->showItemByTag(low16(value)); });
}

int lua_RichTextUI_RichTextUI_setMouseScrollEnable(lua_State* L)
{
    return viewBoolSetter(L, "ccui.RichTextUI:setMouseScrollEnable",
                          "lua_RichTextUI_RichTextUI_setMouseScrollEnable",
                          [](RichTextUI* view, bool value) { view->setMouseScrollEnable(value); });
}

int lua_RichTextUI_RichTextUI_setAddChildDir(lua_State* L)
{
    return viewIntSetter(L, "ccui.RichTextUI:setAddChildDir", "lua_RichTextUI_RichTextUI_setAddChildDir",
                         [](RichTextUI* view, int32_t value) { view->setAddChildDir(value); });
}

int lua_RichTextUI_RichTextUI_setMaxLine(lua_State* L)
{
    return viewIntSetter(L, "ccui.RichTextUI:setMaxLine", "lua_RichTextUI_RichTextUI_setMaxLine",
                         [](RichTextUI* view, int32_t value) { view->setMaxLine(low16(value)); });
}

int lua_RichTextUI_RichTextUI_getMoveDiff(lua_State* L)
{
    auto* self = member_self<RichTextUI>(L, kViewType, "ccui.RichTextUI:getMoveDiff",
                                         "lua_RichTextUI_RichTextUI_getMoveDiff", 0);
    lua_pushnumber(L, self->getMoveDiff());
    return 1;
}

int lua_RichTextUI_RichTextUI_labelClicked(lua_State* L)
{
    constexpr const char* kBinding = "lua_RichTextUI_RichTextUI_labelClicked";
    auto* self = member_self<RichTextUI>(L, kViewType, "ccui.RichTextUI:labelClicked", kBinding, 1);
    if (!check_lua_usertype(L, 2, "ccui.LinkLable", 0))
        return raise_invalid_arguments(L, kBinding);
    self->labelClicked(static_cast<LinkLable*>(tolua_tousertype(L, 2, nullptr)));   // nil is ignored
    return return_self(L);
}

int lua_RichTextUI_RichTextUI_clearAll(lua_State* L)
{
    return viewAction<&RichTextUI::clearAll>(L, "ccui.RichTextUI:clearAll", "lua_RichTextUI_RichTextUI_clearAll");
}

// ----- ccui.RichItemText ---------------------------------------------------

int lua_RichTextUI_RichItemText_constructor(lua_State* L)
{
    return construct<RichItemText>(L, "ccui.RichItemText:RichItemText", kItemType);
}

// The six arguments of create and init, from index 2; every reader runs.
struct TextItemArgs {
    int32_t tag = 0;
    Color4B color;
    uint8_t opacity = 0;
    std::string text;
    std::string font;
    float fontSize = 0.0f;

    bool read(lua_State* L, const char* luaName)
    {
        double size = 0.0;
        bool ok = read_int32_from_lua(L, 2, &tag, luaName);
        ok = read_color4b_from_lua(L, 3, &color, luaName) && ok;
        ok = read_ubyte_from_lua(L, 4, &opacity, luaName) && ok;
        ok = read_string_from_lua(L, 5, &text, luaName) && ok;
        ok = read_string_from_lua(L, 6, &font, luaName) && ok;
        ok = read_number_from_lua(L, 7, &size, luaName) && ok;
        fontSize = luaconv::to_float(size);
        return ok;
    }
};

int lua_RichTextUI_RichItemText_create(lua_State* L)
{
    check_static_count(L, "ccui.RichItemText:create", 6);
    RichItemText* item = nullptr;
    bool ok = false;
    {
        TextItemArgs args;
        ok = args.read(L, "ccui.RichItemText:create");
        if (ok)
            item = RichItemText::create(args.tag, args.color, args.opacity, args.text.c_str(), args.font.c_str(),
                                        args.fontSize);
    }
    if (!ok)
        return raise_invalid_arguments(L, "lua_RichTextUI_RichItemText_create");
    push_ref(L, item, kItemType);
    return 1;
}

int lua_RichTextUI_RichItemText_init(lua_State* L)
{
    auto* self = member_self<RichItemText>(L, kItemType, "ccui.RichItemText:init", "lua_RichTextUI_RichItemText_init",
                                           6);
    bool ok = false;
    bool result = false;
    {
        TextItemArgs args;
        ok = args.read(L, "ccui.RichItemText:init");
        if (ok)
            result = self->init(args.tag, args.color, args.opacity, args.text.c_str(), args.font.c_str(),
                                args.fontSize);
    }
    if (!ok)
        return raise_invalid_arguments(L, "lua_RichTextUI_RichItemText_init");
    lua_pushboolean(L, result);
    return 1;
}

int lua_RichTextUI_RichItemText_enableLinkLine(lua_State* L)
{
    return enable_link_line<RichItemText>(L, kItemType, "ccui.RichItemText:enableLinkLine",
                                          "lua_RichTextUI_RichItemText_enableLinkLine");
}

int lua_RichTextUI_RichItemText_enableOutLine(lua_State* L)
{
    constexpr const char* kName = "ccui.RichItemText:enableOutLine";
    auto* self = member_self<RichItemText>(L, kItemType, kName, "lua_RichTextUI_RichItemText_enableOutLine", 2);
    Color4B color;
    uint8_t size = 0;
    bool ok = read_color4b_from_lua(L, 2, &color, kName);
    ok = read_ubyte_from_lua(L, 3, &size, kName) && ok;
    if (!ok)
        return raise_invalid_arguments(L, "lua_RichTextUI_RichItemText_enableOutLine");
    self->enableOutLine(color, size);
    return return_self(L);
}

int lua_RichTextUI_RichItemText_addEvent(lua_State* L)
{
    auto* self = member_self<RichItemText>(L, kItemType, "ccui.RichItemText:addEvent",
                                           "lua_RichTextUI_RichItemText_addEvent", 1);
    self->addEvent(toluafix_store_function(L, 2, 0));   // not a function: 0, no handler
    return return_self(L);
}

int lua_RichTextUI_RichItemText_callItemClick(lua_State* L)
{
    auto* self = member_self<RichItemText>(L, kItemType, "ccui.RichItemText:callItemClick",
                                           "lua_RichTextUI_RichItemText_callItemClick", 0);
    // The handler call empties this frame's stack: push the item again after it.
    ScopedRetain<RichItemText> keep(self);
    self->callItemClick();
    lua_settop(L, 0);
    push_ref(L, self, kItemType);
    return 1;
}

int lua_RichTextUI_RichItemText_setBoindingData(lua_State* L)
{
    return set_binding_data<RichItemText>(L, kItemType, "ccui.RichItemText:setBoindingData",
                                          "lua_RichTextUI_RichItemText_setBoindingData");
}

int lua_RichTextUI_RichTextUI_define_class(lua_State* L)
{
    tolua_usertype(L, kViewType);
    tolua_cclass(L, "RichTextUI", kViewType, "ccui.ScrollView", nullptr);
    tolua_beginmodule(L, "RichTextUI");
    tolua_function(L, "new", lua_RichTextUI_RichTextUI_constructor);
    tolua_function(L, "insertElement", lua_RichTextUI_RichTextUI_insertElement);
    tolua_function(L, "setLineSpace", lua_RichTextUI_RichTextUI_setLineSpace);
    tolua_function(L, "jumpToBottomAfterAddOver", lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver);
    tolua_function(L, "insertNewLine", lua_RichTextUI_RichTextUI_insertNewLine);
    tolua_function(L, "setAnchorPoint", lua_RichTextUI_RichTextUI_setAnchorPoint);
    tolua_function(L, "showItemByTag", lua_RichTextUI_RichTextUI_showItemByTag);
    tolua_function(L, "setMouseScrollEnable", lua_RichTextUI_RichTextUI_setMouseScrollEnable);
    tolua_function(L, "setAddChildDir", lua_RichTextUI_RichTextUI_setAddChildDir);
    tolua_function(L, "setMaxLine", lua_RichTextUI_RichTextUI_setMaxLine);
    tolua_function(L, "getMoveDiff", lua_RichTextUI_RichTextUI_getMoveDiff);
    tolua_function(L, "labelClicked", lua_RichTextUI_RichTextUI_labelClicked);
    tolua_function(L, "clearAll", lua_RichTextUI_RichTextUI_clearAll);
    tolua_function(L, "create", lua_RichTextUI_RichTextUI_create);
    tolua_endmodule(L);
    record_lua_type<RichTextUI>("RichTextUI", kViewType);
    return 1;
}

int lua_RichTextUI_RichItemText_define_class(lua_State* L)
{
    tolua_usertype(L, kItemType);
    tolua_cclass(L, "RichItemText", kItemType, "ccui.RichItem", nullptr);
    tolua_beginmodule(L, "RichItemText");
    tolua_function(L, "new", lua_RichTextUI_RichItemText_constructor);
    tolua_function(L, "enableOutLine", lua_RichTextUI_RichItemText_enableOutLine);
    tolua_function(L, "enableLinkLine", lua_RichTextUI_RichItemText_enableLinkLine);
    tolua_function(L, "init", lua_RichTextUI_RichItemText_init);
    tolua_function(L, "addEvent", lua_RichTextUI_RichItemText_addEvent);
    tolua_function(L, "callItemClick", lua_RichTextUI_RichItemText_callItemClick);
    tolua_function(L, "setBoindingData", lua_RichTextUI_RichItemText_setBoindingData);
    tolua_function(L, "create", lua_RichTextUI_RichItemText_create);
    tolua_endmodule(L);
    record_lua_type<RichItemText>("RichItemText", kItemType);
    return 1;
}

} // namespace

int lua_RichTextUI_define_classes(lua_State* L)
{
    begin_ccui_module(L);
    declare_least_scroll_view(L);
    lua_RichTextUI_RichTextUI_define_class(L);
    lua_RichTextUI_RichItemText_define_class(L);
    end_ccui_module(L);
    return 1;
}
