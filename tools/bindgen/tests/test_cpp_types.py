"""Which written types name engine objects."""

import unittest

import support  # noqa: F401  (puts the generator on the path)
from cpp_types import pointee, referenced_classes


class PointeeTest(unittest.TestCase):
    def test_object_pointers_name_their_class(self):
        self.assertEqual("Node", pointee("Node*"))
        self.assertEqual("ui::Widget", pointee("const ui::Widget*"))

    def test_pointers_to_standard_and_scalar_types_name_none(self):
        for ctype in ("std::string*", "const char*", "float*", "GLuint*"):
            self.assertIsNone(pointee(ctype), ctype)
        self.assertEqual([], referenced_classes("std::string*"))


if __name__ == "__main__":
    unittest.main()
