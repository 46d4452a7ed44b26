// The bindings of "cc.LabelBMFont" and "cc.LabelTTF" that are not
// constructors or plain getters and setters; the labels' description
// declares the classes. "create" raises its wrong-count error where the
// others do nothing.
#include "bindings/auto/deprecated/labels.h"

#include "bindings/manual/lua_veng_deprecated_labels.h"
#include "engine/2d/Sprite.h"
#include "runtime/conversions/ObjectConversions.h"

using binding::Binding;
using binding::Form;
using veng::LabelBMFont;
using veng::LabelTTF;
using veng::Size;
using veng::TextHAlignment;
using veng::TextVAlignment;
using veng::Vec2;

// ---- cc.LabelBMFont ----

int lua_veng_LabelBMFont_getLetter(lua_State* L) {
    // The lambda captures L because the letter is pushed by hand, under the class name
    // "cc.Sprite". The other bindings here that yield a value return it from their lambda and
    // leave the push to the list.
    static constexpr Binding b{"cc.LabelBMFont:getLetter", "lua_veng_LabelBMFont_getLetter", Form::Method,
                               true, 1};
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [L](binding::QuietCall& c, LabelBMFont* self) {
            c.list<int>([L, self](int index) {
                // The index goes to the engine as it was read: it is not shifted from Lua's
                // counting from 1, and its range is not tested here. What an index outside the
                // text gives is up to getLetter.
                push_object_to_lua(L, "cc.Sprite", self->getLetter(index));
                return binding::NotPushed{};
            });
        });
}

// Text and font file are required; width, alignment and image offset may follow, in that order. An
// argument in the middle cannot be skipped, so a script that wants an offset must also give the
// width and the alignment.
int lua_veng_LabelBMFont_initWithString(lua_State* L) {
    static constexpr Binding b{"cc.LabelBMFont:initWithString", "lua_veng_LabelBMFont_initWithString",
                               Form::Method, true, 2};
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            // Each list stands for one argument count, and || stops at the first that takes the
            // call. The lambda drops the chain's outcome, so arguments that fit no list raise
            // nothing from here.
            c.list<std::string, std::string>(
                [self](const std::string& s, const std::string& f) { return self->initWithString(s, f); }) ||
                c.list<std::string, std::string, float>(
                    [self](const std::string& s, const std::string& f, float w) {
                        // Reached with three arguments: ("Hi", "a.fnt", 200) is passed over by the
                        // two-value list and arrives here with w = 200. Alignment and offset are
                        // not passed, so the engine's own declaration settles them.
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

// Two engine calls behind one name: the file alone, or the file with an offset. Neither lambda
// returns anything, so a script cannot tell from the result whether the font was loaded.
int lua_veng_LabelBMFont_setFntFile(lua_State* L) {
    static constexpr Binding b{"cc.LabelBMFont:setFntFile", "lua_veng_LabelBMFont_setFntFile", Form::Method,
                               true, 1};
    return binding::method<LabelBMFont, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, LabelBMFont* self) {
            c.list<std::string>([self](const std::string& file) { self->setFntFile(file); }) ||
                c.list<std::string, Vec2>(
                    [self](const std::string& file, const Vec2& offset) { self->setFntFile(file, offset); });
        });
}

// Unlike initWithString this is a static, so there is no self to capture, and it also accepts an
// empty argument list.
int lua_veng_LabelBMFont_create(lua_State* L) {
    // Several engine functions: a list that does not read is the wrong count.
    static constexpr Binding b{"cc.LabelBMFont:create", "lua_veng_LabelBMFont_create", Form::StaticOverloaded,
                               false, 2};
    // The plain Call and the returned chain belong together: the outcome of the lists must reach
    // binding::call for it to raise the error when none of them fits. Dropping the return, as the
    // methods above do, would lose that.
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([] { return LabelBMFont::create(); }) ||
               c.list<std::string, std::string>(
                   [](const std::string& s, const std::string& f) { return LabelBMFont::create(s, f); }) ||
               c.list<std::string, std::string, float>(
                   [](const std::string& s, const std::string& f, float w) {
                       return LabelBMFont::create(s, f, w);
                   }) ||
               c.list<std::string, std::string, float, TextHAlignment>(
                   [](const std::string& s, const std::string& f, float w, TextHAlignment a) {
                       return LabelBMFont::create(s, f, w, a);
                   }) ||
               c.list<std::string, std::string, float, TextHAlignment, Vec2>(
                   [](const std::string& s, const std::string& f, float w, TextHAlignment a, const Vec2& o) {
                       // The full form, with all five values from the script; the shorter lists
                       // leave the missing tail to the engine.
                       return LabelBMFont::create(s, f, w, a, o);
                   });
    });
}

// ---- cc.LabelTTF ----

int lua_veng_LabelTTF_enableShadow(lua_State* L) {
    // The offset is read as a Size, not as the Vec2 that LabelBMFont takes for its offset. Opacity
    // and blur are both required, and in that order: two floats swapped by the script would still
    // read.
    static constexpr Binding b{"cc.LabelTTF:enableShadow", "lua_veng_LabelTTF_enableShadow", Form::Method,
                               true, 3};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<Size, float, float>([self](const Size& offset, float opacity, float blur) {
            self->enableShadow(offset, opacity, blur);
        }) ||
            c.list<Size, float, float, bool>(
                [self](const Size& offset, float opacity, float blur, bool update) {
                    // The fourth value is passed on as given. With three arguments the engine is
                    // called without it, so its own default decides whether the texture is
                    // updated.
                    self->enableShadow(offset, opacity, blur, update);
                });
    });
}

