/*
 * Turns the arguments of a script's create call into a new engine menu, menu item, layer
 * multiplexer, label or sprite. A function here describes itself in a static Binding and passes it
 * to one of the binding call helpers with a lambda, which offers its argument forms through
 * c.list. Several forms are joined by ||, so their order is their precedence. The handler of the
 * form that fits receives values already converted to C++ and returns the new object, or, as the
 * toggle's does, pushes it and returns the number of results. The functions are independent of
 * each other except for the two label creators, where the text form hands over to the
 * configuration form.
 */
#include <optional>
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

using binding::Binding;
using binding::Element;
using binding::Form;
using binding::Loose;
using binding::Rest;

}  // namespace

int lua_veng_MenuItemFont_create(lua_State* L) {
    static constexpr Binding b{"cc.MenuItemFont:create", "lua_veng_MenuItemFont_create", Form::HandWritten,
                               true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Loose<std::string>>(
            [](const std::string& text) { return veng::MenuItemFont::create(text); });
    });
}

// The forms differ by their number of names: none, normal and selected, or normal, selected and
// disabled. Two names thus pass over the empty form and end at the second, and a lone name fits
// none of the three.
int lua_veng_MenuItemImage_create(lua_State* L) {
    static constexpr Binding b{"cc.MenuItemImage:create", "lua_veng_MenuItemImage_create", Form::HandWritten,
                               true, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([] { return veng::MenuItemImage::create(); }) ||
               c.list<Loose<std::string>, Loose<std::string>>(
                   [](const std::string& normal, const std::string& selected) {
                       return veng::MenuItemImage::create(normal, selected);
                   }) ||
               c.list<Loose<std::string>, Loose<std::string>, Loose<std::string>>(
                   [](const std::string& normal, const std::string& selected, const std::string& disabled) {
                       return veng::MenuItemImage::create(normal, selected, disabled);
                   });
    });
}

// An object of another class than a node reaches the engine as null.
int lua_veng_MenuItemLabel_create(lua_State* L) {
    static constexpr Binding b{"cc.MenuItemLabel:create", "lua_veng_MenuItemLabel_create", Form::HandWritten,
                               true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        // The null described above is handed on as it is, so the engine's create decides what
        // comes of it.
        return c.list<Element<veng::Node>>(
            [](veng::Node* label) { return veng::MenuItemLabel::create(label); });
    });
}

int lua_veng_MenuItemSprite_create(lua_State* L) {
    static constexpr Binding b{"cc.MenuItemSprite:create", "lua_veng_MenuItemSprite_create",
                               Form::HandWritten, true, 3};
    return binding::call(L, b, [](binding::Call& c) {
        // The handler takes the third node as an optional because its slot may be left out.
        return c.list<Element<veng::Node>, Element<veng::Node>, std::optional<Element<veng::Node>>>(
            [](veng::Node* normal, veng::Node* selected, std::optional<veng::Node*> disabled) {
                // A left-out disabled node becomes null, so (normal, selected) calls the engine
                // with (normal, selected, nullptr). The engine cannot tell that from a third
                // argument that itself read as null.
                return veng::MenuItemSprite::create(normal, selected, disabled.value_or(nullptr));
            });
    });
}

// Builds the toggle in steps instead of handing the whole list to the engine: an empty toggle
// first, then its items one by one, then the selection.
int lua_veng_MenuItemToggle_create(lua_State* L) {
    static constexpr Binding b{"cc.MenuItemToggle:create", "lua_veng_MenuItemToggle_create",
                               Form::HandWritten, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        // The lambda captures c because it pushes the result itself; both of its exits therefore
        // return Pushed, as a lambda needs one return type.
        return c.list<Rest<Element<veng::MenuItem>, 1>>([&](const veng::Vector<veng::MenuItem*>& items) {
            veng::MenuItemToggle* toggle = veng::MenuItemToggle::create();
            // Without a toggle nothing has been pushed yet, so the count of results is 0.
            if (!toggle) return binding::Pushed{0};
            // Items are added in argument order, which fixes their indices: for (a, b, c), a is 0,
            // b is 1 and c is 2.
            for (veng::MenuItem* item : items) toggle->addSubItem(item);
            // The selection follows the loop so that index 0 names an item already added, the
            // first argument.
            toggle->setSelectedIndex(0);
            binding::push_result(c.L, toggle);
            return binding::Pushed{1};
        });
    });
}

// Called with a dot and nothing at all, the count is -1.
int lua_veng_Menu_create(lua_State* L) {
    static constexpr Binding b{"cc.Menu:create", "lua_veng_Menu_create", Form::BareCreate, true, 0};
    return binding::call(L, b, [](binding::Call& c) {
        // The empty form stands first, so a call without items reaches the plain create and not
        // createWithArray with an empty list.
        return c.list<>([] { return veng::Menu::create(); }) ||
               c.list<Rest<Element<veng::MenuItem>, 1>>([](const veng::Vector<veng::MenuItem*>& items) {
                   return veng::Menu::createWithArray(items);
               });
    });
}

