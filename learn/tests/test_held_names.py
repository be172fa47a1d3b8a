"""The names of objects that something the program holds keeps for it, on
lockers.json (the run of fixtures/lockers.cpp, whose rows test_kinds.py
checks one by one): what a map's shared_ptr owns and a weak_ptr watches, no
name the library keeps for itself, and a library's function named by the
one the program called."""
import json
import pathlib
import unittest

from learn import reasons
from learn.reasons import library
from learn.record import format as record_format
from learn.record import naming
from learn.tests import records
from learn.tests.generated import invariants

RECORD = pathlib.Path(__file__).resolve().parent / "testdata" / "lockers.json"


def recorded():
    return record_format.validate(json.loads(RECORD.read_text(encoding="utf-8")))


class HeldNamesTest(unittest.TestCase):
    def test_what_a_map_element_owns_is_named_by_the_element_not_by_a_weak_ptr(self):
        # The map's shared_ptr owns the Lens; the weak_ptr that watches it
        # neither owns it nor names it.
        record = recorded()
        row = record["rows"][26]
        self.assertEqual(row["statement"], "rack.erase(1);")
        self.assertEqual(records.name_at(record, record_format.by_id(record)[row["object"]], 26),
                         "the `Lens` that `second` of the element with key `1` of glance's "
                         "`rack` owns")

    def test_no_name_the_library_keeps_for_itself_is_shown(self):
        record = recorded()
        shown = {key: value for key, value in record.items() if key not in invariants.UNSHOWN}
        names = naming.Names(record)
        text = json.dumps([shown, reasons.explain(record),
                           [names.changes(entry["id"]) for entry in record["objects"]]])
        self.assertEqual(invariants.RESERVED.findall(text), [])

    def test_a_library_function_is_named_without_the_library_own_scopes(self):
        # (the function whose frame holds the object, the function the
        # program called, the object's name, the frame a reason names)
        cases = [
            ("std::swap", "std::swap", "the `Lens` that `std::swap` makes", "`std::swap`"),
            ("std::__insertion_sort<__normal_iterator<Lens*, std::vector<Lens> >", "std::sort",
             "the `Lens` made within `std::sort`", "a function that `std::sort` calls"),
            ("std::__detail::__variant::_Copy_assign_base<false, Lens, Strap>::operator=",
             "std::variant::operator=", "the `Lens` made within `std::variant::operator=`",
             "a function that `std::variant::operator=` calls"),
            ("std::_Rb_tree<int, Lens>::_M_insert", None,
             "the `Lens` that a function of the standard library makes",
             "a function of the standard library"),
        ]
        for function, via, name, frame in cases:
            with self.subTest(function=function):
                place = {"kind": "library", "function": function, "number": 1,
                         **({"via": via} if via else {})}
                self.assertEqual(naming.Names({"objects": [], "rows": []}).place(place, 0, "Lens"),
                                 name)
                row = {"running": {"via": via} if via else {}}
                entry = {"storage": {"kind": "library", "function": function}}
                self.assertEqual(library.frame(row, entry), frame)


if __name__ == "__main__":
    unittest.main()
