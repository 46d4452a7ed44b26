"""The checks of what the class tables repeat: each finds its fault, names
the file and line, and passes a consistent description."""

import unittest

from support import TreeTest
from checks import ConsistencyError, check_modules, fail_on
from description import load_tree

MODULE = "module cc\nregistration r\norder 3: cc.Base, cc.Derived, cc.Other\n"

GOOD = """
class cc.Base
| Lua method | Form    | Argument lists, in trial order   | Result | Count | Notes |
| new        | new     | ()                               | new    | 0     |       |
| get        | method  | (); get(int, bool = true)        | int    | 1     |       |
| make       | static* | (int); (const std::string&, int) | Base*  | 2     |       |
| one        | static  | (float = 1)                      | Base*  | 0     |       |
class cc.Derived : cc.Base
class cc.Other : cc.Derived
| hook       | method  | (int)                            | void   | 1     | hand-written |
"""


class ChecksTest(TreeTest):
    def problems(self, classes, module=MODULE, reference=None):
        self.write("cc/module.bind", module)
        self.write("cc/classes.bind", classes)
        return check_modules(load_tree(self.root), reference or {})

    def assertOneProblem(self, classes, expected, module=MODULE, line=None):
        found = self.problems(classes, module)
        self.assertEqual(len(found), 1, found)
        self.assertIn(expected, found[0])
        if line is not None:
            self.assertIn("classes.bind:%d:" % line, found[0])

    def test_consistent_descriptions_pass(self):
        self.assertEqual(self.problems(GOOD), [])
        fail_on([])   # raises nothing

    def test_count_is_the_required_count_of_the_last_function(self):
        cases = [
            ("| f | method | () | int | 1 |", "cc.Base:f: Count says 1 but the argument lists expect 0"),
            ("| f | method | (int, bool = true) | void | 2 |", "Count says 2 but the argument lists expect 1"),
            ("| f | method | (int, int); g() | void | 2 |", "Count says 2 but the argument lists expect 0"),
        ]
        for row, message in cases:
            with self.subTest(row=row):
                self.assertOneProblem("class cc.Base\n%s\n" % row, message, line=2,
                                      module="module cc\nregistration r\norder 1: cc.Base\n")

    def test_static_calls_one_function_and_static_star_several(self):
        module = "module cc\nregistration r\norder 1: cc.Base\n"
        self.assertOneProblem("class cc.Base\n| m | static | (int); (bool, int) | Base* | 2 |\n",
                              "form static calls one engine function, but 2 are listed: write static*", module)
        self.assertOneProblem("class cc.Base\n| m | static* | (int) | Base* | 1 |\n",
                              "form static* chooses among several engine functions, but one is listed: write static",
                              module)
        # A default makes several counts, not several functions.
        self.assertOneProblem("class cc.Base\n| m | static* | (int = 0) | Base* | 0 |\n",
                              "write static", module)

    def test_constructor_rows(self):
        module = "module cc\nregistration r\norder 1: cc.Base\n"
        for row, message in [
                ("| new | new | () | Base* | 0 |", 'a constructor\'s result is "new"'),
                ("| make | new | () | new | 0 |", 'form new belongs to the Lua method "new"'),
                ("| new | new | create() | new | 0 |", "constructor lists carry no engine function name"),
                ("| get | method | () | new | 0 |", "only form new returns the new object")]:
            with self.subTest(row=row):
                found = self.problems("class cc.Base\n%s\n" % row, module)
                self.assertTrue(any(message in p for p in found), found)
        # A constructor written by hand passes the same checks.
        self.assertEqual(self.problems("class cc.Base\n| new | new | (int); () | new | 0 | hand-written |\n",
                                       module), [])

    def test_base_before_class_in_the_registration_order(self):
        module = "module cc\nregistration r\norder 2: cc.Derived, cc.Base\n"
        self.assertOneProblem("class cc.Base\nclass cc.Derived : cc.Base\n",
                              "cc.Derived comes before its Lua base cc.Base in the registration order",
                              module, line=2)
        self.assertOneProblem("class cc.Derived : cc.Missing\n",
                              "the Lua base cc.Missing of cc.Derived is described nowhere",
                              "module cc\nregistration r\norder 1: cc.Derived\n")

    def test_a_base_from_the_reference_counts_as_registered(self):
        self.write("ref/module.bind", "module cc\nregistration r0\norder 1: cc.Ref\n")
        self.write("ref/ref.bind", "class cc.Ref\n")
        (ref_module,) = [m for m in load_tree(self.root) if m.name == "cc"]
        reference = {cls.lua_name: cls for g in ref_module.groups for cls in g.classes}
        self.tearDown()
        self.setUp()
        found = self.problems("class cc.Node : cc.Ref\n",
                              "module cc\nregistration r\norder 1: cc.Node\n", reference)
        self.assertEqual(found, [])
        found = self.problems("class cc.Ref\n", "module cc\nregistration r\norder 1: cc.Ref\n", reference)
        self.assertEqual(len(found), 1)
        self.assertIn("class cc.Ref is described twice", found[0])

    def test_the_registration_list(self):
        cases = [
            ("class cc.Base\n", "module cc\nregistration r\norder 4: cc.Base\n",
             "module.bind:3: the order names 1 classes but says 4"),
            ("class cc.Base\n", "module cc\nregistration r\norder 2: cc.Base, cc.Base\n",
             "cc.Base appears twice in the order"),
            ("class cc.Base\nclass cc.Stray\n", "module cc\nregistration r\norder 1: cc.Base\n",
             "class cc.Stray is not in the registration order"),
            ("class cc.Base\nclass cc.Base\n", "module cc\nregistration r\norder 1: cc.Base\n",
             "class cc.Base is described twice"),
            ("class cc.Base\n| f | method | () | void | 0 |\n| f | method | () | void | 0 |\n",
             "module cc\nregistration r\norder 1: cc.Base\n", "cc.Base:f is listed twice"),
        ]
        for classes, module, message in cases:
            with self.subTest(message=message):
                found = self.problems(classes, module)
                self.assertTrue(any(message in p for p in found), found)

    def test_every_problem_is_reported_at_once(self):
        found = self.problems("class cc.Base\n| f | method | () | int | 1 |\n| g | static | (); h() | int | 0 |\n",
                              "module cc\nregistration r\norder 1: cc.Base\n")
        self.assertEqual(len(found), 2, found)
        with self.assertRaises(ConsistencyError) as raised:
            fail_on(found)
        self.assertIn("the descriptions disagree with themselves", str(raised.exception))
        self.assertIn(found[0], str(raised.exception))
        self.assertIn(found[1], str(raised.exception))


if __name__ == "__main__":
    unittest.main()
