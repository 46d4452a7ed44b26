// Lua classes "ccui.RichTextUI" (base "ccui.ScrollView") and
// "ccui.RichItemText" (base "ccui.RichItem"), on the binding frame: each
// binding names itself once and lists its argument lists.
#include "bindings/app/lua_RichTextUI.h"

#include "bindings/app/lua_widget_support.h"
#include "bindings/runtime/HandWritten.h"
#include "script/LuaTypeNames.h"
#include "widgets/LinkHandler.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <cstdint>
#include <utility>

using binding::Binding;
using binding::Call;
using binding::Form;
using veng::Color4B;

namespace {

// ----- ccui.RichTextUI -----------------------------------------------------

int lua_RichTextUI_RichTextUI_constructor(lua_State* L)
{
    static constexpr Binding b{"ccui.RichTextUI:RichTextUI", "lua_RichTextUI_RichTextUI_constructor", Form::New,
                               true, 0};
    return binding::call(L, b, [](Call& c) {
        return c.list<>([] { return binding::Created<RichTextUI>{new RichTextUI()}; });
    });
}

int lua_RichTextUI_RichTextUI_create(lua_State* L)
{
    static constexpr Binding b{"ccui.RichTextUI:create", "lua_RichTextUI_RichTextUI_create", Form::Static, true, 1};
    return binding::call(L, b, [](Call& c) {
        return c.list<veng::Size>([](const veng::Size& size) { return RichTextUI::create(size); });
    });
}

// A view method of the argument list P..., handed to `apply`.
template <class... P, class Apply>
int viewMethod(lua_State* L, const Binding& b, Apply apply)
{
    return binding::method<RichTextUI>(L, b, [&](Call& c, RichTextUI* self) {
        return c.list<P...>([&](auto&&... args) { return apply(self, args...); });
    });
}

#define RICH_TEXT_BINDING(method, expected) \
    BINDING_METHOD_DESCRIPTION("ccui.RichTextUI", "lua_RichTextUI_RichTextUI_", method, expected)

int lua_RichTextUI_RichTextUI_insertElement(lua_State* L)
{
    RICH_TEXT_BINDING(insertElement, 1);
    // nil is ignored by the view
    return viewMethod<RichItem*>(L, b, [](RichTextUI* view, RichItem* item) { view->insertElement(item); });
}

int lua_RichTextUI_RichTextUI_setLineSpace(lua_State* L)
{
    RICH_TEXT_BINDING(setLineSpace, 1);
    return viewMethod<short>(L, b, [](RichTextUI* view, short space) { view->setLineSpace(space); });
}

int lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver(lua_State* L)
{
    RICH_TEXT_BINDING(jumpToBottomAfterAddOver, 1);
    return viewMethod<bool>(L, b, [](RichTextUI* view, bool jump) { view->jumpToBottomAfterAddOver(jump); });
}

int lua_RichTextUI_RichTextUI_insertNewLine(lua_State* L)
{
    RICH_TEXT_BINDING(insertNewLine, 0);
    return viewMethod<>(L, b, [](RichTextUI* view) { view->insertNewLine(); });
}

int lua_RichTextUI_RichTextUI_setAnchorPoint(lua_State* L)
{
    RICH_TEXT_BINDING(setAnchorPoint, 1);
    return viewMethod<veng::Vec2>(L, b, [](RichTextUI* view, const veng::Vec2& point) { view->setAnchorPoint(point); });
}

int lua_RichTextUI_RichTextUI_showItemByTag(lua_State* L)
{
    RICH_TEXT_BINDING(showItemByTag, 1);
    return viewMethod<short>(L, b, [](RichTextUI* view, short tag) { view->showItemByTag(tag); });
}

int lua_RichTextUI_RichTextUI_setMouseScrollEnable(lua_State* L)
{
    RICH_TEXT_BINDING(setMouseScrollEnable, 1);
    return viewMethod<bool>(L, b, [](RichTextUI* view, bool enable) { view->setMouseScrollEnable(enable); });
}

int lua_RichTextUI_RichTextUI_setAddChildDir(lua_State* L)
{
    RICH_TEXT_BINDING(setAddChildDir, 1);
    return viewMethod<int>(L, b, [](RichTextUI* view, int dir) { view->setAddChildDir(dir); });
}

int lua_RichTextUI_RichTextUI_setMaxLine(lua_State* L)
{
    RICH_TEXT_BINDING(setMaxLine, 1);
    return viewMethod<short>(L, b, [](RichTextUI* view, short count) { view->setMaxLine(count); });
}

int lua_RichTextUI_RichTextUI_getMoveDiff(lua_State* L)
{
    RICH_TEXT_BINDING(getMoveDiff, 0);
    return viewMethod<>(L, b, [](RichTextUI* view) { return view->getMoveDiff(); });
}

int lua_RichTextUI_RichTextUI_labelClicked(lua_State* L)
{
    RICH_TEXT_BINDING(labelClicked, 1);
    // nil is ignored by the view
    return viewMethod<LinkLable*>(L, b, [](RichTextUI* view, LinkLable* label) { view->labelClicked(label); });
}

int lua_RichTextUI_RichTextUI_clearAll(lua_State* L)
{
    RICH_TEXT_BINDING(clearAll, 0);
    return viewMethod<>(L, b, [](RichTextUI* view) { view->clearAll(); });
}

// ----- ccui.RichItemText ---------------------------------------------------

#define RICH_ITEM_BINDING(method, expected) \
    BINDING_METHOD_DESCRIPTION("ccui.RichItemText", "lua_RichTextUI_RichItemText_", method, expected)

int lua_RichTextUI_RichItemText_constructor(lua_State* L)
{
    static constexpr Binding b{"ccui.RichItemText:RichItemText", "lua_RichTextUI_RichItemText_constructor",
                               Form::New, true, 0};
    return binding::call(L, b, [](Call& c) {
        return c.list<>([] { return binding::Created<RichItemText>{new RichItemText()}; });
    });
}

// The six arguments of create and init: tag, colour, opacity, text, font and
// font size.
#define RICH_ITEM_TEXT_ARGS int, Color4B, std::uint8_t, const char*, const char*, float

int lua_RichTextUI_RichItemText_create(lua_State* L)
{
    static constexpr Binding b{"ccui.RichItemText:create", "lua_RichTextUI_RichItemText_create", Form::Static, true,
                               6};
    return binding::call(L, b, [](Call& c) {
        return c.list<RICH_ITEM_TEXT_ARGS>([](auto&&... args) { return RichItemText::create(args...); });
    });
}

int lua_RichTextUI_RichItemText_init(lua_State* L)
{
    RICH_ITEM_BINDING(init, 6);
    return binding::method<RichItemText>(L, b, [](Call& c, RichItemText* self) {
        return c.list<RICH_ITEM_TEXT_ARGS>([&](auto&&... args) { return self->init(args...); });
    });
}

int lua_RichTextUI_RichItemText_enableLinkLine(lua_State* L)
{
    RICH_ITEM_BINDING(enableLinkLine, 2);
    return widget_binding::enable_link_line<RichItemText>(L, b);
}

int lua_RichTextUI_RichItemText_enableOutLine(lua_State* L)
{
    RICH_ITEM_BINDING(enableOutLine, 2);
    return binding::method<RichItemText>(L, b, [](Call& c, RichItemText* self) {
        return c.list<Color4B, std::uint8_t>(
            [&](const Color4B& color, std::uint8_t size) { self->enableOutLine(color, size); });
    });
}

int lua_RichTextUI_RichItemText_addEvent(lua_State* L)
{
    RICH_ITEM_BINDING(addEvent, 1);
    return widget_binding::add_click_handler<RichItemText>(
        L, b, [](RichItemText* self, LuaHandler handler) { self->addEvent(std::move(handler)); });
}

int lua_RichTextUI_RichItemText_callItemClick(lua_State* L)
{
    RICH_ITEM_BINDING(callItemClick, 0);
    return binding::method<RichItemText>(L, b, [](Call& c, RichItemText* self) {
        return c.list<>([&] {
            // The handler may drop the last other reference to the item.
            ScopedRetain<RichItemText> keep(self);
            self->callItemClick();
        });
    });
}

int lua_RichTextUI_RichItemText_setBoindingData(lua_State* L)
{
    RICH_ITEM_BINDING(setBoindingData, 1);
    return widget_binding::set_binding_data<RichItemText>(L, b);
}

} // namespace