// Takes exactly one form, the text with a whole font definition, so there is no chain. The
// definition is converted from its Lua value before the engine is called.
int lua_veng_LabelTTF_initWithStringAndTextDefinition(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:initWithStringAndTextDefinition",
                               "lua_veng_LabelTTF_initWithStringAndTextDefinition", Form::Method, true, 2};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<std::string, veng::FontDefinition>(
            [self](const std::string& s, const veng::FontDefinition& d) {
                return self->initWithStringAndTextDefinition(s, d);
            });
    });
}

// Here the font size is required besides text and font name; dimensions, horizontal and vertical
// alignment may follow in that order.
int lua_veng_LabelTTF_initWithString(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:initWithString", "lua_veng_LabelTTF_initWithString", Form::Method,
                               true, 3};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<std::string, std::string, float>(
            [self](const std::string& s, const std::string& f, float size) {
                return self->initWithString(s, f, size);
            }) ||
            c.list<std::string, std::string, float, Size>(
                [self](const std::string& s, const std::string& f, float size, const Size& d) {
                    // What is left out is not filled in here, unlike in create below, which spells
                    // out its defaults. A change of the engine's defaults would therefore reach
                    // this method but not create.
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

// The colour is a Color3B, so it carries no alpha.
int lua_veng_LabelTTF_setFontFillColor(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:setFontFillColor", "lua_veng_LabelTTF_setFontFillColor",
                               Form::Method, true, 1};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<veng::Color3B>([self](const veng::Color3B& color) { self->setFontFillColor(color); }) ||
            c.list<veng::Color3B, bool>(
                [self](const veng::Color3B& color, bool update) { self->setFontFillColor(color, update); });
    });
}

// Colour and stroke size are both required; the optional boolean comes third.
int lua_veng_LabelTTF_enableStroke(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:enableStroke", "lua_veng_LabelTTF_enableStroke", Form::Method,
                               true, 2};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<veng::Color3B, float>(
            [self](const veng::Color3B& color, float size) { self->enableStroke(color, size); }) ||
            c.list<veng::Color3B, float, bool>([self](const veng::Color3B& color, float size, bool update) {
                self->enableStroke(color, size, update);
            });
    });
}

// With no argument the first list takes the call; disableShadow(false) fails its count and goes to
// the second, which hands false to the engine.
int lua_veng_LabelTTF_disableShadow(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:disableShadow", "lua_veng_LabelTTF_disableShadow", Form::Method,
                               true, 0};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableShadow(); }) ||
            c.list<bool>([self](bool update) { self->disableShadow(update); });
    });
}

// Chooses between its two forms by count, just as disableShadow does.
int lua_veng_LabelTTF_disableStroke(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:disableStroke", "lua_veng_LabelTTF_disableStroke", Form::Method,
                               true, 0};
    return binding::method<LabelTTF, binding::QuietCall>(L, b, [](binding::QuietCall& c, LabelTTF* self) {
        c.list<>([self] { self->disableStroke(); }) ||
            c.list<bool>([self](bool update) { self->disableStroke(update); });
    });
}

// The count picks the form: none, or three to six. One or two arguments fit no list, since text,
// font name and size come together.
int lua_veng_LabelTTF_create(lua_State* L) {
    // Several engine functions: a list that does not read is the wrong count.
    static constexpr Binding b{"cc.LabelTTF:create", "lua_veng_LabelTTF_create", Form::StaticOverloaded,
                               false, 3};
    return binding::call(L, b, [](binding::Call& c) {
        // Left out, the alignments are centred horizontally and at the top.
        return c.list<>([] { return LabelTTF::create(); }) ||
               c.list<std::string, std::string, float>(
                   [](const std::string& s, const std::string& f, float size) {
                       // create("Hi", "Arial", 24) becomes create("Hi", "Arial", 24, Size::ZERO,
                       // CENTER, TOP).
                       return LabelTTF::create(s, f, size, Size::ZERO, TextHAlignment::CENTER,
                                               TextVAlignment::TOP);
                   }) ||
               c.list<std::string, std::string, float, Size>(
                   [](const std::string& s, const std::string& f, float size, const Size& d) {
                       return LabelTTF::create(s, f, size, d, TextHAlignment::CENTER, TextVAlignment::TOP);
                   }) ||
               c.list<std::string, std::string, float, Size, TextHAlignment>(
                   [](const std::string& s, const std::string& f, float size, const Size& d,
                      TextHAlignment h) {
                       // The script's horizontal alignment replaces CENTER, and TOP is the one
                       // value still supplied here.
                       return LabelTTF::create(s, f, size, d, h, TextVAlignment::TOP);
                   }) ||
               c.list<std::string, std::string, float, Size, TextHAlignment, TextVAlignment>(
                   [](const std::string& s, const std::string& f, float size, const Size& d, TextHAlignment h,
                      TextVAlignment v) { return LabelTTF::create(s, f, size, d, h, v); });
    });
}

// A static like create, but with a single signature and a QuietCall: a definition that does not
// read gives no label and no error, so a script should test the result before using it.
int lua_veng_LabelTTF_createWithFontDefinition(lua_State* L) {
    static constexpr Binding b{"cc.LabelTTF:createWithFontDefinition",
                               "lua_veng_LabelTTF_createWithFontDefinition", Form::Static, true, 2};
    return binding::call<binding::QuietCall>(L, b, [](binding::QuietCall& c) {
        return c.list<std::string, veng::FontDefinition>(
            [](const std::string& s, const veng::FontDefinition& d) {
                return LabelTTF::createWithFontDefinition(s, d);
            });
    });
}
