#include <memory>
#include <string>

#include <tolua++.h>

#include "bindings/auto/core/actions_composite.h"
#include "bindings/auto/core/actions_interval.h"
#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/labels.h"
#include "bindings/auto/core/layers.h"
#include "bindings/auto/core/menus.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/manual/lua_veng_list_creator_templates.h"
#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/ParameterActions.h"
#include "runtime/HandWritten.h"
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"

namespace {

using list_creators::objectArguments;

// The text of a value as tolua's string read gives it: a string, a number's
// text, and the empty text for anything else.
std::string toluaText(lua_State* L, int index) {
    if (!lua_isstring(L, index)) return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

}  // namespace

int lua_veng_MenuItemFont_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.MenuItemFont:create", "lua_veng_MenuItemFont_create", 1);
    binding::check_count(L, b);
    binding::push_result(L, veng::MenuItemFont::create(toluaText(L, 2)));
    return 1;
}

int lua_veng_MenuItemImage_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.MenuItemImage:create", "lua_veng_MenuItemImage_create", 0);
    const int argc = binding::check_count_in(L, b, {0, 2, 3});
    if (argc == 0)
        binding::push_result(L, veng::MenuItemImage::create());
    else if (argc == 2)
        binding::push_result(L, veng::MenuItemImage::create(toluaText(L, 2), toluaText(L, 3)));
    else
        binding::push_result(L,
                             veng::MenuItemImage::create(toluaText(L, 2), toluaText(L, 3), toluaText(L, 4)));
    return 1;
}

// An object of another class than a node reaches the engine as null.
int lua_veng_MenuItemLabel_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.MenuItemLabel:create", "lua_veng_MenuItemLabel_create", 1);
    binding::check_count(L, b);
    binding::push_result(L, veng::MenuItemLabel::create(luaconv::ref_element_at<veng::Node>(L, 2)));
    return 1;
}

int lua_veng_MenuItemSprite_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.MenuItemSprite:create", "lua_veng_MenuItemSprite_create", 3);
    binding::check_count_between(L, b, 2, 3);
    const int argc = binding::argument_count(L);
    veng::Node* disabled = argc == 3 ? luaconv::ref_element_at<veng::Node>(L, 4) : nullptr;
    binding::push_result(L,
                         veng::MenuItemSprite::create(luaconv::ref_element_at<veng::Node>(L, 2),
                                                      luaconv::ref_element_at<veng::Node>(L, 3), disabled));
    return 1;
}

int lua_veng_MenuItemToggle_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.MenuItemToggle:create", "lua_veng_MenuItemToggle_create", 1);
    binding::check_count_at_least(L, b);
    veng::MenuItemToggle* toggle = veng::MenuItemToggle::create();
    if (!toggle) return 0;
    for (int i = 2; i <= lua_gettop(L); ++i)
        if (auto* item = luaconv::ref_element_at<veng::MenuItem>(L, i)) toggle->addSubItem(item);
    toggle->setSelectedIndex(0);
    binding::push_result(L, toggle);
    return 1;
}

int lua_veng_Menu_create(lua_State* L) {
    // Called with a dot and nothing at all, the count is -1.
    if (lua_gettop(L) == 0) binding::raise_bare_create_count(L, -1, 0);
    if (binding::argument_count(L) == 0) {
        binding::push_result(L, veng::Menu::create());
        return 1;
    }
    {
        const veng::Vector<veng::MenuItem*> items = objectArguments<veng::MenuItem>(L);
        binding::push_result(L, veng::Menu::createWithArray(items));
    }
    return 1;
}

// Values that are no objects are passed over; an object that is no
// "cc.Ref" fails the whole call, and objects of other classes than layers
// are left out.
int lua_veng_LayerMultiplex_create(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.LayerMultiplex:create", "lua_veng_LayerMultiplex_create", 1);
    binding::check_count_at_least(L, b);
    const int argc = binding::argument_count(L);
    bool read = false;
    {
        veng::Vector<veng::Layer*> layers;
        read = read_args_as_ref_vector(L, argc, &layers);
        if (read) binding::push_result(L, veng::LayerMultiplex::createWithArray(layers));
    }
    if (!read) binding::raise_error_in(L, "tolua_veng_LayerMultiplex_create");
    return 1;
}

