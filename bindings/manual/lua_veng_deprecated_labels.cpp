// "cc.LabelBMFont" and "cc.LabelTTF", the former label classes. Their
// bindings count first and read afterwards, and a value that does not read
// makes the call do nothing at all (no error), with three exceptions: the
// two "setBlendFunc" raise their invalid-arguments error, and "create"
// raises its wrong-count error. Setters return nothing.
#include <new>

#include <tolua++.h>

#include "bindings/manual/lua_veng_deprecated.h"
#include "engine/2d/LabelBMFont.h"
#include "engine/2d/LabelTTF.h"
#include "engine/2d/Sprite.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ObjectConversions.h"

BINDING_LUA_CLASS(veng::LabelBMFont, "cc.LabelBMFont", true);
BINDING_LUA_CLASS(veng::LabelTTF, "cc.LabelTTF", true);

using binding::Binding;
using binding::Form;
using veng::LabelBMFont;
using veng::LabelTTF;
using veng::Size;
using veng::TextHAlignment;
using veng::TextVAlignment;
using veng::Vec2;

namespace {

// "new": the engine's constructor alone, the label autoreleased.
template <class T>
int construct(lua_State* L, const Binding& b) {
    return binding::call(L, b, [](binding::Call& c) {
        c.list<>([] {
            auto* label = new (std::nothrow) T();
            if (label) label->autorelease();
            return label;
        });
    });
}

// "setBlendFunc" raises its invalid-arguments error, where the other
// setters do nothing.
using BlendSetterCall = binding::BasicCall<binding::Unreadable::Raises, binding::VoidResult::Nothing>;

// ---- cc.LabelBMFont ----

int bmfontNew(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.LabelBMFont:LabelBMFont", "lua_veng_LabelBMFont_constructor", 0, Form::New);
    return construct<LabelBMFont>(L, b);
}

int bmfontSetLineBreakWithoutSpace(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setLineBreakWithoutSpace, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<bool>([self](bool value) { self->setLineBreakWithoutSpace(value); });
        });
}

int bmfontGetBlendFunc(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", getBlendFunc, 0);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b,
        [](binding::QuietCall& c, LabelBMFont* self) { c.list<>([self] { return self->getBlendFunc(); }); });
}

int bmfontIsOpacityModifyRGB(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", isOpacityModifyRGB, 0);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<>([self] { return self->isOpacityModifyRGB(); });
        });
}

int bmfontGetLetter(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", getLetter, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [L](binding::QuietCall& c, LabelBMFont* self) {
            c.list<int>([L, self](int index) {
                push_object_to_lua(L, "cc.Sprite", self->getLetter(index));
                return binding::NotPushed{};
            });
        });
}

int bmfontGetString(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", getString, 0);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b,
        [](binding::QuietCall& c, LabelBMFont* self) { c.list<>([self] { return self->getString(); }); });
}

int bmfontSetBlendFunc(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setBlendFunc, 1);
    return binding::method<LabelBMFont, BlendSetterCall>(L, b, [](BlendSetterCall& c, LabelBMFont* self) {
        c.list<veng::BlendFunc>([self](const veng::BlendFunc& f) { self->setBlendFunc(f); });
    });
}

int bmfontSetString(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setString, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<std::string>([self](const std::string& text) { self->setString(text); });
        });
}

int bmfontInitWithString(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", initWithString, 2);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<std::string, std::string>(
                [self](const std::string& s, const std::string& f) { return self->initWithString(s, f); }) ||
                c.list<std::string, std::string, float>(
                    [self](const std::string& s, const std::string& f, float w) {
                        return self->initWithString(s, f, w);
                    }) ||
                c.list<std::string, std::string, float, TextHAlignment>(
                    [self](const std::string& s, const std::string& f, float w, TextHAlignment a) {
                        return self->initWithString(s, f, w, a);
                    }) ||
                c.list<std::string, std::string, float, TextHAlignment, Vec2>(
                    [self](const std::string& s, const std::string& f, float w, TextHAlignment a,
                           const Vec2& o) { return self->initWithString(s, f, w, a, o); });
        });
}

