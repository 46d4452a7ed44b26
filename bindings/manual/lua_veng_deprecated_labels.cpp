// "cc.LabelBMFont" and "cc.LabelTTF", the former label classes. Their
// bindings count first and read afterwards, and a value that does not read
// makes the call do nothing at all (no error), with three exceptions: the
// two "setBlendFunc" raise their invalid-arguments error, and "create"
// raises its wrong-count error. Setters return nothing.
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include <tolua++.h>

#include "bindings/manual/lua_veng_deprecated.h"
#include "bindings/runtime/BindingFrame.h"
#include "engine/2d/LabelBMFont.h"
#include "engine/2d/LabelTTF.h"
#include "engine/2d/Sprite.h"
#include "script/conversions/ObjectConversions.h"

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

// What a call whose arguments do not all read does.
enum class OnUnreadable { Nothing, InvalidArguments, WrongCount };

// One call of a label binding: each list<P...> applies when the count is
// exactly its own, reads its values and, when all read, calls the engine.
// Errors are raised by finish(), after the values read are gone.
class LabelCall {
public:
    LabelCall(lua_State* L, const Binding& b, OnUnreadable onUnreadable = OnUnreadable::Nothing)
        : L(L), argc(lua_gettop(L) - 1), _b(b), _onUnreadable(onUnreadable) {}

    lua_State* const L;
    const int argc;

    template <class... P, class F>
    LabelCall& list(F&& engineCall) {
        if (_outcome == Outcome::NoList && argc == static_cast<int>(sizeof...(P)))
            run<P...>(engineCall, std::index_sequence_for<P...>{});
        return *this;
    }

    int finish() {
        switch (_outcome) {
            case Outcome::Called:
                return _results;
            case Outcome::Unreadable:
                if (_onUnreadable == OnUnreadable::InvalidArguments) binding::raise_invalid_arguments(L, _b);
                if (_onUnreadable == OnUnreadable::Nothing) return 0;
                break;
            case Outcome::NoList:
                break;
        }
        binding::raise_wrong_count(L, _b, argc);
    }

private:
    enum class Outcome : unsigned char { NoList, Called, Unreadable };

    template <class... P, class F, std::size_t... I>
    void run(F& engineCall, std::index_sequence<I...>) {
        std::tuple<binding::Arg<P>...> args;
        if (!(std::get<I>(args).read(L, static_cast<int>(I) + 2, _b.luaName) && ...)) {
            _outcome = Outcome::Unreadable;
            return;
        }
        _outcome = Outcome::Called;
        using Result = decltype(engineCall(std::get<I>(args).get()...));
        if constexpr (std::is_void<Result>::value) {
            engineCall(std::get<I>(args).get()...);
        } else {
            const int top = lua_gettop(L);
            pushValue(engineCall(std::get<I>(args).get()...));
            _results = lua_gettop(L) - top;
        }
    }

    template <class R>
    void pushValue(R&& value) {
        using Value = std::remove_cv_t<std::remove_reference_t<R>>;
        if constexpr (std::is_pointer<Value>::value) {
            push_object_to_lua(L, binding::LuaClass<std::remove_pointer_t<Value>>::name, value);
        } else {
            binding::push_result(L, value);
        }
    }

    const Binding& _b;
    OnUnreadable _onUnreadable;
    Outcome _outcome = Outcome::NoList;
    int _results = 0;
};

// A member: self is tested before anything is counted or read.
template <class T, class Body>
int member(lua_State* L, const Binding& b, Body&& body, OnUnreadable onUnreadable = OnUnreadable::Nothing) {
    T* self = binding::self_of<T>(L);
    if (!self) binding::raise_invalid_self(L, b);
    LabelCall call(L, b, onUnreadable);
    body(call, self);
    return call.finish();
}

// "new": the engine's constructor alone, the label autoreleased.
template <class T>
int construct(lua_State* L, const Binding& b) {
    LabelCall call(L, b);
    call.list<>([] {
        auto* label = new (std::nothrow) T();
        if (label) label->autorelease();
        return label;
    });
    return call.finish();
}

