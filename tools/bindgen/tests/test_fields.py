"""A class's fields table: the hand-written functions that the module's
additions entry sets into the class table, row by row in the module's
additions order, and what the generator writes of them."""

import contextlib
import io
import os
import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree
import bindgen
import emit_bindings

MODULE = """
module cc
registration r
native-prefix lua_cc_
order 2: cc.Node, cc.Sprite
additions-entry lua_cc_add_manual
additions-rows manual::rows
additions-order 3:
    cc.Node,
    cc.Sprite, cc.Node
"""

NODE = """
class cc.Node  [engine: hand-written]
| Lua method | Form   | Argument lists, in trial order | Result | Count | Notes        |
| getTag     | method | ()                             | int    | 0     |              |
| onEnter    | method | ()                             | void   | 0     | hand-written |

fields
| Lua name      | Kind      | Function                            | Notes      |
|---------------|-----------|-------------------------------------|------------|
| registerEvent | method    | lua_cc_Node_registerEvent           | a function |
| onEnter       | method    | lua_cc_Node_onEnter                 |            |
| rect          | variable  | lua_cc_Node_getRect, lua_cc_Node_setRect |       |
| name          | variable  | lua_cc_Node_getName                 |            |
| .collector    | collector | lua_cc_Node_collect                 |            |
"""

SPRITE = """
class cc.Sprite : cc.Node  [engine: hand-written]
| Lua method   | Form   | Argument lists, in trial order | Result | Count | Notes |
| setBlendFunc | method | (const BlendFunc&)             | void   | 1     |       |

additions bindings/manual/blend.h
| Lua method   | Form   | Through                                        | Count | Notes |
| setBlendFunc | method | blend::set_factors<lua_cc_Sprite_setBlendFunc> | 1     | binding lua_cc_Sprite_setBlendFunc_factors |

fields
| setBlendFunc | method | lua_cc_Sprite_setBlendFunc_factors |
| create       | method | lua_cc_Sprite_create               |
| create       | method | lua_cc_Sprite_create_plain         |
"""