int bmfontSetOpacityModifyRGB(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setOpacityModifyRGB, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<bool>([self](bool value) { self->setOpacityModifyRGB(value); });
        });
}

int bmfontGetFntFile(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", getFntFile, 0);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b,
        [](binding::QuietCall& c, LabelBMFont* self) { c.list<>([self] { return self->getFntFile(); }); });
}

int bmfontSetFntFile(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setFntFile, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<std::string>([self](const std::string& file) { self->setFntFile(file); }) ||
                c.list<std::string, Vec2>(
                    [self](const std::string& file, const Vec2& offset) { self->setFntFile(file, offset); });
        });
}

int bmfontSetAlignment(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setAlignment, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<TextHAlignment>([self](TextHAlignment a) { self->setAlignment(a); });
        });
}

int bmfontSetWidth(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelBMFont", "lua_veng_LabelBMFont_", setWidth, 1);
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<float>([self](float w) { self->setWidth(w); });
        });
}

int bmfontCreate(lua_State* L) {
    // Several engine functions: a list that does not read is the wrong count.
    static constexpr Binding b{"cc.LabelBMFont:create", "lua_veng_LabelBMFont_create", Form::StaticOverloaded,
                               false, 2};
    binding::Call c(L, b);
    c.list<>([] { return LabelBMFont::create(); }) ||
        c.list<std::string, std::string>(
            [](const std::string& s, const std::string& f) { return LabelBMFont::create(s, f); }) ||
        c.list<std::string, std::string, float>([](const std::string& s, const std::string& f, float w) {
            return LabelBMFont::create(s, f, w);
        }) ||
        c.list<std::string, std::string, float, TextHAlignment>(
            [](const std::string& s, const std::string& f, float w, TextHAlignment a) {
                return LabelBMFont::create(s, f, w, a);
            }) ||
        c.list<std::string, std::string, float, TextHAlignment, Vec2>(
            [](const std::string& s, const std::string& f, float w, TextHAlignment a, const Vec2& o) {
                return LabelBMFont::create(s, f, w, a, o);
            });
    return c.finish();
}

// ---- cc.LabelTTF ----

// A member of one value or none: the engine method of the same name.
#define TTF_GETTER(function, name)                                                                           \
    int function(lua_State* L) {                                                                             \
        BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", name, 0);                            \
        return binding::method<LabelTTF, binding::QuietCall>(                                                \
            L, b, [](binding::QuietCall& c, LabelTTF* self) { c.list<>([self] { return self->name(); }); }); \
    }
#define TTF_SETTER(function, name, Value)                                         \
    int function(lua_State* L) {                                                  \
        BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", name, 1); \
        return binding::method<LabelTTF, binding::QuietCall>(                     \
            L, b, [](binding::QuietCall& c, LabelTTF* self) {                     \
                c.list<Value>([self](const Value& value) { self->name(value); }); \
            });                                                                   \
    }

int ttfNew(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.LabelTTF:LabelTTF", "lua_veng_LabelTTF_constructor", 0, Form::New);
    return construct<LabelTTF>(L, b);
}

int ttfEnableShadow(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", enableShadow, 3);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<Size, float, float>([self](const Size& offset, float opacity, float blur) {
            self->enableShadow(offset, opacity, blur);
        }) ||
            c.list<Size, float, float, bool>(
                [self](const Size& offset, float opacity, float blur, bool update) {
                    self->enableShadow(offset, opacity, blur, update);
                });
    });
}

TTF_SETTER(ttfSetDimensions, setDimensions, Size)
TTF_GETTER(ttfGetFontSize, getFontSize)
TTF_GETTER(ttfGetString, getString)
TTF_SETTER(ttfSetFlippedY, setFlippedY, bool)
TTF_SETTER(ttfSetFlippedX, setFlippedX, bool)
TTF_SETTER(ttfSetTextDefinition, setTextDefinition, veng::FontDefinition)
TTF_SETTER(ttfSetFontName, setFontName, std::string)
TTF_GETTER(ttfGetHorizontalAlignment, getHorizontalAlignment)

int ttfInitWithStringAndTextDefinition(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", initWithStringAndTextDefinition, 2);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<std::string, veng::FontDefinition>(
            [self](const std::string& s, const veng::FontDefinition& d) {
                return self->initWithStringAndTextDefinition(s, d);
            });
    });
}

