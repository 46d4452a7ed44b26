"""Small description trees written to a temporary folder for the tests."""

import os
import shutil
import sys
import tempfile
import textwrap
import unittest

BINDGEN_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if BINDGEN_DIR not in sys.path:
    sys.path.insert(0, BINDGEN_DIR)


class TreeTest(unittest.TestCase):
    """A fresh folder per test; write() puts a description into it."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bindgen-test-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text).lstrip("\n"))
        return path

    def load_module(self, files):
        """Writes {relative path: text}, then reads the tree's one module
        with the C++ names of its classes assigned."""
        from description import load_tree
        import bindgen
        for relative, text in files.items():
            self.write(relative, text)
        (module,) = load_tree(self.root)
        bindgen.assign_cpp_names([module])
        return module