// Values that are no objects are passed over; an object that is no
// "cc.Ref" fails the whole call, and objects of other classes than layers
// are left out.
int lua_veng_LayerMultiplex_create(lua_State* L) {
    // The second string is not the C++ function's own name, unlike in the other bindings here, so
    // a search for one does not find the other. This is also the one binding here that picks its
    // Message.
    static constexpr Binding b{
        "cc.LayerMultiplex:create", "tolua_veng_LayerMultiplex_create", Form::HandWritten, true, 1, nullptr,
        binding::Message::ErrorIn};
    return binding::call(L, b, [](binding::Call& c) {
        // Rest wraps a whole veng::Vector here, not an Element as for the menu and the toggle, so
        // the lists do not share their treatment of unsuitable arguments.
        return c.list<Rest<veng::Vector<veng::Layer*>, 1>>([](const veng::Vector<veng::Layer*>& layers) {
            return veng::LayerMultiplex::createWithArray(layers);
        });
    });
}

// (config, text[, horizontal alignment = 1[, maximal line width = 0]]): a
// config or text that does not read gives no result.
int lua_veng_Label_createWithTTF_config(lua_State* L) {
    static constexpr Binding b{"cc.Label:createWithTTF", "lua_veng_Label_createWithTTF", Form::Static, true,
                               2};
    return binding::call<binding::ChainedQuietCall>(L, b, [](binding::ChainedQuietCall& c) {
        return c.list<veng::TTFConfig, std::string, std::optional<Loose<std::int32_t>>,
                      std::optional<Loose<std::int32_t>>>(
            [](const veng::TTFConfig& config, const std::string& text, std::optional<std::int32_t> hAlignment,
               std::optional<std::int32_t> maxLineWidth) {
                // The engine takes all four values, so the defaults are filled in here: (config,
                // "Hi") becomes alignment 1 and width 0. The default alignment differs from the
                // text form's, which is 0, so the two cannot share one constant.
                return veng::Label::createWithTTF(config, text,
                                                  static_cast<veng::TextHAlignment>(hAlignment.value_or(1)),
                                                  maxLineWidth.value_or(0));
            });
    });
}

// (text, font file, font size[, dimensions[, horizontal[, vertical
// alignment]]]) on the class table; every other call is the config form's.
int lua_veng_Label_createWithTTF(lua_State* L) {
    static constexpr Binding b{"cc.Label:createWithTTF", "lua_veng_Label_createWithTTF", Form::Static, false,
                               3};
    // The configuration creator is passed as the fallback and runs on the same Lua state with a
    // Binding of its own. Both bindings carry the same names, so the two forms appear as one
    // function.
    return binding::call_or<veng::Label>(L, b, lua_veng_Label_createWithTTF_config, [](binding::Call& c) {
        return c.list<binding::Text, binding::Text, float, std::optional<veng::Size>,
                      std::optional<std::int32_t>, std::optional<std::int32_t>>(
            [](const std::string& text, const std::string& fontFile, float fontSize,
               std::optional<veng::Size> dimensions, std::optional<std::int32_t> hAlignment,
               std::optional<std::int32_t> vAlignment) {
                // With ("Hi", "a.ttf", 24) the label gets Size::ZERO and 0 for both alignments.
                // The optionals are positional, so a vertical alignment is read only from the
                // sixth place, after the dimensions and the horizontal one.
                return veng::Label::createWithTTF(text, fontFile, fontSize,
                                                  dimensions.value_or(veng::Size::ZERO),
                                                  static_cast<veng::TextHAlignment>(hAlignment.value_or(0)),
                                                  static_cast<veng::TextVAlignment>(vAlignment.value_or(0)));
            });
    });
}

int lua_veng_Sprite_create(lua_State* L) {
    static constexpr Binding b{"cc.Sprite:create", "lua_veng_Sprite_create", Form::StaticOverloaded, false,
                               2};
    return binding::call(L, b, [](binding::Call& c) {
        // Argument count separates the empty form and the file name with rectangle from the rest.
        // The two forms with one argument are told apart by type alone, the file name being tried
        // before the polygon info.
        return c.list<>([] {
            return veng::Sprite::create();
        }) || c.list<std::string>([](const std::string& fileName) {
            return veng::Sprite::create(fileName);
        }) || c.list<veng::PolygonInfo>([](const veng::PolygonInfo& info) {
            return veng::Sprite::create(info);
        }) || c.list<std::string, veng::Rect>([](const std::string& fileName, const veng::Rect& rect) {
            return veng::Sprite::create(fileName, rect);
        });
    });
}