TTF_SETTER(ttfSetString, setString, std::string)

int ttfInitWithString(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", initWithString, 3);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<std::string, std::string, float>(
            [self](const std::string& s, const std::string& f, float size) {
                return self->initWithString(s, f, size);
            }) ||
            c.list<std::string, std::string, float, Size>(
                [self](const std::string& s, const std::string& f, float size, const Size& d) {
                    return self->initWithString(s, f, size, d);
                }) ||
            c.list<std::string, std::string, float, Size, TextHAlignment>(
                [self](const std::string& s, const std::string& f, float size, const Size& d,
                       TextHAlignment h) { return self->initWithString(s, f, size, d, h); }) ||
            c.list<std::string, std::string, float, Size, TextHAlignment, TextVAlignment>(
                [self](const std::string& s, const std::string& f, float size, const Size& d,
                       TextHAlignment h,
                       TextVAlignment v) { return self->initWithString(s, f, size, d, h, v); });
    });
}

int ttfSetFontFillColor(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", setFontFillColor, 1);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<veng::Color3B>([self](const veng::Color3B& color) { self->setFontFillColor(color); }) ||
            c.list<veng::Color3B, bool>(
                [self](const veng::Color3B& color, bool update) { self->setFontFillColor(color, update); });
    });
}

TTF_GETTER(ttfGetBlendFunc, getBlendFunc)

int ttfEnableStroke(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", enableStroke, 2);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<veng::Color3B, float>(
            [self](const veng::Color3B& color, float size) { self->enableStroke(color, size); }) ||
            c.list<veng::Color3B, float, bool>([self](const veng::Color3B& color, float size, bool update) {
                self->enableStroke(color, size, update);
            });
    });
}

TTF_GETTER(ttfGetDimensions, getDimensions)
TTF_SETTER(ttfSetVerticalAlignment, setVerticalAlignment, TextVAlignment)
TTF_SETTER(ttfSetFontSize, setFontSize, float)
TTF_GETTER(ttfGetVerticalAlignment, getVerticalAlignment)
TTF_GETTER(ttfGetTextDefinition, getTextDefinition)

int ttfSetBlendFunc(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", setBlendFunc, 1);
    return binding::method<LabelTTF, BlendSetterCall>(L, b, [](BlendSetterCall& c, LabelTTF* self) {
        c.list<veng::BlendFunc>([self](const veng::BlendFunc& f) { self->setBlendFunc(f); });
    });
}

TTF_GETTER(ttfGetFontName, getFontName)
TTF_SETTER(ttfSetHorizontalAlignment, setHorizontalAlignment, TextHAlignment)

int ttfDisableShadow(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", disableShadow, 0);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableShadow(); }) ||
            c.list<bool>([self](bool update) { self->disableShadow(update); });
    });
}

int ttfDisableStroke(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.LabelTTF", "lua_veng_LabelTTF_", disableStroke, 0);
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableStroke(); }) ||
            c.list<bool>([self](bool update) { self->disableStroke(update); });
    });
}

