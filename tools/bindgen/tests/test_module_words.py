"""Modules of the editor and optional modules: the module word names the
bindings, the registration and the entry; renamed rows take the engine
function's name; the entry is made from the calls the module file lists."""

import os
import unittest

from support import TreeTest
from description import load_tree
import emit_bindings

STUDIO = """
module ccs
word studio
renamed-bindings engine-function
entry lua_veng_studio_open: lua_veng_studio_define_classes, lua_veng_studio_add_manual
order 1: ccs.Frame
"""
FRAME = """
class ccs.Frame : cc.Ref
| setTween | method | (bool) | void | 1 |
| stop | static | end() | void | 0 |
"""


class ModuleWordTest(TreeTest):
    def setUp(self):
        super().setUp()
        self.write("in/studio/module.bind", STUDIO)
        self.write("in/studio/frames.bind", FRAME)
        (self.module,) = load_tree(os.path.join(self.root, "in"))
        self.cls = self.module.groups[0].classes[0]

    def test_the_word_names_bindings_and_registration(self):
        self.assertEqual("lua_veng_studio_define_classes", self.module.registration)
        self.assertEqual("lua_veng_studio_Frame_setTween",
                         emit_bindings.native_name(self.module, self.cls, self.cls.methods[0]))
        self.assertEqual("lua_veng_studio_Frame_define_class", emit_bindings.define_class_name(self.module, self.cls))

    def test_a_renamed_row_is_named_after_its_engine_function(self):
        stop = self.cls.methods[1]
        self.assertEqual("lua_veng_studio_Frame_end", emit_bindings.native_name(self.module, self.cls, stop))
        self.assertEqual("ccs.Frame:end", emit_bindings.message_name(self.cls, stop))

    def test_the_entry_makes_its_calls_while_globals_are_a_table(self):
        text = "\n".join(emit_bindings.emit_module_entry(self.module))
        self.assertIn("int lua_veng_studio_add_manual(lua_State* L);", text)
        self.assertNotIn("int lua_veng_studio_define_classes(lua_State* L);", text)
        body = text[text.index("int lua_veng_studio_open(lua_State* L)"):]
        self.assertLess(body.index("lua_istable"), body.index("lua_veng_studio_define_classes(L);"))
        self.assertLess(body.index("lua_veng_studio_define_classes(L);"), body.index("lua_veng_studio_add_manual(L);"))
        self.assertIn("lua_settop(L, -2);", body)

    def test_modules_without_a_word_keep_their_names(self):
        self.write("in2/cc/module.bind", "module cc\nregistration lua_cc_define_classes\norder 0:\n")
        (module,) = load_tree(os.path.join(self.root, "in2"))
        self.assertEqual("lua_veng_", module.native_prefix)
        self.assertEqual([], emit_bindings.emit_module_entry(module))


if __name__ == "__main__":
    unittest.main()
