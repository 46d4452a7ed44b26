"""A module whose classes live in an inner engine namespace (veng::ui): its
own names take that namespace while the core names stay the engine's, the
stand-ins are declared and defined in files of their own, a stand-in's
clone keeps its class even when only a base's table names clone,
createInstance makes an object, and a class without a base or "new"
registers."""

import contextlib
import io
import os
import unittest

from support import TreeTest
import bindgen

CORE_MODULE = "module cc\nregistration lua_cc_define_classes\norder 2: cc.Ref, cc.Node\n"
CORE = """
class cc.Ref  [engine: hand-written]
class cc.Node : cc.Ref  [engine: hand-written]
"""

UI_MODULE = """
module ccui
registration lua_ui_define_classes
native-prefix lua_ui_
class-namespace veng::ui
order 6: ccui.Widget, ccui.Button, ccui.Check, ccui.Param, ccui.Helper, ccui.Outside
"""

WIDGET = """
class ccui.Widget : cc.Node  [engine: hand-written]
| new       | new    | ()                                      | new     | 0 |  |
| clone     | method | ()                                      | Widget* | 0 |  |
| setParam  | method | (Param*)                                | void    | 1 |  |
| turn      | method | (Widget::Direction, Touch*, const Size&) | void   | 3 |  |
"""

BUTTON = """
class ccui.Button : ccui.Widget
| setTitle       | method | (const std::string&) | void               | 1 |  |
| getTitle       | method | ()                   | const std::string& | 0 |  |
| setIcon        | method | (Node*)              | void               | 1 |  |
| getIcon        | method | ()                   | Node*              | 0 |  |
| createInstance | static | ()                   | Ref*               | 0 |  |

class ccui.Check : ccui.Button
| setMarked | method | (bool) | void | 1 |  |
| isMarked  | method | ()     | bool | 0 |  |

class ccui.Outside : cc.Node  [engine class: veng::Outside]
| getCheck  | method | ()         | Check*   | 0 |  |
| copyFrom  | method | (Outside*) | void     | 1 |  |

class ccui.Helper
| seekWidgetByTag | static | (Widget*, int) | Widget* | 2 |  |
| seekParam       | static | ()             | const Param& | 0 |  |
"""