int ttfCreate(lua_State* L) {
    // Several engine functions: a list that does not read is the wrong count.
    static constexpr Binding b{"cc.LabelTTF:create", "lua_veng_LabelTTF_create", Form::StaticOverloaded,
                               false, 3};
    binding::Call c(L, b);
    // Left out, the alignments are centred horizontally and at the top.
    c.list<>([] { return LabelTTF::create(); }) ||
        c.list<std::string, std::string, float>([](const std::string& s, const std::string& f, float size) {
            return LabelTTF::create(s, f, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
        }) ||
        c.list<std::string, std::string, float, Size>(
            [](const std::string& s, const std::string& f, float size, const Size& d) {
                return LabelTTF::create(s, f, size, d, TextHAlignment::CENTER, TextVAlignment::TOP);
            }) ||
        c.list<std::string, std::string, float, Size, TextHAlignment>(
            [](const std::string& s, const std::string& f, float size, const Size& d, TextHAlignment h) {
                return LabelTTF::create(s, f, size, d, h, TextVAlignment::TOP);
            }) ||
        c.list<std::string, std::string, float, Size, TextHAlignment, TextVAlignment>(
            [](const std::string& s, const std::string& f, float size, const Size& d, TextHAlignment h,
               TextVAlignment v) { return LabelTTF::create(s, f, size, d, h, v); });
    return c.finish();
}

int ttfCreateWithFontDefinition(lua_State* L) {
    static constexpr Binding b =
        binding::hand_written("cc.LabelTTF:createWithFontDefinition",
                              "lua_veng_LabelTTF_createWithFontDefinition", 2, Form::Static);
    binding::QuietCall c(L, b);
    c.list<std::string, veng::FontDefinition>([](const std::string& s, const veng::FontDefinition& d) {
        return LabelTTF::createWithFontDefinition(s, d);
    });
    return c.finish();
}

#undef TTF_GETTER
#undef TTF_SETTER

// Declares the class inside "cc" with base "cc.Node", in both type-name maps.
template <class T>
void declareLabel(lua_State* L, const char* plainName, const luaL_Reg* methods) {
    tolua_usertype(L, binding::LuaClass<T>::name);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    binding::define_class<T>(L, plainName, binding::LuaClass<T>::name, "cc.Node", methods);
    tolua_endmodule(L);
}

}  // namespace

void lua_veng_deprecated_register_labels(lua_State* L) {
    static const luaL_Reg bmfontFunctions[] = {{"new", bmfontNew},
                                               {"setLineBreakWithoutSpace", bmfontSetLineBreakWithoutSpace},
                                               {"getBlendFunc", bmfontGetBlendFunc},
                                               {"isOpacityModifyRGB", bmfontIsOpacityModifyRGB},
                                               {"getLetter", bmfontGetLetter},
                                               {"getString", bmfontGetString},
                                               {"setBlendFunc", bmfontSetBlendFunc},
                                               {"setString", bmfontSetString},
                                               {"initWithString", bmfontInitWithString},
                                               {"setOpacityModifyRGB", bmfontSetOpacityModifyRGB},
                                               {"getFntFile", bmfontGetFntFile},
                                               {"setFntFile", bmfontSetFntFile},
                                               {"setAlignment", bmfontSetAlignment},
                                               {"setWidth", bmfontSetWidth},
                                               {"create", bmfontCreate},
                                               {nullptr, nullptr}};
    static const luaL_Reg ttfFunctions[] = {
        {"new", ttfNew},
        {"enableShadow", ttfEnableShadow},
        {"setDimensions", ttfSetDimensions},
        {"getFontSize", ttfGetFontSize},
        {"getString", ttfGetString},
        {"setFlippedY", ttfSetFlippedY},
        {"setFlippedX", ttfSetFlippedX},
        {"setTextDefinition", ttfSetTextDefinition},
        {"setFontName", ttfSetFontName},
        {"getHorizontalAlignment", ttfGetHorizontalAlignment},
        {"initWithStringAndTextDefinition", ttfInitWithStringAndTextDefinition},
        {"setString", ttfSetString},
        {"initWithString", ttfInitWithString},
        {"setFontFillColor", ttfSetFontFillColor},
        {"getBlendFunc", ttfGetBlendFunc},
        {"enableStroke", ttfEnableStroke},
        {"getDimensions", ttfGetDimensions},
        {"setVerticalAlignment", ttfSetVerticalAlignment},
        {"setFontSize", ttfSetFontSize},
        {"getVerticalAlignment", ttfGetVerticalAlignment},
        {"getTextDefinition", ttfGetTextDefinition},
        {"setBlendFunc", ttfSetBlendFunc},
        {"getFontName", ttfGetFontName},
        {"setHorizontalAlignment", ttfSetHorizontalAlignment},
        {"disableShadow", ttfDisableShadow},
        {"disableStroke", ttfDisableStroke},
        {"create", ttfCreate},
        {"createWithFontDefinition", ttfCreateWithFontDefinition},
        {nullptr, nullptr}};
    declareLabel<LabelBMFont>(L, "LabelBMFont", bmfontFunctions);
    declareLabel<LabelTTF>(L, "LabelTTF", ttfFunctions);
}
