"""A class's additions table: rows whose generated binding calls a shared
hand-written template, which the registration leaves to the hand-written
entry that installs them."""

import os
import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree
import bindgen
import emit_bindings

MODULE = "module cc\nregistration r\nnative-prefix lua_cc_\norder 1: cc.Sprite\n"

SPRITE = """
class cc.Sprite : cc.Node  [engine: hand-written]
| Lua method   | Form   | Argument lists, in trial order | Result | Count | Notes |
| setBlendFunc | method | (const BlendFunc&)             | void   | 1     |       |

additions bindings/manual/blend.h   # the templates' header
| Lua method   | Form         | Through                                            | Count | Notes |
|--------------|--------------|----------------------------------------------------|-------|-------|
| setBlendFunc | method       | blend::set_factors<lua_cc_Sprite_setBlendFunc>     | 1     | binding lua_cc_Sprite_setBlendFunc_factors |
| create       | hand-written | listeners::create                                  | 0     |       |
| register     | static       | listeners::register_handler<listeners::Keys, 3>    | 2     |       |
| new          | new          | labels::construct                                  | 0     |       |
| find         | method       | records::found<push_record>                        | 1     | message name find:find |
"""


class AdditionsTest(TreeTest):
    def sprite(self):
        self.write("cc/module.bind", MODULE)
        self.write("cc/sprite.bind", SPRITE)
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        (group,) = module.groups
        (cls,) = group.classes
        return module, group, cls

    def test_the_table_follows_the_class_and_names_its_header(self):
        module, group, cls = self.sprite()
        self.assertEqual([m.lua_name for m in cls.methods], ["setBlendFunc"])
        self.assertEqual([(a.lua_name, a.form, a.count, a.binding) for a in cls.additions], [
            ("setBlendFunc", "method", 1, "lua_cc_Sprite_setBlendFunc_factors"),
            ("create", "hand-written", 0, None),
            ("register", "static", 2, None),
            ("new", "new", 0, None),
            ("find", "method", 1, None)])
        self.assertEqual(group.source_includes, ["bindings/manual/blend.h"])
        self.assertEqual(group.includes, [])   # the group header does not include the templates

    def test_each_row_becomes_a_binding_calling_its_template_with_the_class_first(self):
        module, group, cls = self.sprite()
        cases = [
            (0, "int lua_cc_Sprite_setBlendFunc_factors(lua_State* L)",
             '{"cc.Sprite:setBlendFunc", "lua_cc_Sprite_setBlendFunc", binding::Form::Method, true, 1}',
             "return blend::set_factors<veng::Sprite, lua_cc_Sprite_setBlendFunc>(L, b);"),
            (1, "int lua_cc_Sprite_create(lua_State* L)",
             '{"cc.Sprite:create", "lua_cc_Sprite_create", binding::Form::HandWritten, true, 0}',
             "return listeners::create<veng::Sprite>(L, b);"),
            (2, "int lua_cc_Sprite_register(lua_State* L)",
             '{"cc.Sprite:register", "lua_cc_Sprite_register", binding::Form::Static, true, 2}',
             "return listeners::register_handler<veng::Sprite, listeners::Keys, 3>(L, b);"),
            # A constructor's names are a generated constructor's.
            (3, "int lua_cc_Sprite_constructor(lua_State* L)",
             '{"cc.Sprite:Sprite", "lua_cc_Sprite_constructor", binding::Form::New, true, 0}',
             "return labels::construct<veng::Sprite>(L, b);"),
            # Its messages name the method as the note says; the binding keeps the row's name.
            (4, "int lua_cc_Sprite_find(lua_State* L)",
             '{"cc.Sprite:find:find", "lua_cc_Sprite_find", binding::Form::Method, true, 1}',
             "return records::found<veng::Sprite, push_record>(L, b);"),
        ]
        for index, signature, description, call in cases:
            with self.subTest(row=cls.additions[index].lua_name):
                text = emit_bindings.emit_addition(module, cls, cls.additions[index])
                self.assertTrue(text.startswith(signature + "\n{"), text)
                self.assertIn("static constexpr binding::Binding b" + description + ";", text)
                self.assertIn(call, text)

    def test_a_row_may_give_an_older_classes_count_message(self):
        # The count message that names the method and the class, with or
        # without "has": the template takes the description as the row gives it.
        self.write("cc/module.bind", MODULE)
        self.write("cc/sprite.bind", """
            class cc.Sprite : cc.Node  [engine: hand-written]
            | Lua method | Form   | Argument lists, in trial order | Result | Count | Notes |
            | visit      | method | ()                             | void   | 0     |       |
            additions bindings/manual/views.h
            | Lua method  | Form                | Through                  | Count | Notes |
            | setDelegate | method of class     | views::keep_handler      | 0     |       |
            | addListener | method of class has | listeners::add_listener  | 1     |       |
            """)
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        (cls,) = module.groups[0].classes
        self.assertEqual(check_modules([module], {"cc.Node": None}), [])
        cases = [
            (0, '{"cc.Sprite:setDelegate", "lua_cc_Sprite_setDelegate", binding::Form::MethodOfClass, true, 0}'),
            (1, '{"cc.Sprite:addListener", "lua_cc_Sprite_addListener", binding::Form::MethodOfClassHas, true, 1}'),
        ]
        for index, description in cases:
            with self.subTest(row=cls.additions[index].lua_name):
                text = emit_bindings.emit_addition(module, cls, cls.additions[index])
                self.assertIn("static constexpr binding::Binding b" + description + ";", text)

    def test_the_header_declares_them_the_source_defines_them_the_registration_leaves_them_out(self):
        module, group, cls = self.sprite()
        header = emit_bindings.emit_group_header(module, group, [], "cc/sprite.bind")
        source = emit_bindings.emit_group_source(module, group, "gen/cc/sprite.h", "cc/sprite.bind")
        for name in ("lua_cc_Sprite_setBlendFunc_factors", "lua_cc_Sprite_create", "lua_cc_Sprite_register"):
            self.assertIn("int %s(lua_State* L);  // added by hand" % name, header)
            self.assertIn("int %s(lua_State* L)\n{" % name, source)
        self.assertNotIn("blend.h", header)
        self.assertTrue(source.splitlines()[2:4] == ['#include "gen/cc/sprite.h"',
                                                     '#include "bindings/manual/blend.h"'], source)
        registration = emit_bindings.emit_registration(module, cls)
        self.assertIn('{"setBlendFunc", lua_cc_Sprite_setBlendFunc},', registration)
        self.assertNotIn("factors", registration)
        self.assertNotIn("create", registration)

    def test_a_class_whose_rows_are_all_hand_written_has_them_written_by_its_additions(self):
        # A class whose methods all go through templates is described like any
        # other: its rows are hand-written, and its additions write them.
        self.write("cc/module.bind", "module cc\nregistration r\nnative-prefix lua_cc_\norder 2: cc.Sprite, cc.Label\n")
        self.write("cc/sprite.bind", SPRITE)
        self.write("cc/labels.bind", """
            class cc.Label : cc.Node  [engine: hand-written]
            | Lua method | Form   | Argument lists, in trial order | Result      | Count | Notes        |
            | getText    | method | ()                             | std::string | 0     | hand-written |
            | setText    | method | (const std::string&)           | void        | 1     | hand-written |
            additions bindings/manual/labels.h
            | Lua method | Form   | Through                               | Count | Notes |
            | getText    | method | labels::get<&veng::Label::getText>    | 0     |       |
            | setText    | method | labels::set<&veng::Label::setText>    | 1     |       |
            """)
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        self.assertEqual(check_modules([module], {"cc.Node": None}), [])
        labels = [g for g in module.groups if g.name == "labels"][0]
        (cls,) = labels.classes
        self.assertEqual([(cls.lua_name, cls.cpp_name, [a.lua_name for a in cls.additions])],
                         [("cc.Label", "veng::Label", ["getText", "setText"])])
        self.assertEqual(labels.source_includes, ["bindings/manual/labels.h"])
        header = emit_bindings.emit_group_header(module, labels, [], "cc/labels.bind")
        source = emit_bindings.emit_group_source(module, labels, "gen/cc/labels.h", "cc/labels.bind")
        self.assertIn("int lua_cc_Label_getText(lua_State* L);  // added by hand", header)
        self.assertIn("return labels::set<veng::Label, &veng::Label::setText>(L, b);", source)
        self.assertIn('{"cc.Label:setText", "lua_cc_Label_setText", binding::Form::Method, true, 1}', source)
        registration = emit_bindings.emit_registration(module, cls)
        self.assertIn('{"getText", lua_cc_Label_getText},', registration)
        self.assertIn('{"setText", lua_cc_Label_setText},', registration)

    def test_an_additions_table_belongs_to_a_class_described_above_it(self):
        self.write("cc/module.bind", MODULE)
        self.write("cc/labels.bind", """
            additions for cc.Label bindings/manual/labels.h
            | Lua method | Form   | Through                            | Count | Notes |
            | getText    | method | labels::get<&veng::Label::getText> | 0     |       |
            """)
        with self.assertRaisesRegex(DescriptionError, "labels.bind:1: an additions table follows its class's table"):
            load_tree(self.root)

    def test_the_checks(self):
        table = ("class cc.Sprite\n| setBlendFunc | method | (const BlendFunc&) | void | 1 |\n"
                 "additions h.h\n%s\n")
        cases = [
            ("| setBlendFunc | method | t::f | 2 | binding lua_x |", None),
            ("| setBlendFunc | method | t::f | 2 |",
             "classes.bind:4: cc.Sprite:setBlendFunc: the addition replaces the generated binding of its table's row"),
            ("| f | method | t::f | 0 |\n| f | method | t::g | 0 |", "classes.bind:5: cc.Sprite:f: the addition is listed twice"),
        ]
        for rows, message in cases:
            with self.subTest(rows=rows):
                self.write("cc/module.bind", MODULE)
                self.write("cc/classes.bind", table % rows)
                found = check_modules(load_tree(self.root), {"cc.Node": None})
                self.assertEqual(found, [] if message is None else [found[0]], found)
                if message:
                    self.assertIn(message, found[0])
        self.write("cc/module.bind", "module global\nregistration r\nmessage-style tolua\norder 1: cc.Sprite\n")
        self.write("cc/classes.bind", "class cc.Sprite\nadditions h.h\n| f | method | t::f | 0 |\n")
        found = check_modules(load_tree(self.root), {})
        self.assertTrue(any("a tolua-style class has no additions" in p for p in found), found)

    def test_a_tolua_style_class_takes_additions_that_write_its_hand_written_rows(self):
        self.write("cc/module.bind", "module global\nregistration r\nmessage-style tolua\norder 1: Box\n")
        table = ("class Box\n| count | method | () | int | 0 | hand-written |\n"
                 "| size | method | () | int | 0 |\nadditions runtime/T.h\n%s\n")
        cases = [
            ("| count | method | binding::tolua_method<&veng::Box::count> | 0 |", None),
            ("| size | method | binding::tolua_method<&veng::Box::size> | 0 | binding lua_x |",
             "classes.bind:5: Box:size: a tolua-style class has no additions but those writing its hand-written rows"),
            ("| other | method | binding::tolua_method<&veng::Box::other> | 0 |",
             "classes.bind:5: Box:other: a tolua-style class has no additions but those writing its hand-written rows"),
            ("| count | static | binding::tolua_function<&veng::Box::count> | 0 |",
             "classes.bind:5: Box:count: the addition writes its hand-written row, whose form and count are "
             "method 0, not static 0"),
        ]
        for rows, message in cases:
            with self.subTest(rows=rows):
                self.write("cc/classes.bind", table % rows)
                found = check_modules(load_tree(self.root), {})
                self.assertEqual(len(found), 0 if message is None else 1, found)
                if message:
                    self.assertIn(message, found[0])
        self.write("cc/classes.bind", table % cases[0][0])
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        (group,) = module.groups
        source = emit_bindings.emit_group_source(module, group, "gen/cc/classes.h", "cc/classes.bind")
        self.assertIn('#include "runtime/T.h"', source)
        self.assertIn('{"Box:count", "lua_veng_Box_count", binding::Form::Method, true, 0}', source)
        self.assertIn("return binding::tolua_method<veng::Box, &veng::Box::count>(L, b);", source)
        self.assertIn('{"count", lua_veng_Box_count},', source)


if __name__ == "__main__":
    unittest.main()