class InnerNamespaceTest(TreeTest):
    def setUp(self):
        super().setUp()
        self.write("in/cc/module.bind", CORE_MODULE)
        self.write("in/cc/core.bind", CORE)
        self.write("in/ui/module.bind", UI_MODULE)
        self.write("in/ui/widget.bind", WIDGET)
        self.write("in/ui/button.bind", BUTTON)
        argv = ["--descriptions", os.path.join(self.root, "in"), "--out-root", os.path.join(self.root, "out"),
                "--prefix", "gen"]
        err = io.StringIO()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(err):
            self.assertEqual(bindgen.main(argv), 0, err.getvalue())

    def read(self, name, folder="gen"):
        with open(os.path.join(self.root, "out", folder, "ui", name), encoding="utf-8") as f:
            return f.read()

    def read_standin(self, name):
        return self.read(name, os.path.join("gen", "standin"))

    def test_own_names_take_the_inner_namespace_and_core_names_the_engine_one(self):
        source = self.read("widget.cpp")
        self.assertIn("c.list<veng::ui::Widget::Direction, veng::Touch*, const veng::Size&>", source)
        self.assertIn("binding::method<veng::ui::Widget>", source)
        header = self.read("widget.h")
        # A class of the module's order that no description registers yet
        # keeps the module's Lua name; an unknown core class the core's.
        self.assertIn('BINDING_LUA_CLASS(veng::ui::Param, "ccui.Param", false);', header)
        self.assertIn('BINDING_LUA_CLASS(veng::Touch, "cc.Touch", false);', header)
        self.assertIn('BINDING_LUA_CLASS(veng::Node, "cc.Node", true);', self.read("button.h"))

    def test_stand_ins_are_declared_apart_from_the_bindings_and_defined_in_a_source_of_their_own(self):
        self.assertIn('#include "gen/standin/ui/button.h"', self.read("button.h"))
        self.assertNotIn("class Button :", self.read("button.h"))
        header = self.read_standin("button.h")
        self.assertNotIn("bindings/", header)
        self.assertIn("namespace veng { class Node; }", header)   # named: declared ahead
        source = self.read_standin("button.cpp")
        self.assertIn('#include "gen/standin/ui/button.h"', source)
        self.assertNotIn("bindings/", source)
        # The destructor is defined there, so the class's virtual table is too.
        self.assertIn("    ~Button();", header)
        self.assertIn("Button::~Button() = default;", source)
        self.assertIn("void Button::setTitle(const std::string& a0) {\n    _title = a0;\n}", source)
        # A group of hand-written classes has no stand-in files.
        self.assertFalse(os.path.exists(os.path.join(self.root, "out", "gen", "standin", "ui", "widget.h")))
        self.assertNotIn("standin", self.read("widget.h"))

    def test_stand_ins_are_declared_in_the_inner_namespace_and_clone_keeps_their_class(self):
        header = self.read_standin("button.h")
        self.assertIn("namespace veng::ui {", header)
        self.assertIn("class Button : public veng::ui::Widget {", header)
        self.assertIn("class Check : public veng::ui::Button {", header)
        # Only the Widget table names clone: each stand-in makes its own class
        # and carries what it and its stand-in bases store.
        self.assertIn("    veng::ui::Widget* clone() override;", header[header.index("class Check :"):])
        source = self.read_standin("button.cpp")
        check = source[source.index("// ccui.Check"):source.index("// ccui.Helper")]
        self.assertIn("veng::ui::Widget* Check::clone() {", check)
        self.assertIn("auto* object = new Check();", check)
        self.assertIn("veng::copy_cloned_state(*object, *this);", check)
        self.assertIn("object->Check::_marked = this->Check::_marked;", check)
        self.assertIn("object->Button::_title = this->Button::_title;", check)
        self.assertIn("object->Button::_icon = static_cast<veng::Node*>(this->Button::_icon);", check)
        self.assertIn("    static veng::Ref* createInstance();", header)
        button = source[source.index("// ccui.Button"):source.index("// ccui.Check")]
        self.assertIn("veng::Ref* Button::createInstance() {", button)
        self.assertIn("auto* object = new Button();", button[button.index("createInstance"):])

    def test_a_class_line_may_name_an_engine_class_outside_the_inner_namespace(self):
        header = self.read_standin("button.h")
        self.assertIn("namespace veng {\n\nclass Outside : public veng::Node {", header)
        self.assertIn("    virtual veng::ui::Check* getCheck();", header)
        self.assertIn("    virtual void copyFrom(veng::Outside* a0);", header)
        self.assertLess(header.index("namespace veng::ui {"), header.index("namespace veng {\n"))
        self.assertIn("void Outside::copyFrom(veng::Outside* a0) {", self.read_standin("button.cpp"))
        self.assertIn("binding::method<veng::Outside>", self.read("button.cpp"))

    def test_a_class_without_base_or_new_registers_with_an_empty_base(self):
        source = self.read("button.cpp")
        self.assertIn('binding::define_class<veng::ui::Helper>(L, "Helper", "ccui.Helper", "", methods);', source)
        self.assertIn("veng::ui::Helper::seekWidgetByTag(a0, a1)", source)
        self.assertIn("static veng::ui::Param value{};", self.read_standin("button.cpp"))
        module = self.read("module.cpp")
        self.assertLess(module.index("lua_ui_Widget_define_class"), module.index("lua_ui_Button_define_class"))
        self.assertLess(module.index("lua_ui_Check_define_class"), module.index("lua_ui_Helper_define_class"))


if __name__ == "__main__":
    unittest.main()
