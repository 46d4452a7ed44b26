"""Reading descriptions: class lines, table rows, argument lists, module files."""

import os
import unittest

from support import TreeTest
from description import DescriptionError, load_tree, parse_group, parse_module


class GroupParsingTest(TreeTest):
    def test_rows_become_methods_grouped_by_engine_function(self):
        path = self.write("m/g.bind", """
            # the comment and the blank line are skipped
            include engine/2d/Node.h

            class cc.Node : cc.Ref  [engine: hand-written]
            | Lua method | Form    | Argument lists, in trial order | Result | Count | Notes |
            |------------|---------|--------------------------------|--------|-------|-------|
            | new        | new     | ()                             | new    | 0     |       |
            | removeAll  | method  | removeAllChildrenWithCleanup(bool); removeAllChildren() | void | 0 | |
            | setPos     | method  | (const Vec2&, float = 0.5f)    | void   | 1     | hand-written |  # trailing comment
            | create     | static* | (int); make(const std::map<int, int>&, int) | Node* | 2 |
            """)
        group = parse_group(path, os.path.dirname(path))
        self.assertEqual(group.name, "g")
        self.assertEqual(group.includes, ["engine/2d/Node.h"])
        (cls,) = group.classes
        self.assertEqual((cls.lua_name, cls.base, cls.plain_name), ("cc.Node", "cc.Ref", "Node"))
        self.assertTrue(cls.hand_written_engine)
        self.assertEqual([m.lua_name for m in cls.methods], ["new", "removeAll", "setPos", "create"])

        remove = cls.methods[1]
        self.assertEqual([fn.name for fn in remove.functions], ["removeAllChildrenWithCleanup", "removeAllChildren"])
        self.assertEqual([(fn.name, n) for fn, n in remove.lists()],
                         [("removeAllChildrenWithCleanup", 1), ("removeAllChildren", 0)])
        self.assertEqual(remove.expected_count(), 0)

        set_pos = cls.methods[2]
        self.assertTrue(set_pos.hand_written)
        (fn,) = set_pos.functions
        self.assertEqual(fn.name, "setPos")          # the Lua name when none is written
        self.assertEqual([(p.ctype, p.default) for p in fn.params], [("const Vec2&", None), ("float", "0.5f")])
        self.assertEqual(list(fn.counts()), [1, 2])
        self.assertEqual(set_pos.line, 9)

        create = cls.methods[3]
        self.assertEqual(create.form, "static*")
        self.assertEqual(create.notes, "")           # five cells: no notes
        # The comma inside <...> does not split the parameter list.
        self.assertEqual([p.ctype for p in create.functions[1].params], ["const std::map<int, int>&", "int"])

    def test_a_binding_may_be_named_after_its_engine_function(self):
        path = self.write("m/g.bind", """
            class cc.P
            | setI32 | method | setWith1i(int, int) | void | 2 | binding named after the engine function |
            | get    | method | ()                  | int  | 0 |                                         |
            """)
        named, plain = parse_group(path, "m").classes[0].methods
        self.assertTrue(named.named_after_engine)
        self.assertFalse(plain.named_after_engine)
        import emit_bindings
        module = type("M", (), {"native_prefix": "lua_x_"})()
        cls = parse_group(path, "m").classes[0]
        self.assertEqual(emit_bindings.native_name(module, cls, named), "lua_x_P_setWith1i")
        self.assertEqual(emit_bindings.native_name(module, cls, plain), "lua_x_P_get")

    def test_a_value_result_may_answer_nil_when_untyped(self):
        path = self.write("m/g.bind", """
            class cc.P
            | getProperty | method | (const std::string&) | Value [nil when untyped] | 1 |
            | getValue    | method | ()                   | Value                    | 0 |
            """)
        marked, plain = parse_group(path, "m").classes[0].methods
        self.assertEqual((marked.result, marked.nil_when_untyped), ("Value", True))
        self.assertEqual((plain.result, plain.nil_when_untyped), ("Value", False))
        import emit_bindings
        self.assertIn("binding::nil_when_untyped(self->getProperty(a0))",
                      emit_bindings.emit_list(None, marked, marked.functions[0], 1, "veng"))
        self.assertNotIn("nil_when_untyped", emit_bindings.emit_list(None, plain, plain.functions[0], 0, "veng"))

    def test_a_text_parameter_may_refuse_numbers(self):
        path = self.write("m/g.bind", """
            class cc.P
            | find | static* | (const std::string& [string only]); (int) | P* | 1 |
            """)
        (find,) = parse_group(path, "m").classes[0].methods
        named, by_id = find.functions
        self.assertEqual([(p.ctype, p.string_only) for p in named.params], [("const std::string&", True)])
        self.assertEqual([(p.ctype, p.string_only) for p in by_id.params], [("int", False)])
        import emit_bindings
        cls = type("C", (), {"cpp_name": "veng::P"})()
        self.assertEqual(emit_bindings.emit_list(cls, find, named, 1, "veng"),
                         "c.list<binding::StringOnly>([&](auto&& a0) { return veng::P::find(a0); })")
        self.assertIn("c.list<int>", emit_bindings.emit_list(cls, find, by_id, 1, "veng"))

    def test_class_options(self):
        path = self.write("m/g.bind", """
            class cc.A
            class cc.B : cc.A [not ref, engine class: other::Bee]
            class cc.C [engine: stand-in]
            """)
        a, b, c = parse_group(path, "m").classes
        self.assertEqual((a.base, a.is_ref, a.cpp_name, a.hand_written_engine), ("", True, None, False))
        self.assertEqual((b.base, b.is_ref, b.cpp_name), ("cc.A", False, "other::Bee"))
        self.assertFalse(c.hand_written_engine)

    def test_malformed_lines_name_file_and_line(self):
        cases = [
            ("| f | method | () | void | 0 |\n", 1, "table row outside a class"),
            ("class cc.A\n| f | method | () | void |\n", 2, "a row has 5 or 6 cells, found 4"),
            ("class cc.A\n| f | member | () | void | 0 |\n", 2, "form 'member' is none of new, method, static, static*"),
            ("class cc.A\n| f | method | () | void | x |\n", 2, "count 'x' is not a number"),
            ("class cc.A\n| f | method | f[int] | void | 0 |\n", 2, "is not of the form name(T, ...)"),
            ("class cc.A\n| f | method | (int, , int) | void | 0 |\n", 2, "empty parameter"),
            ("class cc.A\n| f | method | (int = 1, bool) | void | 0 |\n", 2,
             "a parameter without default follows one with a default"),
            ("class cc.A\n| f | method | (int [string only]) | void | 1 |\n", 2,
             "f: only a std::string parameter is [string only], not 'int'"),
            ("class cc.A [sticky]\n", 1, "unknown class option [sticky]"),
            ("class cc.A extends cc.B\n", 1, "class line must read"),
            ("klass cc.A\n", 1, "unrecognised line: klass cc.A"),
            # additions tables
            ("additions h.h\n", 1, "an additions table follows its class's table"),
            ("class cc.A\nadditions\n", 2, "additions names the header of their templates"),
            ("class cc.A\nadditions h.h\nadditions h.h\n", 3, "an additions table follows its class's table"),
            ("class cc.A\nadditions h.h\n| f | method | t::f |\n", 3, "an addition row has 4 or 5 cells, found 3"),
            ("class cc.A\nadditions h.h\n| f | quiet | t::f | 0 |\n", 3,
             "form 'quiet' is none of new, method, static, static*, hand-written"),
            ("class cc.A\nadditions h.h\n| f | method | t::f(L) | 0 |\n", 3, "through 't::f(L)' is not a template name"),
            ("class cc.A\nadditions h.h\n| f | method | t::f | x |\n", 3, "count 'x' is not a number"),
        ]
        for text, line, message in cases:
            with self.subTest(text=text):
                path = self.write("m/g.bind", text)
                with self.assertRaises(DescriptionError) as raised:
                    parse_group(path, "m")
                self.assertIn("%s:%d: " % (path, line), str(raised.exception))
                self.assertIn(message, str(raised.exception))