constexpr Binding binding_of(const char* luaName, const char* nativeName, int expected,
                             Form form = Form::Method) {
    return Binding{luaName, nativeName, form, true, expected};
}

// ---- cc.LabelBMFont ----

#define BMFONT_BINDING(method, expected) \
    static constexpr Binding b =         \
        binding_of("cc.LabelBMFont:" #method, "lua_veng_LabelBMFont_" #method, expected)

int bmfontNew(lua_State* L) {
    static constexpr Binding b =
        binding_of("cc.LabelBMFont:LabelBMFont", "lua_veng_LabelBMFont_constructor", 0, Form::New);
    return construct<LabelBMFont>(L, b);
}

int bmfontSetLineBreakWithoutSpace(lua_State* L) {
    BMFONT_BINDING(setLineBreakWithoutSpace, 1);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<bool>([self](bool value) { self->setLineBreakWithoutSpace(value); });
    });
}

int bmfontGetBlendFunc(lua_State* L) {
    BMFONT_BINDING(getBlendFunc, 0);
    return member<LabelBMFont>(
        L, b, [](LabelCall& c, LabelBMFont* self) { c.list<>([self] { return self->getBlendFunc(); }); });
}

int bmfontIsOpacityModifyRGB(lua_State* L) {
    BMFONT_BINDING(isOpacityModifyRGB, 0);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<>([self] { return self->isOpacityModifyRGB(); });
    });
}

int bmfontGetLetter(lua_State* L) {
    BMFONT_BINDING(getLetter, 1);
    return member<LabelBMFont>(L, b, [L](LabelCall& c, LabelBMFont* self) {
        c.list<int>([L, self](int index) {
            push_object_to_lua(L, "cc.Sprite", self->getLetter(index));
            return binding::NotPushed{};
        });
    });
}

int bmfontGetString(lua_State* L) {
    BMFONT_BINDING(getString, 0);
    return member<LabelBMFont>(
        L, b, [](LabelCall& c, LabelBMFont* self) { c.list<>([self] { return self->getString(); }); });
}

int bmfontSetBlendFunc(lua_State* L) {
    BMFONT_BINDING(setBlendFunc, 1);
    return member<LabelBMFont>(
        L, b,
        [](LabelCall& c, LabelBMFont* self) {
            c.list<veng::BlendFunc>([self](const veng::BlendFunc& f) { self->setBlendFunc(f); });
        },
        OnUnreadable::InvalidArguments);
}

int bmfontSetString(lua_State* L) {
    BMFONT_BINDING(setString, 1);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<std::string>([self](const std::string& text) { self->setString(text); });
    });
}

int bmfontInitWithString(lua_State* L) {
    BMFONT_BINDING(initWithString, 2);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<std::string, std::string>(
             [self](const std::string& s, const std::string& f) { return self->initWithString(s, f); })
            .list<std::string, std::string, float>([self](const std::string& s, const std::string& f,
                                                          float w) { return self->initWithString(s, f, w); })
            .list<std::string, std::string, float, TextHAlignment>(
                [self](const std::string& s, const std::string& f, float w, TextHAlignment a) {
                    return self->initWithString(s, f, w, a);
                })
            .list<std::string, std::string, float, TextHAlignment, Vec2>(
                [self](const std::string& s, const std::string& f, float w, TextHAlignment a, const Vec2& o) {
                    return self->initWithString(s, f, w, a, o);
                });
    });
}

int bmfontSetOpacityModifyRGB(lua_State* L) {
    BMFONT_BINDING(setOpacityModifyRGB, 1);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<bool>([self](bool value) { self->setOpacityModifyRGB(value); });
    });
}

int bmfontGetFntFile(lua_State* L) {
    BMFONT_BINDING(getFntFile, 0);
    return member<LabelBMFont>(
        L, b, [](LabelCall& c, LabelBMFont* self) { c.list<>([self] { return self->getFntFile(); }); });
}