int lua_RichTextUI_define_classes(lua_State* L)
{
    static const luaL_Reg viewMethods[] = {
        {"new", lua_RichTextUI_RichTextUI_constructor},
        {"insertElement", lua_RichTextUI_RichTextUI_insertElement},
        {"setLineSpace", lua_RichTextUI_RichTextUI_setLineSpace},
        {"jumpToBottomAfterAddOver", lua_RichTextUI_RichTextUI_jumpToBottomAfterAddOver},
        {"insertNewLine", lua_RichTextUI_RichTextUI_insertNewLine},
        {"setAnchorPoint", lua_RichTextUI_RichTextUI_setAnchorPoint},
        {"showItemByTag", lua_RichTextUI_RichTextUI_showItemByTag},
        {"setMouseScrollEnable", lua_RichTextUI_RichTextUI_setMouseScrollEnable},
        {"setAddChildDir", lua_RichTextUI_RichTextUI_setAddChildDir},
        {"setMaxLine", lua_RichTextUI_RichTextUI_setMaxLine},
        {"getMoveDiff", lua_RichTextUI_RichTextUI_getMoveDiff},
        {"labelClicked", lua_RichTextUI_RichTextUI_labelClicked},
        {"clearAll", lua_RichTextUI_RichTextUI_clearAll},
        {"create", lua_RichTextUI_RichTextUI_create},
        {nullptr, nullptr},
    };
    static const luaL_Reg itemMethods[] = {
        {"new", lua_RichTextUI_RichItemText_constructor},
        {"enableOutLine", lua_RichTextUI_RichItemText_enableOutLine},
        {"enableLinkLine", lua_RichTextUI_RichItemText_enableLinkLine},
        {"init", lua_RichTextUI_RichItemText_init},
        {"addEvent", lua_RichTextUI_RichItemText_addEvent},
        {"callItemClick", lua_RichTextUI_RichItemText_callItemClick},
        {"setBoindingData", lua_RichTextUI_RichItemText_setBoindingData},
        {"create", lua_RichTextUI_RichItemText_create},
        {nullptr, nullptr},
    };
    widget_binding::begin_ccui_module(L);
    widget_binding::declare_least_scroll_view(L);
    binding::define_class<RichTextUI>(L, "RichTextUI", "ccui.RichTextUI", "ccui.ScrollView", viewMethods);
    binding::define_class<RichItemText>(L, "RichItemText", "ccui.RichItemText", "ccui.RichItem", itemMethods);
    widget_binding::end_ccui_module(L);
    return 1;
}
