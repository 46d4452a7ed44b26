"""A module's plain function tables: read from a group file, checked, and
written as one registration per table that the module registration calls
after its classes."""

import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree
import emit_bindings

MODULE = "module cc\nword gl\norder 1: cc.GLNode\n"

NODE = """
include bindings/manual/GLNode.h
class cc.GLNode : cc.Node  [engine: hand-written, engine class: GLNode]
| Lua method | Form   | Argument lists, in trial order | Result  | Count | Notes        |
| create     | static | ()                             | GLNode* | 0     | hand-written |
"""

FUNCTIONS = """
# the class's module table first, then a global one
functions cc.DrawPrimitives
| Lua name  | Function                   | Upvalue |
|-----------|----------------------------|---------|
| drawPoint | draw_primitives::drawPoint |         |
| drawLine  | lua_drawLine               |         |

functions gl bindings/manual/lua_veng_gl_support.h
| Lua name    | Function                    | Upvalue  |
|-------------|-----------------------------|----------|
| bufferData  | gl_module::bufferData       |          |
| clear       | gl_module::direct<glClear>  | glClear  |
| _bindBuffer | gl_module::direct<glBindBuffer> | glBindBuffer |
"""


class FunctionTablesTest(TreeTest):
    def module(self, functions=FUNCTIONS):
        return self.load_module({"gl/module.bind": MODULE, "gl/functions.bind": functions,
                                 "gl/node.bind": NODE})

    def test_the_tables_keep_their_rows_in_order_with_their_upvalues(self):
        module = self.module()
        functions, node = module.groups
        self.assertEqual([t.path for t in functions.function_tables], ["cc.DrawPrimitives", "gl"])
        draw, gl = functions.function_tables
        self.assertEqual([(r.lua_name, r.function, r.upvalue) for r in gl.rows],
                         [("bufferData", "gl_module::bufferData", None),
                          ("clear", "gl_module::direct<glClear>", "glClear"),
                          ("_bindBuffer", "gl_module::direct<glBindBuffer>", "glBindBuffer")])
        self.assertEqual(gl.header, "bindings/manual/lua_veng_gl_support.h")
        self.assertIsNone(draw.header)
        self.assertEqual(functions.source_includes, ["bindings/manual/lua_veng_gl_support.h"])
        self.assertEqual(check_modules([module], {"cc.Node": None}), [])

    def test_the_header_declares_each_registration_and_the_hand_written_functions(self):
        module = self.module()
        functions = module.groups[0]
        header = emit_bindings.emit_group_header(module, functions, [], "gl/functions.bind")
        self.assertIn("void lua_veng_gl_register_cc_DrawPrimitives(lua_State* L);  // the functions of "
                      "cc.DrawPrimitives\n"
                      "namespace draw_primitives { int drawPoint(lua_State* L); }  // hand-written\n"
                      "int lua_drawLine(lua_State* L);  // hand-written\n"
                      "void lua_veng_gl_register_gl(lua_State* L);  // the functions of gl\n"
                      "namespace gl_module { int bufferData(lua_State* L); }  // hand-written\n", header)
        self.assertNotIn("direct", header)      # the templates' own header declares them

    def test_each_table_sets_its_rows_in_order_and_the_module_registers_them_after_its_classes(self):
        module = self.module()
        functions, node = module.groups
        source = emit_bindings.emit_group_source(module, functions, "gen/gl/functions.h", "gl/functions.bind")
        self.assertIn('#include "gen/gl/functions.h"\n#include "bindings/manual/lua_veng_gl_support.h"\n', source)
        self.assertIn("void lua_veng_gl_register_gl(lua_State* L)\n{\n"
                      "    static const binding::ModuleFunction functions[] = {\n"
                      '        {"bufferData", gl_module::bufferData, nullptr},\n'
                      '        {"clear", gl_module::direct<glClear>, "glClear"},\n'
                      '        {"_bindBuffer", gl_module::direct<glBindBuffer>, "glBindBuffer"},\n'
                      "        {nullptr, nullptr, nullptr}};\n"
                      '    binding::register_functions(L, "gl", functions);\n}\n', source)
        registration = emit_bindings.emit_module_source(
            module, {"cc.GLNode": node.classes[0]}, ["gen/gl/functions.h", "gen/gl/node.h"], "gl/module.bind")
        self.assertIn('    tolua_beginmodule(L, "cc");\n'
                      "    lua_veng_gl_GLNode_define_class(L);\n"
                      "    lua_veng_gl_register_cc_DrawPrimitives(L);\n"
                      "    lua_veng_gl_register_gl(L);\n"
                      "    tolua_endmodule(L);\n", registration)

    def test_the_global_table_is_named_by_its_lua_name_and_its_registration_by_its_file(self):
        module = self.module("functions _G\n| Lua name | Function |\n| vec3_cross | math_globals::vec3_cross |\n")
        functions = module.groups[0]
        self.assertEqual(check_modules([module], {"cc.Node": None}), [])
        self.assertIn("void lua_veng_gl_register_functions(lua_State* L);  // the functions of _G\n",
                      emit_bindings.emit_group_header(module, functions, [], "gl/functions.bind"))
        self.assertIn("void lua_veng_gl_register_functions(lua_State* L)\n{\n"
                      "    static const binding::ModuleFunction functions[] = {\n"
                      '        {"vec3_cross", math_globals::vec3_cross, nullptr},\n'
                      "        {nullptr, nullptr, nullptr}};\n"
                      '    binding::register_functions(L, "_G", functions);\n}\n',
                      emit_bindings.emit_group_source(module, functions, "h", "gl/functions.bind"))

    def test_a_module_without_tables_writes_nothing_for_them(self):
        module = self.load_module({"gl/module.bind": MODULE, "gl/node.bind": NODE})
        (node,) = module.groups
        self.assertNotIn("register_", emit_bindings.emit_group_source(module, node, "h", "s"))
        self.assertNotIn("register_", emit_bindings.emit_module_source(module, {}, [], "m"))

    def test_what_the_reader_refuses(self):
        table = "functions gl\n| Lua name | Function | Upvalue |\n"
        cases = [
            ("functions\n", r":1: functions reads: functions <table> \[<header of the templates>\]"),
            ("functions gl h.h extra\n", r":1: functions reads"),
            ("functions gl..x\n", r":1: functions reads"),
            (table + "| a | f | u | x |\n", r":3: a functions row has 2 or 3 cells, found 4"),
            (table + "| a |\n", r":3: a functions row has 2 or 3 cells, found 1"),
            (table + "| a.b | f |\n", r":3: Lua name 'a.b' is not a name"),
            (table + "| a | f(x) |\n", r":3: function 'f\(x\)' is neither a C function name nor a template"),
            (table + "| a | ns:: |\n", r":3: function 'ns::' is neither"),
            (table + '| a | f | "u" |\n', r":3: upvalue '\"u\"' holds a quote or a backslash"),
            (table + "| a | f |\n| a | g |\n", r":4: gl.a is listed twice"),
            ("| a | f |\n", r":1: table row outside a class"),
            (table + "| a | f |\nfields\n", r":4: a fields table follows its class's tables"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                self.write("gl/module.bind", MODULE)
                self.write("gl/functions.bind", text)
                with self.assertRaisesRegex(DescriptionError, r"functions\.bind" + message):
                    load_tree(self.root)

    def test_the_checks(self):
        other = "functions gl\n| Lua name | Function |\n| finish | gl_module::finish |\n"
        cases = [
            ({"gl/other.bind": other}, r"other\.bind:1: the functions of gl are described twice "
                                       r"\(first at .*functions\.bind:8\)"),
            ({"gl/other.bind": "functions cc.Empty\n"}, r"other\.bind:1: the functions of cc.Empty have no row"),
        ]
        for files, message in cases:
            with self.subTest(files=files):
                self.tearDown()
                self.setUp()
                module = self.load_module({"gl/module.bind": MODULE, "gl/functions.bind": FUNCTIONS,
                                           "gl/node.bind": NODE, **files})
                (problem,) = check_modules([module], {"cc.Node": None})
                self.assertRegex(problem, message)

    def test_a_module_global_registers_no_table(self):
        module = self.load_module({"g/module.bind": "module global\nregistration r\nmessage-style tolua\norder 0:\n",
                                   "g/functions.bind": "functions gl\n| a | f |\n"})
        (problem,) = check_modules([module], {})
        self.assertRegex(problem, r"functions\.bind:1: the classes of module global declare themselves")


if __name__ == "__main__":
    unittest.main()
