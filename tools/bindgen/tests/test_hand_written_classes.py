"""A class whose every method is written by hand: the generator writes its
table, its declarations and its registration, and no binding."""

import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree, parse_group
import bindgen
import emit_bindings

MODULE = "module cc\nregistration r\nnative-prefix lua_cc_\norder 1: cc.Proxy\n"

PROXY = """
include bindings/manual/Proxy.h
class cc.Proxy : cc.Layer  [engine: hand-written, engine class: Proxy, plain name unrecorded]
| Lua method | Form   | Argument lists, in trial order | Result    | Count | Notes        |
| create     | static | ()                             | Proxy*    | 0     | hand-written |
| read       | method | (const char*, bool = true)     | Node*     | 1     | hand-written |
"""


class HandWrittenClassTest(TreeTest):
    def proxy(self):
        self.write("cc/module.bind", MODULE)
        self.write("cc/proxy.bind", PROXY)
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        (group,) = module.groups
        return module, group

    def test_the_registration_declares_every_row_and_records_the_run_time_type_only(self):
        module, group = self.proxy()
        (cls,) = group.classes
        self.assertTrue(cls.plain_name_unrecorded)
        self.assertEqual(cls.cpp_name, "Proxy")
        self.assertEqual(check_modules([module], {"cc.Layer": None}), [])
        header = emit_bindings.emit_group_header(module, group, [("Proxy", "cc.Proxy", True)], "cc/proxy.bind")
        source = emit_bindings.emit_group_source(module, group, "gen/cc/proxy.h", "cc/proxy.bind")
        self.assertIn("int lua_cc_Proxy_define_class(lua_State* L);", header)
        for name in ("lua_cc_Proxy_create", "lua_cc_Proxy_read"):
            self.assertIn("int %s(lua_State* L);  // hand-written" % name, header)
            self.assertNotIn("int %s(lua_State* L)\n{" % name, source)
        self.assertIn('BINDING_LUA_CLASS(Proxy, "cc.Proxy", true);', header)
        self.assertIn('        {"create", lua_cc_Proxy_create},\n        {"read", lua_cc_Proxy_read},\n'
                      '        {nullptr, nullptr}};\n'
                      '    return binding::define_rtti_class<Proxy>(L, "Proxy", "cc.Proxy", "cc.Layer", methods);',
                      source)

    def test_a_class_without_the_option_records_its_plain_name_too(self):
        self.write("cc/module.bind", MODULE)
        self.write("cc/proxy.bind", PROXY.replace(", plain name unrecorded", ""))
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        (cls,) = module.groups[0].classes
        self.assertFalse(cls.plain_name_unrecorded)
        registration = emit_bindings.emit_registration(module, cls)
        self.assertIn('binding::define_class<Proxy>(L, "Proxy", "cc.Proxy", "cc.Layer", methods);', registration)

    def test_an_unknown_option_is_refused(self):
        path = self.write("cc/proxy.bind", PROXY.replace("plain name unrecorded", "plain name unknown"))
        with self.assertRaisesRegex(DescriptionError, r"proxy.bind:2: unknown class option \[plain name unknown\]"):
            parse_group(path, "cc")


if __name__ == "__main__":
    unittest.main()
