"""A class that the registration declares with hand-written pieces: a
constructor written by hand, rows written by the class's additions and C
variables read and assigned through named functions."""

import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree
import emit_bindings

MODULE = "module cc\nregistration r\nnative-prefix lua_cc_\norder 1: cc.Box\n"

BOX = """
class cc.Box  [engine: hand-written, not ref]
| Lua method | Form   | Argument lists, in trial order | Result | Count | Notes        |
| new        | new    | (const Vec3&); ()              | new    | 0     | hand-written |
| reset      | method | ()                             | void   | 0     | hand-written |
| corners    | method | (Vec3* [no reader])            | table  | 1     | hand-written |
| isEmpty    | method | ()                             | bool   | 0     |              |

variables bindings/manual/box_templates.h
| Lua name | Getter                            | Setter                            |
|----------|-----------------------------------|-----------------------------------|
| _min     | box::getter<&veng::Box::_min>     | box::setter<&veng::Box::_min>     |
| status   | lua_cc_Box_status                 |                                   |
| size     | box_fields::getSize               | box_fields::setSize               |

additions bindings/manual/box_templates.h
| Lua method | Form   | Through                                    | Count | Notes |
| reset      | method | binding::engine_method<&veng::Box::reset>  | 0     |       |
"""


class DeclaredClassTest(TreeTest):
    def box(self, text=BOX):
        module = self.load_module({"cc/module.bind": MODULE, "cc/box.bind": text})
        (group,) = module.groups
        (cls,) = group.classes
        return module, group, cls

    def test_the_variables_table_follows_the_class_table_and_names_its_header(self):
        module, group, cls = self.box()
        self.assertEqual([(v.lua_name, v.getter, v.setter) for v in cls.variables], [
            ("_min", "box::getter<&veng::Box::_min>", "box::setter<&veng::Box::_min>"),
            ("status", "lua_cc_Box_status", None),
            ("size", "box_fields::getSize", "box_fields::setSize")])
        self.assertEqual(group.source_includes, ["bindings/manual/box_templates.h"])
        self.assertEqual(check_modules([module], {}), [])

    def test_the_registration_lists_every_row_in_its_place_and_declares_the_variables(self):
        module, group, cls = self.box()
        registration = emit_bindings.emit_registration(module, cls)
        self.assertIn('        {"new", lua_cc_Box_constructor},\n'
                      '        {"reset", lua_cc_Box_reset},\n'
                      '        {"corners", lua_cc_Box_corners},\n'
                      '        {"isEmpty", lua_cc_Box_isEmpty},\n'
                      '        {nullptr, nullptr}};\n'
                      '    static const binding::Variable variables[] = {\n'
                      '        {"_min", box::getter<&veng::Box::_min>, box::setter<&veng::Box::_min>},\n'
                      '        {"status", lua_cc_Box_status, nullptr},\n'
                      '        {"size", box_fields::getSize, box_fields::setSize},\n'
                      '        {nullptr, nullptr, nullptr}};\n'
                      '    return binding::define_class<veng::Box>(L, "Box", "cc.Box", "", methods, variables);',
                      registration)
        header = emit_bindings.emit_group_header(module, group, [], "cc/box.bind")
        source = emit_bindings.emit_group_source(module, group, "gen/cc/box.h", "cc/box.bind")
        # The hand-written functions are declared once each, in their
        # namespace; the addition writes the row's binding; the source
        # includes the templates.
        for line, count in [("int lua_cc_Box_constructor(lua_State* L);  // hand-written", 1),
                            ("int lua_cc_Box_corners(lua_State* L);  // hand-written", 1),
                            ("int lua_cc_Box_reset(lua_State* L);  // added by hand", 1),
                            ("int lua_cc_Box_reset(lua_State* L);  // hand-written", 0),
                            ("int lua_cc_Box_status(lua_State* L);  // variable status", 1),
                            ("namespace box_fields { int setSize(lua_State* L); }  // variable size", 1)]:
            with self.subTest(line=line):
                self.assertEqual(header.count(line), count, header)
        self.assertNotIn("box::getter", header)
        self.assertIn('#include "bindings/manual/box_templates.h"', source)
        self.assertIn("int lua_cc_Box_reset(lua_State* L)\n{", source)
        self.assertIn("int lua_cc_Box_isEmpty(lua_State* L)\n{", source)
        for name in ("constructor", "corners"):
            self.assertNotIn("int lua_cc_Box_%s(lua_State* L)\n{" % name, source)

    def test_the_options_pass_the_variables_on(self):
        cases = [
            ("recorded nowhere", 'binding::declare_class_of<veng::Box>(L, "Box", "cc.Box", "", methods, variables);'),
            ("ownership collector", 'binding::declare_class(L, "Box", "cc.Box", "", '
                                    'binding::tolua_collector<veng::Box>, methods, variables);'),
            ("plain name unrecorded", 'return binding::define_rtti_class<veng::Box>(L, "Box", "cc.Box", "", '
                                      'methods, variables);'),
        ]
        for option, line in cases:
            with self.subTest(option=option):
                self.tearDown()
                self.setUp()
                module, group, cls = self.box(BOX.replace("not ref]", "not ref, %s]" % option))
                self.assertIn(line, emit_bindings.emit_registration(module, cls))

    def test_what_the_reader_refuses(self):
        table = "class cc.Box\n| isEmpty | method | () | bool | 0 |\n%s\n"
        cases = [
            ("variables\n| _min | f |", "box.bind:4: a variables row has 3 cells, found 2"),
            ("variables\n| _min |  | g |", "box.bind:4: the variable _min has no getter"),
            ("variables\n| a.b | f | g |", "box.bind:4: variable name 'a.b' is no Lua name"),
            ("variables\n| _min | f(L) | g |", r"box.bind:4: 'f\(L\)' names no C function"),
            ("variables a.h b.h\n| _min | f | g |", "box.bind:3: variables names at most the header"),
            ("fields\n| m | method | f |\nvariables\n| _min | f | g |",
             "box.bind:5: a variables table follows its class's table"),
            ("additions h.h\n| m | method | t::f | 0 |\nvariables\n| _min | f | g |",
             "box.bind:5: a variables table follows its class's table"),
        ]
        for rows, message in cases:
            with self.subTest(rows=rows):
                self.write("cc/module.bind", MODULE)
                self.write("cc/box.bind", table % rows)
                with self.assertRaisesRegex(DescriptionError, message):
                    load_tree(self.root)

    def test_the_checks(self):
        tolua_module = "module global\nregistration r\nmessage-style tolua\norder 1: cc.Box\n"
        tolua_box = "class cc.Box\n| count | method | () | int | 0 |\nvariables\n| v | f | g |\n"
        cases = [
            # A row written by its addition keeps the generated name, form and count.
            (MODULE, BOX.replace("| reset      | method | ()                             | void   | 0     | hand-written |",
                                 "| reset      | method | ()                             | void   | 0     | hand-written, "
                                 "binding x |"),
             "box.bind:17: cc.Box:reset: the addition writes its hand-written row, under the generated name"),
            (MODULE, BOX.replace("Box::reset>  | 0 ", "Box::reset>  | 1 "),
             "box.bind:17: cc.Box:reset: the addition writes its hand-written row, whose form and count are "
             "method 0, not method 1"),
            (MODULE, BOX.replace("| status   |", "| _min     |"),
             "box.bind:12: cc.Box._min: the variable is listed twice"),
            (tolua_module, tolua_box, "box.bind:4: cc.Box.v: a tolua-style class has no variables"),
        ]
        for module_text, text, message in cases:
            with self.subTest(message=message):
                self.tearDown()
                self.setUp()
                module = self.load_module({"cc/module.bind": module_text, "cc/box.bind": text})
                found = check_modules([module], {})
                self.assertEqual(len(found), 1, found)
                self.assertIn(message, found[0])

if __name__ == "__main__":
    unittest.main()