int bmfontSetFntFile(lua_State* L) {
    BMFONT_BINDING(setFntFile, 1);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<std::string>([self](const std::string& file) {
             self->setFntFile(file);
         }).list<std::string, Vec2>([self](const std::string& file, const Vec2& offset) {
            self->setFntFile(file, offset);
        });
    });
}

int bmfontSetAlignment(lua_State* L) {
    BMFONT_BINDING(setAlignment, 1);
    return member<LabelBMFont>(L, b, [](LabelCall& c, LabelBMFont* self) {
        c.list<TextHAlignment>([self](TextHAlignment a) { self->setAlignment(a); });
    });
}

int bmfontSetWidth(lua_State* L) {
    BMFONT_BINDING(setWidth, 1);
    return member<LabelBMFont>(
        L, b, [](LabelCall& c, LabelBMFont* self) { c.list<float>([self](float w) { self->setWidth(w); }); });
}

int bmfontCreate(lua_State* L) {
    static constexpr Binding b =
        binding_of("cc.LabelBMFont:create", "lua_veng_LabelBMFont_create", 2, Form::StaticOverloaded);
    LabelCall c(L, b, OnUnreadable::WrongCount);
    c.list<>([] { return LabelBMFont::create(); })
        .list<std::string, std::string>(
            [](const std::string& s, const std::string& f) { return LabelBMFont::create(s, f); })
        .list<std::string, std::string, float>(
            [](const std::string& s, const std::string& f, float w) { return LabelBMFont::create(s, f, w); })
        .list<std::string, std::string, float, TextHAlignment>(
            [](const std::string& s, const std::string& f, float w, TextHAlignment a) {
                return LabelBMFont::create(s, f, w, a);
            })
        .list<std::string, std::string, float, TextHAlignment, Vec2>(
            [](const std::string& s, const std::string& f, float w, TextHAlignment a, const Vec2& o) {
                return LabelBMFont::create(s, f, w, a, o);
            });
    return c.finish();
}

#undef BMFONT_BINDING

// ---- cc.LabelTTF ----

#define TTF_BINDING(method, expected) \
    static constexpr Binding b = binding_of("cc.LabelTTF:" #method, "lua_veng_LabelTTF_" #method, expected)

// A member of one value or none: the engine method of the same name.
#define TTF_GETTER(function, method)                                                                  \
    int function(lua_State* L) {                                                                      \
        TTF_BINDING(method, 0);                                                                       \
        return member<LabelTTF>(                                                                      \
            L, b, [](LabelCall& c, LabelTTF* self) { c.list<>([self] { return self->method(); }); }); \
    }
#define TTF_SETTER(function, method, Value)                                     \
    int function(lua_State* L) {                                                \
        TTF_BINDING(method, 1);                                                 \
        return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {        \
            c.list<Value>([self](const Value& value) { self->method(value); }); \
        });                                                                     \
    }

int ttfNew(lua_State* L) {
    static constexpr Binding b =
        binding_of("cc.LabelTTF:LabelTTF", "lua_veng_LabelTTF_constructor", 0, Form::New);
    return construct<LabelTTF>(L, b);
}

int ttfEnableShadow(lua_State* L) {
    TTF_BINDING(enableShadow, 3);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<Size, float, float>([self](const Size& offset, float opacity, float blur) {
             self->enableShadow(offset, opacity, blur);
         })
            .list<Size, float, float, bool>(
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
    TTF_BINDING(initWithStringAndTextDefinition, 2);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<std::string, veng::FontDefinition>(
            [self](const std::string& s, const veng::FontDefinition& d) {
                return self->initWithStringAndTextDefinition(s, d);
            });
    });
}

TTF_SETTER(ttfSetString, setString, std::string)

int ttfInitWithString(lua_State* L) {
    TTF_BINDING(initWithString, 3);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<std::string, std::string, float>(
             [self](const std::string& s, const std::string& f, float size) {
                 return self->initWithString(s, f, size);
             })
            .list<std::string, std::string, float, Size>(
                [self](const std::string& s, const std::string& f, float size, const Size& d) {
                    return self->initWithString(s, f, size, d);
                })
            .list<std::string, std::string, float, Size, TextHAlignment>(
                [self](const std::string& s, const std::string& f, float size, const Size& d,
                       TextHAlignment h) { return self->initWithString(s, f, size, d, h); })
            .list<std::string, std::string, float, Size, TextHAlignment, TextVAlignment>(
                [self](const std::string& s, const std::string& f, float size, const Size& d,
                       TextHAlignment h,
                       TextVAlignment v) { return self->initWithString(s, f, size, d, h, v); });
    });
}

