"""A class whose every method is written by hand: the generator writes its
table, its declarations and its registration, and no binding."""

import unittest

from support import TreeTest
from checks import check_modules
from description import DescriptionError, load_tree, parse_group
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
        module = self.load_module({"cc/module.bind": MODULE, "cc/proxy.bind": PROXY})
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

    def test_the_options_choose_the_collector_and_what_is_recorded(self):
        declare_of = 'binding::declare_class_of<Proxy>(L, "Proxy", "cc.Proxy", "cc.Layer", methods);'
        declare_owned = ('binding::declare_class(L, "Proxy", "cc.Proxy", "cc.Layer", '
                         'binding::tolua_collector<Proxy>, methods);')
        cases = [
            ("", ['return binding::define_class<Proxy>(L, "Proxy", "cc.Proxy", "cc.Layer", methods);']),
            ("plain name unrecorded",
             ['return binding::define_rtti_class<Proxy>(L, "Proxy", "cc.Proxy", "cc.Layer", methods);']),
            ("recorded nowhere", [declare_of, "return 1;"]),
            ("ownership collector", [declare_owned, 'record_lua_type<Proxy>(L, "Proxy", "cc.Proxy");', "return 1;"]),
            ("ownership collector, plain name unrecorded",
             [declare_owned, 'record_lua_rtti_type<Proxy>(L, "cc.Proxy");', "return 1;"]),
            ("ownership collector, recorded nowhere", [declare_owned, "return 1;"]),
        ]
        for options, lines in cases:
            with self.subTest(options=options):
                self.tearDown()     # a fresh tree per case
                self.setUp()
                line = "[engine: hand-written, engine class: Proxy%s]" % (", " + options if options else "")
                text = PROXY.replace("[engine: hand-written, engine class: Proxy, plain name unrecorded]", line)
                module = self.load_module({"cc/module.bind": MODULE, "cc/proxy.bind": text})
                (group,) = module.groups
                (cls,) = group.classes
                registration = emit_bindings.emit_registration(module, cls)
                tail = registration.split("{nullptr, nullptr}};\n", 1)[1]
                self.assertEqual(tail, "".join("    %s\n" % l for l in lines) + "}")
                header = emit_bindings.emit_group_header(module, group, [], "cc/proxy.bind")
                self.assertEqual('#include "runtime/ToluaStyle.h"' in header, "ownership" in options)

    def test_an_unknown_option_is_refused(self):
        path = self.write("cc/proxy.bind", PROXY.replace("plain name unrecorded", "plain name unknown"))
        with self.assertRaisesRegex(DescriptionError, r"proxy.bind:2: unknown class option \[plain name unknown\]"):
            parse_group(path, "cc")


GLOBAL_MODULE = """
module global
registration lua_veng_Mgr_define_class
native-prefix tolua_Veng_
class-namespace global
message-style tolua
usertype ScheduleHandlerDelegate
order 1: Mgr
"""

MGR = """
class Mgr  [engine: hand-written]
| Lua method  | Form   | Argument lists, in trial order | Result | Count | Notes |
| getInstance | static | ()                             | Mgr*   | 0     | hand-written, binding tolua_Veng_Mgr_getInstance00 |
| drop        | method | (Ref*)                         | void   | 1     | hand-written |
"""


class NamedHandWrittenRowsTest(TreeTest):
    """A tolua-style class declared wholly by hand: its rows keep the names
    of their C functions, and its module declares a type no class
    describes ahead of the classes."""

    def mgr(self, class_text=MGR):
        return self.load_module({"global/module.bind": GLOBAL_MODULE, "global/mgr.bind": class_text})

    def test_rows_keep_their_names_and_the_registration_declares_the_usertype_first(self):
        module = self.mgr()
        (group,) = module.groups
        (cls,) = group.classes
        self.assertEqual(module.usertypes, ["ScheduleHandlerDelegate"])
        self.assertEqual([m.binding for m in cls.methods], ["tolua_Veng_Mgr_getInstance00", None])
        self.assertEqual(check_modules([module], {}), [])
        header = emit_bindings.emit_group_header(module, group, [], "global/mgr.bind")
        source = emit_bindings.emit_group_source(module, group, "gen/global/mgr.h", "global/mgr.bind")
        self.assertIn("int tolua_Veng_Mgr_getInstance00(lua_State* L);  // hand-written", header)
        self.assertIn("int tolua_Veng_Mgr_drop(lua_State* L);  // hand-written", header)
        self.assertIn('        {"getInstance", tolua_Veng_Mgr_getInstance00},\n'
                      '        {"drop", tolua_Veng_Mgr_drop},\n', source)
        self.assertIn('binding::declare_tolua_class(L, "Mgr", "", nullptr, methods);', source)
        registration = emit_bindings.emit_module_source(module, {"Mgr": cls}, ["gen/global/mgr.h"], "m")
        self.assertIn("int lua_veng_Mgr_define_class(lua_State* L)\n{\n    tolua_open(L);\n"
                      '    tolua_usertype(L, "ScheduleHandlerDelegate");\n'
                      "    tolua_Veng_Mgr_define_class(L);\n    return 1;\n}", registration)

    def test_only_a_hand_written_row_names_its_binding(self):
        module = self.mgr(class_text=MGR.replace("| hand-written, binding", "| binding"))
        (problem,) = check_modules([module], {})
        self.assertRegex(problem, r"mgr\.bind:3: Mgr:getInstance: only a hand-written row names its binding")

    def test_a_usertype_is_one_lua_type_name(self):
        self.write("global/module.bind", GLOBAL_MODULE.replace("usertype ScheduleHandlerDelegate",
                                                               "usertype Schedule Handler"))
        with self.assertRaisesRegex(DescriptionError, r"module.bind:6: usertype names one Lua type"):
            load_tree(self.root)


if __name__ == "__main__":
    unittest.main()
