"""Modules of classes outside the engine: their own C++ namespace and
binding names, classes registered elsewhere, the registration's set-up call,
and the tolua++ message style on the runtime's ToluaArgs."""

import contextlib
import io
import os
import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree
import bindgen

WIDGETS = """
module ccui
registration lua_Widgets_define_classes
native-prefix lua_Widgets_
class-namespace global
registered-elsewhere ccui.ScrollView
registered-elsewhere ccui.Item Item
include widgets/support.h
before-classes widgets::declare_scroll_view
order 1: ccui.View
"""

VIEW = """
include widgets/View.h
class ccui.View : ccui.ScrollView  [engine: hand-written]
| new    | new    | ()                                   | new   | 0 |              |
| insert | method | (Item*)                              | void  | 1 |              |
| paint  | method | (const Color4B&, uint8_t, const Color4B& = Color4B(255, 0, 0, 255)) | void | 2 | |
| click  | method | (LuaHandler)                         | void  | 1 | hand-written |
| create | static | (const Size&)                        | View* | 1 |              |
"""

TOOLS = """
module global
registration lua_CTally_define_classes
native-prefix lua_
class-namespace global
message-style tolua
order 1: CTally
"""

TALLY = """
class CTally  [engine: hand-written, lua owned]
| add      | method | (int, const char*)     | int         | 2 |              |
| name     | method | ()                     | const std::string& | 0 |     |
| reset    | method | (bool)                 | void        | 1 |              |
| watch    | method | (LuaHandler)           | int         | 1 |              |
| sum      | static | total(unsigned int, double) | double | 2 |              |
| instance | static | ()                     | CTally*     | 0 |              |
| special  | method | (int, int = 1)         | int         | 1 | hand-written |
"""