int ttfSetFontFillColor(lua_State* L) {
    TTF_BINDING(setFontFillColor, 1);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<veng::Color3B>([self](const veng::Color3B& color) {
             self->setFontFillColor(color);
         }).list<veng::Color3B, bool>([self](const veng::Color3B& color, bool update) {
            self->setFontFillColor(color, update);
        });
    });
}

TTF_GETTER(ttfGetBlendFunc, getBlendFunc)

int ttfEnableStroke(lua_State* L) {
    TTF_BINDING(enableStroke, 2);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<veng::Color3B, float>([self](const veng::Color3B& color, float size) {
             self->enableStroke(color, size);
         }).list<veng::Color3B, float, bool>([self](const veng::Color3B& color, float size, bool update) {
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
    TTF_BINDING(setBlendFunc, 1);
    return member<LabelTTF>(
        L, b,
        [](LabelCall& c, LabelTTF* self) {
            c.list<veng::BlendFunc>([self](const veng::BlendFunc& f) { self->setBlendFunc(f); });
        },
        OnUnreadable::InvalidArguments);
}

TTF_GETTER(ttfGetFontName, getFontName)
TTF_SETTER(ttfSetHorizontalAlignment, setHorizontalAlignment, TextHAlignment)

int ttfDisableShadow(lua_State* L) {
    TTF_BINDING(disableShadow, 0);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableShadow(); }).list<bool>([self](bool update) {
            self->disableShadow(update);
        });
    });
}

int ttfDisableStroke(lua_State* L) {
    TTF_BINDING(disableStroke, 0);
    return member<LabelTTF>(L, b, [](LabelCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableStroke(); }).list<bool>([self](bool update) {
            self->disableStroke(update);
        });
    });
}

int ttfCreate(lua_State* L) {
    static constexpr Binding b =
        binding_of("cc.LabelTTF:create", "lua_veng_LabelTTF_create", 3, Form::StaticOverloaded);
    LabelCall c(L, b, OnUnreadable::WrongCount);
    // Left out, the alignments are centred horizontally and at the top.
    c.list<>([] { return LabelTTF::create(); })
        .list<std::string, std::string, float>([](const std::string& s, const std::string& f, float size) {
            return LabelTTF::create(s, f, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
        })
        .list<std::string, std::string, float, Size>(
            [](const std::string& s, const std::string& f, float size, const Size& d) {
                return LabelTTF::create(s, f, size, d, TextHAlignment::CENTER, TextVAlignment::TOP);
            })
        .list<std::string, std::string, float, Size, TextHAlignment>(
            [](const std::string& s, const std::string& f, float size, const Size& d, TextHAlignment h) {
                return LabelTTF::create(s, f, size, d, h, TextVAlignment::TOP);
            })
        .list<std::string, std::string, float, Size, TextHAlignment, TextVAlignment>(
            [](const std::string& s, const std::string& f, float size, const Size& d, TextHAlignment h,
               TextVAlignment v) { return LabelTTF::create(s, f, size, d, h, v); });
    return c.finish();
}

int ttfCreateWithFontDefinition(lua_State* L) {
    static constexpr Binding b = binding_of("cc.LabelTTF:createWithFontDefinition",
                                            "lua_veng_LabelTTF_createWithFontDefinition", 2, Form::Static);
    LabelCall c(L, b);
    c.list<std::string, veng::FontDefinition>([](const std::string& s, const veng::FontDefinition& d) {
        return LabelTTF::createWithFontDefinition(s, d);
    });
    return c.finish();
}

#undef TTF_GETTER
#undef TTF_SETTER
#undef TTF_BINDING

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