class FieldsTest(TreeTest):
    def module(self, module=MODULE, node=NODE, sprite=SPRITE):
        self.write("cc/module.bind", module)
        self.write("cc/node.bind", node)
        self.write("cc/sprite.bind", sprite)
        (loaded,) = load_tree(self.root)
        bindgen.assign_cpp_names([loaded])
        return loaded

    def module_with(self, which, text):
        """The module with one of its three files replaced by `text`."""
        texts = {"module": MODULE, "node": NODE, "sprite": SPRITE}
        texts[which] = text
        return self.module(texts["module"], texts["node"], texts["sprite"])

    def classes(self, module):
        return {cls.lua_name: cls for group in module.groups for cls in group.classes}

    def test_the_table_follows_the_class_tables_and_the_module_names_entry_rows_and_order(self):
        module = self.module()
        node, sprite = self.classes(module)["cc.Node"], self.classes(module)["cc.Sprite"]
        self.assertEqual([m.lua_name for m in node.methods], ["getTag", "onEnter"])
        self.assertEqual([(f.lua_name, f.kind, f.functions, f.notes) for f in node.fields], [
            ("registerEvent", "method", ["lua_cc_Node_registerEvent"], "a function"),
            ("onEnter", "method", ["lua_cc_Node_onEnter"], ""),
            ("rect", "variable", ["lua_cc_Node_getRect", "lua_cc_Node_setRect"], ""),
            ("name", "variable", ["lua_cc_Node_getName"], ""),
            (".collector", "collector", ["lua_cc_Node_collect"], "")])
        # After an additions table too; a Lua name may come twice.
        self.assertEqual([a.lua_name for a in sprite.additions], ["setBlendFunc"])
        self.assertEqual([f.lua_name for f in sprite.fields], ["setBlendFunc", "create", "create"])
        self.assertEqual((module.additions_entry, module.additions_rows, module.additions_count),
                         ("lua_cc_add_manual", "manual::rows", 3))
        self.assertEqual(module.additions_order, ["cc.Node", "cc.Sprite", "cc.Node"])
        self.assertEqual(module.order, ["cc.Node", "cc.Sprite"])
        self.assertEqual(check_modules([module], {}), [])

    def test_what_the_reader_refuses(self):
        cases = [
            ("node", NODE.replace("| method    | lua_cc_Node_onEnter", "| static    | lua_cc_Node_onEnter"),
             "node.bind:10: kind 'static' is none of method, variable, collector"),
            ("node", NODE.replace("lua_cc_Node_registerEvent ", "lua_cc_Node_registerEvent, lua_cc_x"),
             "node.bind:9: a method names 1 function"),
            ("node", NODE.replace("lua_cc_Node_getName ", "a, b, c"),
             "node.bind:12: a variable names 1 or 2 functions"),
            ("node", NODE.replace("lua_cc_Node_getName ", "get-name"), "node.bind:12: functions 'get-name' are not"),
            ("node", NODE.replace("| .collector", "| collect   "), "node.bind:13: the collector, and only it,"),
            ("node", NODE.replace("| onEnter       | method", "| .collector    | method"),
             "node.bind:10: the collector, and only it,"),
            ("node", NODE.replace("| name          | variable  | lua_cc_Node_getName                 |            |",
                                  "| name | variable |"), "node.bind:12: a fields row has 3 or 4 cells, found 2"),
            ("node", "fields\n" + NODE, "node.bind:1: a fields table follows its class's tables"),
            ("node", NODE + "fields\n", "node.bind:14: a fields table follows its class's tables"),
            ("sprite", SPRITE.replace("\nadditions", "\nfields\n| f | method | g |\nadditions"),
             "sprite.bind:7: an additions table follows its class's table"),
            ("module", MODULE.replace("additions-entry lua_cc_add_manual\n", ""),
             "module.bind:6: additions-entry and additions-order come together"),
            ("module", MODULE.replace("additions-order 3:\n    cc.Node,\n    cc.Sprite, cc.Node\n", ""),
             "module.bind:1: additions-entry and additions-order come together"),
            ("module", MODULE.replace("additions-entry lua_cc_add_manual", "additions-entry cc::entry"),
             "module.bind:5: additions-entry names a function"),
            ("module", MODULE.replace("additions-order 3:", "additions-order three:"),
             "module.bind:7: additions-order reads"),
        ]
        for which, text, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(DescriptionError) as raised:
                    self.module_with(which, text)
                self.assertIn(message, str(raised.exception))

    def test_the_checks(self):
        cases = [
            # A function set by two rows.
            ("sprite", SPRITE.replace("lua_cc_Sprite_create_plain", "lua_cc_Node_getRect"),
             ["sprite.bind:12: lua_cc_Node_getRect is named twice (first as cc.Node.rect)"]),
            # A row for a class the module does not have, or has without fields.
            ("module", MODULE.replace("cc.Sprite, cc.Node\n", "cc.Sprite, cc.Node, cc.Label\n"),
             ["module.bind:7: the additions order names 4 rows but says 3",
              "module.bind:7: the additions order names cc.Label, which has no fields table in this module"]),
            ("sprite", SPRITE[:SPRITE.index("fields")],
             ["module.bind:7: the additions order names cc.Sprite, which has no fields table in this module"]),
            # Fields that no row sets.
            ("module", MODULE.replace("additions-order 3:\n    cc.Node,\n    cc.Sprite, cc.Node",
                                      "additions-order 1: cc.Node"),
             ["sprite.bind:9: the fields of cc.Sprite are set by no row: add the class to additions-order"]),
        ]
        for which, text, messages in cases:
            with self.subTest(messages=messages):
                found = check_modules([self.module_with(which, text)], {})
                self.assertEqual(len(found), len(messages), found)
                for problem, message in zip(found, messages):
                    self.assertIn(message, problem)
        self.write("cc/additions.bind", "class cc.Label\n| f | method | () | void | 0 |\n")
        found = check_modules([self.module()], {})
        self.assertTrue(any("a group may not be called additions" in p for p in found), found)

    def test_the_header_declares_the_class_functions_and_the_fields_no_group_declares(self):
        module = self.module()
        header = emit_bindings.emit_additions_header(module, "cc/module.bind")
        lines = header.splitlines()
        declared = ["int lua_cc_add_manual", "void lua_cc_Node_add_methods", "void lua_cc_Sprite_add_methods",
                    "int lua_cc_Node_registerEvent", "int lua_cc_Node_setRect", "int lua_cc_Node_collect",
                    "int lua_cc_Sprite_create_plain"]
        for name in declared:
            self.assertEqual(lines.count(name + "(lua_State* L);"), 1, name)
        # A hand-written row of the class table and a generated addition are
        # declared by their group headers.
        self.assertNotIn("lua_cc_Node_onEnter", header)
        self.assertNotIn("lua_cc_Sprite_setBlendFunc_factors", header)
        self.assertIn("#pragma once", lines)

    def test_the_registration_source_holds_the_tables_the_functions_the_rows_and_the_entry(self):
        module = self.module()
        source = emit_bindings.emit_module_source(module, self.classes(module), ["gen/cc/node.h", "gen/cc/sprite.h"],
                                                  "cc/module.bind", "gen/cc/additions.h")
        expected = [
            '#include "gen/cc/additions.h"',
            '#include "%s"' % emit_bindings.FIELDS_INCLUDE,
            "namespace lua_cc_add_manual_fields {",
            "const manual::Field kNodeFields[] = {",
            '    {manual::Field::Kind::Method, "registerEvent", lua_cc_Node_registerEvent, nullptr},',
            '    {manual::Field::Kind::Variable, "rect", lua_cc_Node_getRect, lua_cc_Node_setRect},',
            '    {manual::Field::Kind::Variable, "name", lua_cc_Node_getName, nullptr},',
            '    {manual::Field::Kind::Collector, ".collector", lua_cc_Node_collect, nullptr},',
            '    {manual::Field::Kind::Method, "create", lua_cc_Sprite_create_plain, nullptr},',
            "const manual::Row kRows[] = {",
            '    {"cc.Node", lua_cc_Node_add_methods, kNodeFields},\n'
            '    {"cc.Sprite", lua_cc_Sprite_add_methods, kSpriteFields},\n'
            '    {"cc.Node", lua_cc_Node_add_methods, kNodeFields},\n};',
            'void lua_cc_Sprite_add_methods(lua_State* L) { manual::add_fields(L, "cc.Sprite", '
            "lua_cc_add_manual_fields::kSpriteFields); }",
            "namespace manual {\n\nconst manual::Row* rows(std::size_t* count) {",
            "int lua_cc_add_manual(lua_State* L) {\n    if (!L) return 0;\n"
            "    for (const manual::Row& r : lua_cc_add_manual_fields::kRows) r.add(L);\n    return 0;\n}",
        ]
        for text in expected:
            self.assertIn(text, source)
        # The tables end with an empty field, in the order their rows list them.
        node_table = source[source.index("kNodeFields[] = {"):source.index("const manual::Field kSpriteFields")]
        self.assertTrue(node_table.rstrip().endswith("    {},\n};"), node_table)
        self.assertLess(node_table.index('"registerEvent"'), node_table.index('"onEnter"'))
        # Without additions-rows no listing function is written.
        module.additions_rows = None
        source = emit_bindings.emit_module_source(module, self.classes(module), [], "cc/module.bind",
                                                  "gen/cc/additions.h")
        self.assertNotIn("rows(std::size_t* count)", source)
        self.assertIn("int lua_cc_add_manual(lua_State* L) {", source)

    def test_a_module_without_fields_writes_no_additions(self):
        plain = MODULE[:MODULE.index("additions-entry")]
        module = self.module(plain, NODE[:NODE.index("fields")], SPRITE[:SPRITE.index("fields")])
        source = emit_bindings.emit_module_source(module, self.classes(module), [], "cc/module.bind",
                                                  "gen/cc/additions.h")
        self.assertNotIn("additions.h", source)
        self.assertNotIn("manual::", source)
        self.assertEqual(bindgen.module_outputs([module], "gen"), ["gen/cc/module.cpp", "gen/lua_class_names.h"])

    def test_the_build_lists_and_writes_the_header(self):
        self.module()
        module = load_tree(self.root)[0]
        self.assertEqual(bindgen.module_outputs([module], "gen"),
                         ["gen/cc/module.cpp", "gen/cc/additions.h", "gen/lua_class_names.h"])
        out_root = os.path.join(self.root, "..", os.path.basename(self.root) + "-out")
        self.addCleanup(lambda: __import__("shutil").rmtree(out_root, ignore_errors=True))
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            status = bindgen.main(["--descriptions", self.root, "--out-root", out_root, "--prefix", "gen"])
        self.assertEqual(status, 0, errors.getvalue())
        with open(os.path.join(out_root, "gen", "cc", "additions.h"), encoding="utf-8") as f:
            self.assertIn("void lua_cc_Node_add_methods(lua_State* L);", f.read())
        with open(os.path.join(out_root, "gen", "cc", "module.cpp"), encoding="utf-8") as f:
            self.assertIn('#include "gen/cc/additions.h"', f.read())


if __name__ == "__main__":
    unittest.main()