class ClientModulesTest(TreeTest):
    def generate(self):
        argv = ["--descriptions", os.path.join(self.root, "in"), "--out-root", os.path.join(self.root, "out"),
                "--prefix", "gen"]
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            self.assertEqual(bindgen.main(argv), 0, err.getvalue())
        out = os.path.join(self.root, "out", "gen")

        def read(*parts):
            with open(os.path.join(out, *parts), encoding="utf-8") as f:
                return f.read()
        return read

    def test_classes_outside_the_engine_keep_their_names_and_module(self):
        self.write("in/widgets/module.bind", WIDGETS)
        self.write("in/widgets/view.bind", VIEW)
        read = self.generate()
        source, header, module = read("widgets", "view.cpp"), read("widgets", "view.h"), read("widgets", "module.cpp")
        # Own and elsewhere-registered classes stay unqualified; engine types do not.
        self.assertIn("int lua_Widgets_View_insert(lua_State* L)", source)
        self.assertIn('binding::Binding b{"ccui.View:insert", "lua_Widgets_View_insert", binding::Form::Method', source)
        self.assertIn("binding::method<View>(L, b, [](binding::Call& c, View* self)", source)
        self.assertIn("c.list<Item*>", source)
        self.assertIn("c.list<const veng::Color4B&, uint8_t>([&](auto&& a0, auto&& a1) "
                      "{ return self->paint(a0, a1, veng::Color4B(255, 0, 0, 255)); })", source)
        self.assertIn("binding::Created<View>{new View()}", source)
        self.assertIn("View::create(a0)", source)
        self.assertNotIn("lua_Widgets_View_click(lua_State* L)\n{", source)
        self.assertIn('binding::define_class<View>(L, "View", "ccui.View", "ccui.ScrollView", methods)', source)
        self.assertIn("int lua_Widgets_View_click(lua_State* L);  // hand-written", header)
        self.assertIn('class Item;\nBINDING_LUA_CLASS(Item, "ccui.Item", true);', header)
        self.assertIn('class View;\nBINDING_LUA_CLASS(View, "ccui.View", true);', header)
        self.assertIn('#include "widgets/support.h"', module)
        self.assertIn('    tolua_beginmodule(L, "ccui");\n    widgets::declare_scroll_view(L);\n'
                      '    lua_Widgets_View_define_class(L);\n', module)
        self.assertIn("int lua_Widgets_define_classes(lua_State* L)", module)

    def test_tolua_style_bindings_call_the_tolua_frame(self):
        self.write("in/tally/module.bind", TOOLS)
        self.write("in/tally/tally.bind", TALLY)
        read = self.generate()
        source, header, module = read("tally", "tally.cpp"), read("tally", "tally.h"), read("tally", "module.cpp")
        self.assertIn('#include "runtime/ToluaStyle.h"', header)
        for expected in [
            'auto* self = binding::ToluaArgs::method<CTally>(L, "add").number().text().self<CTally>();\n'
            '    return binding::push_number(L, self->add(binding::tolua_number<int>(L, 2), binding::tolua_text(L, 3)));',
            'binding::ToluaArgs::method<CTally>(L, "name").self<CTally>();\n'
            '    return binding::push_bytes(L, self->name());',
            'binding::ToluaArgs::method<CTally>(L, "reset").boolean().self<CTally>();\n'
            '    self->reset(binding::tolua_bool(L, 2));\n    return 0;',
            '"watch").function().self<CTally>();\n'
            '    return binding::push_number(L, self->watch(binding::tolua_handler(L, 2)));',
            'binding::ToluaArgs::static_call(L, "CTally", "sum").number().number().check();\n'
            '    return binding::push_number(L, CTally::total(binding::tolua_number<unsigned int>(L, 2), binding::tolua_number<double>(L, 3)));',
            'return binding::push_tolua_object(L, CTally::instance());',
            'binding::declare_owned_tolua_class<CTally>(L, "", methods);',
        ]:
            self.assertIn(expected, source)
        # No message is formatted by the generated code itself.
        self.assertNotIn("ferror", source)
        self.assertIn("int lua_CTally_special(lua_State* L);  // hand-written", header)
        self.assertIn("int lua_CTally_define_classes(lua_State* L)\n{\n    lua_CTally_define_class(L);\n"
                      "    return 1;\n}", module)
        self.assertNotIn("tolua_module", module)

    def test_tolua_rows_the_frame_cannot_read_are_refused(self):
        self.write("in/tally/module.bind", TOOLS)
        self.write("in/tally/tally.bind", """
            class CTally
            | make  | new    | ()                | new  | 0 |
            | pair  | method | (const Vec2&)     | int  | 1 |
            | both  | method | (int); (int, int) | int  | 2 |
            | shape | method | ()                | Size | 0 |
            | loose | method | (const Vec2&)     | Size | 1 | hand-written |
            | named | method | (const std::string& [string only]) | int | 1 |
            """)
        found = "\n".join(check_modules(load_tree(os.path.join(self.root, "in")), {}))
        self.assertIn("CTally:make: a tolua-style row is a method or a static", found)
        self.assertIn("CTally:pair: no tolua-style test reads 'const Vec2&'", found)
        self.assertIn("CTally:both: a tolua-style row calls one engine function without defaults", found)
        self.assertIn("CTally:shape: no tolua-style pusher takes 'Size'", found)
        self.assertIn("CTally:named: a tolua-style test reads a number as text; [string only] is the frame's", found)
        self.assertNotIn("CTally:loose", found)

    def test_style_and_module_must_agree_and_be_known(self):
        self.write("in/tally/module.bind", TOOLS.replace("module global", "module cc"))
        self.write("in/tally/tally.bind", "class CTally\n| get | method | () | int | 0 |\n")
        found = check_modules(load_tree(os.path.join(self.root, "in")), {})
        self.assertEqual(len(found), 1, found)
        self.assertIn('write both "module global" and "message-style tolua"', found[0])
        self.write("in/tally/module.bind", TOOLS.replace("message-style tolua", "message-style plain"))
        with self.assertRaises(DescriptionError) as raised:
            load_tree(os.path.join(self.root, "in"))
        self.assertIn("module.bind:5: message-style is one of engine, tolua", str(raised.exception))

    def test_a_base_registered_elsewhere_counts_as_registered(self):
        self.write("in/widgets/module.bind", WIDGETS.replace("registered-elsewhere ccui.ScrollView\n", ""))
        self.write("in/widgets/view.bind", VIEW)
        found = check_modules(load_tree(os.path.join(self.root, "in")), {})
        self.assertEqual(len(found), 1, found)
        self.assertIn("the Lua base ccui.ScrollView of ccui.View is described nowhere", found[0])


if __name__ == "__main__":
    unittest.main()
