"""What a stand-in keeps from an object setter: a counted holder for a
class some description registers, an uncounted one, which says so, for a
class the stand-in only declares (no count to keep: nothing defines it)."""

import unittest

import support  # noqa: F401  (puts the generator on the path)
from emit_standins import stored_cpp


class StandinHolderTest(unittest.TestCase):
    def test_a_registered_class_is_held_counted(self):
        self.assertEqual(stored_cpp("Sprite*", "veng"), "veng::RefPtr<veng::Sprite>")

    def test_a_class_only_declared_is_held_uncounted(self):
        self.assertEqual(stored_cpp("Gadget*", "veng", declared_only=frozenset({"veng::Gadget"})),
                         "veng::UncountedPtr<veng::Gadget>")
        self.assertEqual(stored_cpp("Sprite*", "veng", declared_only=frozenset({"veng::Gadget"})),
                         "veng::RefPtr<veng::Sprite>")


if __name__ == "__main__":
    unittest.main()
