"""What the generator writes: the listing the build reads, one group's files
per command, files that do not depend on where the tree lives, and an added
class that leaves the other groups' files untouched."""

import contextlib
import io
import os
import unittest

from support import TreeTest
import bindgen

MODULE = "module cc\nregistration lua_cc_define_classes\norder %d: %s\n"
BASE = "class cc.Base\n| get | method | () | int | 0 |\n"
NODE = "class cc.Node : cc.Base\n| parent | method | () | Base* | 0 |\n| peer | method | (Renderer*) | void | 1 |\n"


class GenerateTest(TreeTest):
    def setUp(self):
        super().setUp()
        self.descriptions = os.path.join(self.root, "in")
        self.out_root = os.path.join(self.root, "out")
        self.out = os.path.join(self.out_root, "gen")
        self.write("in/cc/module.bind", MODULE % (2, "cc.Base, cc.Node"))
        self.write("in/cc/base.bind", BASE)
        self.write("in/cc/node.bind", NODE)

    def run_bindgen(self, *extra):
        argv = ["--descriptions", self.descriptions, "--out-root", self.out_root, "--prefix", "gen", *extra]
        stdout, stderr = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(stdout), contextlib.redirect_stderr(stderr):
            status = bindgen.main(argv)
        return status, stdout.getvalue(), stderr.getvalue()

    def generated(self):
        files = {}
        for dirpath, _, names in os.walk(self.out):
            for name in names:
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8") as f:
                    files[os.path.relpath(path, self.out)] = (f.read(), os.stat(path).st_mtime_ns)
        return files

    def group_line(self, group, *folders):
        files = [os.path.join(self.out, folder, "cc", group + ext) for folder in folders for ext in (".h", ".cpp")]
        return "group %s|%s" % (os.path.join(self.descriptions, "cc", group + ".bind"), "|".join(files))

    def test_the_listing_has_one_line_per_group_and_one_for_the_modules(self):
        status, listing, _ = self.run_bindgen("--list")
        self.assertEqual(status, 0)
        # Both classes are stand-ins: each group lists their files too.
        self.assertEqual(listing.splitlines(), [
            self.group_line("base", "", "standin"),
            self.group_line("node", "", "standin"),
            "modules %s|%s" % (os.path.join(self.out, "cc", "module.cpp"), os.path.join(self.out, "lua_class_names.h")),
        ])
        self.assertFalse(os.path.exists(self.out))   # listing writes nothing

    def test_each_part_lists_and_writes_only_its_files(self):
        # The engine target compiles the stand-ins, the bindings target the rest.
        status, listing, _ = self.run_bindgen("--list", "--only", "standins", "--standin-prefix", "engine")
        self.assertEqual(status, 0)
        standins = os.path.join(self.out_root, "engine")
        self.assertEqual(listing.splitlines(), [
            "group %s|%s|%s" % (os.path.join(self.descriptions, "cc", "base.bind"),
                                os.path.join(standins, "cc", "base.h"), os.path.join(standins, "cc", "base.cpp")),
            "group %s|%s|%s" % (os.path.join(self.descriptions, "cc", "node.bind"),
                                os.path.join(standins, "cc", "node.h"), os.path.join(standins, "cc", "node.cpp")),
        ])
        status, listing, _ = self.run_bindgen("--list", "--only", "bindings", "--standin-prefix", "engine")
        self.assertEqual(status, 0)
        self.assertEqual(listing.splitlines()[:2], [self.group_line("base", ""), self.group_line("node", "")])
        self.assertTrue(listing.splitlines()[2].startswith("modules "))

        self.assertEqual(self.run_bindgen("--only", "standins", "--standin-prefix", "engine")[0], 0)
        self.assertFalse(os.path.exists(self.out))
        self.assertEqual(sorted(os.listdir(os.path.join(standins, "cc"))), ["base.cpp", "base.h", "node.cpp", "node.h"])
        self.assertEqual(self.run_bindgen("--only", "bindings", "--standin-prefix", "engine")[0], 0)
        self.assertEqual(sorted(self.generated()), [os.path.join("cc", name) for name in (
            "base.cpp", "base.h", "module.cpp", "node.cpp", "node.h")] + ["lua_class_names.h"])
        self.assertIn('#include "engine/cc/node.h"', self.generated()[os.path.join("cc", "node.h")][0])

    def test_a_group_command_writes_only_its_group(self):
        node = [os.path.join("cc", "node.cpp"), os.path.join("cc", "node.h"),
                os.path.join("standin", "cc", "node.cpp"), os.path.join("standin", "cc", "node.h")]
        status, _, err = self.run_bindgen("--group", os.path.join(self.descriptions, "cc", "node.bind"))
        self.assertEqual(status, 0, err)
        self.assertEqual(sorted(self.generated()), node)
        status, _, err = self.run_bindgen("--modules")
        self.assertEqual(status, 0, err)
        self.assertEqual(sorted(self.generated()), sorted(node + [os.path.join("cc", "module.cpp"),
                                                                  "lua_class_names.h"]))
        status, _, err = self.run_bindgen("--group", os.path.join(self.descriptions, "cc", "nothing.bind"))
        self.assertEqual(status, 1)
        self.assertIn("is no group description", err)

    def test_a_group_header_names_the_lua_class_of_every_class_it_uses(self):
        self.assertEqual(self.run_bindgen()[0], 0)
        header, _ = self.generated()[os.path.join("cc", "node.h")]
        self.assertNotIn("lua_class_names.h", header)
        for guard, entry in [("VELTRINE_LUA_CLASS_veng_Node", 'BINDING_LUA_CLASS(veng::Node, "cc.Node", true);'),
                             ("VELTRINE_LUA_CLASS_veng_Base", 'BINDING_LUA_CLASS(veng::Base, "cc.Base", true);'),
                             ("VELTRINE_LUA_CLASS_veng_Renderer",
                              'BINDING_LUA_CLASS(veng::Renderer, "cc.Renderer", false);')]:
            self.assertIn("#ifndef %s\n#define %s\n" % (guard, guard), header)
            self.assertIn(entry, header)
        names, _ = self.generated()["lua_class_names.h"]
        self.assertIn('BINDING_LUA_CLASS(veng::Renderer, "cc.Renderer", false);', names)

    def test_a_class_nested_in_a_class_is_named_only_by_its_group(self):
        # Its outer class's header is what declares it: the group includes
        # that header, the header of every Lua class name does not.
        self.write("in/cc/base.bind", BASE + "| block | method | () | Base::Block* | 0 |\n")
        self.assertEqual(self.run_bindgen()[0], 0)
        header, _ = self.generated()[os.path.join("cc", "base.h")]
        self.assertIn('BINDING_LUA_CLASS(veng::Base::Block, "cc.Block", false);', header)
        self.assertNotIn("class Base::Block;", header)
        names, _ = self.generated()["lua_class_names.h"]
        self.assertNotIn("Base::Block", names)

    def test_generated_files_hold_no_absolute_path(self):
        self.assertEqual(self.run_bindgen()[0], 0)
        for name, (text, _) in self.generated().items():
            with self.subTest(file=name):
                self.assertNotIn(self.root, text)
                self.assertNotIn(bindgen.PROJECT_ROOT, text)
                self.assertIn("// Generated by tools/bindgen from ", text)

    def test_paths_inside_the_project_are_shown_from_its_root(self):
        inside = os.path.join(bindgen.PROJECT_ROOT, "bindings", "auto", "core", "node.bind")
        self.assertEqual(bindgen.shown_path(inside), os.path.join("bindings", "auto", "core", "node.bind"))
        self.assertEqual(bindgen.shown_path(os.path.join(self.root, "x", "y.bind")), "y.bind")

    def test_adding_a_class_leaves_the_other_groups_untouched(self):
        self.assertEqual(self.run_bindgen()[0], 0)
        before = self.generated()
        self.write("in/cc/module.bind", MODULE % (3, "cc.Base, cc.Node, cc.Sprite"))
        self.write("in/cc/sprite.bind", "class cc.Sprite : cc.Node\n| node | method | () | Node* | 0 |\n")
        for group in ("base", "node", "sprite"):
            self.assertEqual(self.run_bindgen("--group", os.path.join(self.descriptions, "cc", group + ".bind"))[0], 0)
        self.assertEqual(self.run_bindgen("--modules")[0], 0)
        after = self.generated()
        for name in ("base.h", "base.cpp", "node.h", "node.cpp"):
            self.assertEqual(after[os.path.join("cc", name)], before[os.path.join("cc", name)], name)
        self.assertIn(os.path.join("cc", "sprite.cpp"), after)
        self.assertIn("lua_veng_Sprite_define_class(L);", after[os.path.join("cc", "module.cpp")][0])
        self.assertIn('"cc.Sprite"', after["lua_class_names.h"][0])

    def test_inconsistent_descriptions_write_nothing(self):
        self.write("in/cc/node.bind", "class cc.Node : cc.Base\n| parent | method | () | Base* | 1 |\n")
        status, _, err = self.run_bindgen()
        self.assertEqual(status, 1)
        self.assertIn("node.bind:2: cc.Node:parent: Count says 1 but the argument lists expect 0", err)
        self.assertFalse(os.path.exists(self.out))


if __name__ == "__main__":
    unittest.main()