int lua_veng_Label_createWithTTF_config(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.Label:createWithTTF", "lua_veng_Label_createWithTTF", 2, binding::Form::Static);
    binding::check_count(L, b, 4);
    {
        veng::TTFConfig config;
        std::string text;
        if (!read_ttf_config_from_lua(L, 2, &config, b.luaName) ||
            !read_string_from_lua(L, 3, &text, b.luaName))
            return 0;
        const int top = lua_gettop(L);
        const int hAlignment = top >= 4 ? luaconv::to_int32(lua_tonumber(L, 4)) : 1;
        const int maxLineWidth = top >= 5 ? luaconv::to_int32(lua_tonumber(L, 5)) : 0;
        binding::push_result(
            L, veng::Label::createWithTTF(config, text, static_cast<veng::TextHAlignment>(hAlignment),
                                          maxLineWidth));
    }
    return 1;
}

namespace {

bool absent(lua_State* L, int index) { return index > lua_gettop(L); }

// Whether the call has the text-and-font form: (class, text, font, size
// [, dimensions table [, hAlignment [, vAlignment]]]).
bool isTextAndFontCall(lua_State* L) {
    tolua_Error err;
    const int argc = binding::argument_count(L);
    if (!tolua_isusertable(L, 1, "cc.Label", 0, &err) || argc < 3 || argc > 6) return false;
    const auto isText = [&](int i) { return lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER; };
    const auto numberOrAbsent = [&](int i) { return absent(L, i) || lua_isnumber(L, i); };
    return isText(2) && isText(3) && lua_isnumber(L, 4) && (absent(L, 5) || lua_istable(L, 5)) &&
           numberOrAbsent(6) && numberOrAbsent(7);
}

}  // namespace

int lua_veng_Label_createWithTTF(lua_State* L) {
    if (!isTextAndFontCall(L)) return lua_veng_Label_createWithTTF_config(L);
    {
        const std::string text = toluaText(L, 2);
        const std::string fontFile = toluaText(L, 3);
        const float fontSize = luaconv::to_float(lua_tonumber(L, 4));
        veng::Size dimensions = veng::Size::ZERO;
        if (!absent(L, 5)) read_size_from_lua(L, 5, &dimensions, "cc.Label:createWithTTF");
        const int hAlignment = absent(L, 6) ? 0 : luaconv::to_int32(lua_tonumber(L, 6));
        const int vAlignment = absent(L, 7) ? 0 : luaconv::to_int32(lua_tonumber(L, 7));
        binding::push_result(L, veng::Label::createWithTTF(text, fontFile, fontSize, dimensions,
                                                           static_cast<veng::TextHAlignment>(hAlignment),
                                                           static_cast<veng::TextVAlignment>(vAlignment)));
    }
    return 1;
}

int lua_veng_Sprite_create(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written("cc.Sprite:create", "lua_veng_Sprite_create",
                                                                2, binding::Form::StaticOverloaded);
    const int argc = binding::argument_count(L);
    bool made = false;
    {
        std::string fileName;
        if (argc == 0) {
            binding::push_result(L, veng::Sprite::create());
            made = true;
        } else if (argc == 1) {
            veng::PolygonInfo* info = nullptr;
            if (read_string_from_lua(L, 2, &fileName, b.luaName)) {
                binding::push_result(L, veng::Sprite::create(fileName));
                made = true;
            } else if (read_usertype_from_lua(L, 2, "cc.PolygonInfo", &info, b.luaName) && info) {
                binding::push_result(L, veng::Sprite::create(*info));
                made = true;
            }
        } else if (argc == 2) {
            veng::Rect rect;
            if (read_string_from_lua(L, 2, &fileName, b.luaName) &&
                read_rect_from_lua(L, 3, &rect, b.luaName)) {
                binding::push_result(L, veng::Sprite::create(fileName, rect));
                made = true;
            }
        }
    }
    if (!made) binding::raise_wrong_count(L, b, argc);
    return 1;
}