class ModuleParsingTest(TreeTest):
    def test_module_file(self):
        path = self.write("m/module.bind", """
            module ccx   # the Lua module
            registration lua_ccx_define_classes
            native-prefix lua_ccx_
            engine-namespace other
            order 3:
                ccx.A, ccx.B,
                ccx.C
            """)
        module = parse_module(path)
        self.assertEqual((module.name, module.registration, module.native_prefix, module.engine_namespace),
                         ("ccx", "lua_ccx_define_classes", "lua_ccx_", "other"))
        self.assertEqual(module.order, ["ccx.A", "ccx.B", "ccx.C"])
        self.assertEqual((module.order_count, module.order_line), (3, 5))

    def test_defaults_and_errors(self):
        module = parse_module(self.write("m/module.bind", "module cc\nregistration r\norder 0:\n"))
        self.assertEqual((module.native_prefix, module.engine_namespace, module.order), ("lua_veng_", "veng", []))
        for text, message in [("registration r\n", "names its module and its registration function"),
                              ("module cc\n", "names its module and its registration function"),
                              ("module cc\nregistration r\norder cc.A\n", "order line must read"),
                              ("module cc\nregistration r\nprefix x\n", "unrecognised line: prefix x")]:
            with self.subTest(text=text):
                with self.assertRaises(DescriptionError) as raised:
                    parse_module(self.write("m/module.bind", text))
                self.assertIn(message, str(raised.exception))


class TreeLoadingTest(TreeTest):
    def test_module_folders_and_their_groups(self):
        self.write("b/module.bind", "module b\nregistration rb\norder 0:\n")
        self.write("b/z.bind", "class b.Z\n")
        self.write("b/a.bind", "class b.A\n")
        self.write("a/module.bind", "module a\nregistration ra\norder 0:\n")
        self.write("notes/readme.bind", "class x.Ignored\n")   # no module.bind: not a module
        modules = load_tree(self.root)
        self.assertEqual([(m.name, m.rel_dir) for m in modules], [("a", "a"), ("b", "b")])
        self.assertEqual([g.name for g in modules[1].groups], ["a", "z"])


if __name__ == "__main__":
    unittest.main()
