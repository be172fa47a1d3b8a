"""What the probe works out from gdb's names and numbers, without gdb: which
listed functions are a class's own constructors and destructors, which
three pointers can be a vector's, and what a std::function's target is."""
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

    def test_a_std_functions_target_is_known_by_its_managers_name(self):
        # (gdb's text of the manager, the type of the object asked about,
        # whether it is the target's): gdb names a closure's class
        # "struct {...}", and an empty std::function's manager is null.
        handler = "0x5555 <std::_Function_handler<{}>::_M_manager(std::_Any_data&)>"
        cases = [
            (handler.format("int (), Pace"), "Pace", True),
            (handler.format("int (int), Pace"), "Seed", False),
            (handler.format("void (std::pair<int, int>), Box<Pace>"), "Box<Pace>", True),
            (handler.format("int(), plant()::<lambda()> "), "struct {...}", True),
            (handler.format("int(), plant()::<lambda()> "), "Pace", False),
            (handler.format("int (), Pace"), "struct {...}", False),
            ("0x0", "Pace", False),
        ]
        for manager, type_name, expected in cases:
            with self.subTest(manager=manager, type=type_name):
                self.assertEqual(members.holds_target(manager, type_name), expected)

    def test_only_short_plain_keys_name_a_maps_element(self):
        # gdb's text of a key: the key's text in a name, or None.
        cases = [
            ("7", "7"), ("-3", "-3"), ("true", "true"), ("Colour::red", "Colour::red"),
            ("65 'A'", "'A'"), ("39 '\\''", "'\\''"), ('"bolt"', '"bolt"'),
            ('"say \\"hi\\""', '"say \\"hi\\""'),
            ("{x = 1, y = 2}", None), ("0x4052a0", None), ("0x4052a0 <table>", None),
            ('"' + "a" * 40 + '"', None), ("", None), ("1.5", None),
        ]
        for printed, expected in cases:
            with self.subTest(printed=printed):
                self.assertEqual(members.key_text(printed), expected)


if __name__ == "__main__":
    unittest.main()
