"""What the probe works out from gdb's names and numbers, without gdb: which
listed functions are a class's own constructors and destructors, and which
three pointers can be a vector's."""
import unittest

from learn.record import members


class MembersTest(unittest.TestCase):
    def test_special_members_are_found_in_gdbs_list_of_functions(self):
        # (a declaration as `info functions` lists it, its name, which kind)
        cases = [
            ("void Mark::Mark();", "Mark::Mark()", "constructor"),
            ("void Tile::Tile(Tile&&);", "Tile::Tile(Tile&&)", "constructor"),
            ("void Mark::~Mark();", "Mark::~Mark()", "destructor"),
            ("void app::Box<app::Quiet>::Box(app::Box<app::Quiet> const&);",
             "app::Box<app::Quiet>::Box(app::Box<app::Quiet> const&)", "constructor"),
            ("void app::Box<app::Quiet>::~Box();", "app::Box<app::Quiet>::~Box()",
             "destructor"),
            ("void Outer::Inner::Inner(int);", "Outer::Inner::Inner(int)", "constructor"),
            # A constructor template's instance.
            ("void Box<D>::Box<int>(int);", "Box<D>::Box<int>(int)", "constructor"),
            # None: a member named as another class, a free function.
            ("Note &Note::operator=(Note const&);", "Note::operator=(Note const&)",
             "assignment"),
            ("Box<D> &Box<D>::operator=(Box<D>&&);", "Box<D>::operator=(Box<D>&&)",
             "assignment"),
            ("void Lamp::Label(int);", "Lamp::Label(int)", None),
            ("void climb(int);", "climb(int)", None),
            ("int main();", "main()", None),
            ("std::vector<int, std::allocator<int> > make(std::pair<int, int>);",
             "make(std::pair<int, int>)", None),
            ("static void __static_initialization_and_destruction_0(int, int);",
             "__static_initialization_and_destruction_0(int, int)", None),
        ]
        for declaration, name, kind in cases:
            with self.subTest(declaration):
                self.assertEqual(members.declared_name(declaration), name)
                self.assertEqual(members.special_member(name), kind)
        self.assertEqual(members.class_of("app::Box<app::Quiet>::~Box()"), "app::Box<app::Quiet>")

    def test_only_pointers_a_vector_can_have_are_followed(self):
        # (start, finish, end of storage, element size, whether a vector's)
        cases = [
            (0x1000, 0x1000, 0x1000, 8, True),       # empty, no storage
            (0x1000, 0x1008, 0x1010, 8, True),       # one of two
            (0x1000, 0x1010, 0x1010, 8, True),       # full
            # A stack's leftover bytes: finish past the end, as seen in practice.
            (0x7ffff7e16e48, 0x7ffff7e171a0, 0x7ffff7e17080, 4, False),
            (0x1010, 0x1000, 0x1010, 8, False),      # finish before start
            (0x1000, 0x1004, 0x1010, 8, False),      # half an element
            (0x1000, 0x1000, 0x100c, 8, False),      # storage not whole elements
            (0x1000, 0x1000, 0x1000 + (1 << 40), 8, False),  # more than memory holds
            (0x1000, 0x1000, 0x1000, 0, False),      # elements of no size
        ]
        for low, used, high, size, expected in cases:
            with self.subTest(low=hex(low), used=hex(used), high=hex(high), size=size):
                self.assertEqual(members.vector_bounds(low, used, high, size), expected)


if __name__ == "__main__":
    unittest.main()
