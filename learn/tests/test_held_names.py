"""The names of objects that something the program holds keeps for it, as
the places of those holders say them at each row, on lockers.json (the run
of fixtures/lockers.cpp): the value of an optional or a variant that is a
member, a member of a member or a member of a container's element; what a
variant's assignment makes inside the library; and a vector's element after
a swap or a move of its whole hands the vector's storage on; and what a
map's shared_ptr owns and a weak_ptr watches, and the targets of two
std::functions swapped."""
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

# (row, the name of the object its operation works on, the statement, the
# rule of its reason)
ROWS = [
    # An optional member's value lives in the member, not as a temporary.
    (1, "the `Lens` in fit's `camera.fitted`", "camera.fitted = spare;", "copied"),
    (2, "the `Lens` in fit's `camera.fitted`", "camera.fitted = spare;", "copy-assigned"),
    (3, "the `Lens` in fit's `kit.body.fitted`", "kit.body.fitted.emplace(4);",
     "optional-emplaced"),
    (4, "the `Lens` in fit's `hook.hung`", "hook.hung = spare;", "copied"),
    (5, "the `Lens` in fit's `hook.hung`", "}", "variant-destroyed"),
    (6, "the `Lens` in fit's `kit.body.fitted`", "}", "optional-destroyed"),
    (7, "the `Lens` in fit's `camera.fitted`", "}", "optional-destroyed"),
    (9, "the `Lens` in `fitted` of element 0 of shelve's `shelf`", "shelf[0].fitted.emplace(8);",
     "optional-emplaced"),
    (10, "the `Lens` in `fitted` of element 0 of shelve's `shelf`", "}", "optional-destroyed"),
    # The copy that a variant's assignment makes first, inside the library.
    (13, "the `Strap` made within `std::variant::operator=`", "left = right;", "copied"),
    (15, "the `Strap` in hang's `left`", "left = right;", "moved"),
    (16, "the `Strap` made within `std::variant::operator=`", "left = right;",
         "library-destroyed"),
    # Named as the element of the vector the statement builds it into,
    # and by the vector that holds it after the swap.
    (19, "element 0 of `films` of trade's `mine`", "mine.films.emplace_back(24);",
     "element-built"),
    (20, "element 0 of `films` of trade's `mine`", "mine.films.front().wind();", "member-call"),
    (22, "element 0 of `films` of trade's `yours`", "}", "element-destroyed"),
    # Seen in no vector before its whole is moved: named by what made it.
    (23, "the `Film` that `std::vector::emplace_back` makes", "first.films.emplace_back(12);",
     "element-built"),
    (24, "element 0 of `films` of hand's `second`", "}", "element-destroyed"),
    # A swap of two std::functions exchanges their targets.
    (29, "the target of click's `first`", "std::function<void()> first = Timer(10);", "copied"),
    (35, "the target of click's `second`", "}", "function-target-destroyed"),
    (36, "the target of click's `first`", "}", "function-target-destroyed"),
]

# (row, what its reason says, what it must not say)
SAID = [
    (1, ["this assignment builds the `Lens` in fit's `camera.fitted`", "[optional.assign]"],
     ["temporary", "reference"]),
    (4, ["[variant.assign]"], ["temporary"]),
    (6, ["inside the storage of fit's `kit.body.fitted`"], ["bound", "full-expression"]),
    (7, ["inside the storage of fit's `camera.fitted`"], ["bound", "full-expression"]),
    # The optional, not the vector, destroys what it holds.
    (10, ["[optional.dtor]", "inside the storage of `fitted` of element 0 of shelve's `shelf`"],
     ["[container.requirements.general]"]),
    (13, ["a function that `std::variant::operator=` calls"], ["_Copy_assign_base", "__"]),
    (22, ["storage that the container `films` of trade's `yours` holds"], ["`mine`"]),
    # The vector it is built into is not the one the record sees it in.
    (23, ["does not see which variable the container is"], ["`second`", "`first`"]),
    (24, ["storage that the container `films` of hand's `second` holds"], ["`first`"]),
]


def recorded():
    return record_format.validate(json.loads(RECORD.read_text(encoding="utf-8")))


class HeldNamesTest(unittest.TestCase):
    def test_each_row_names_its_object_as_its_holder_is_then(self):
        record = recorded()
        objects = record_format.by_id(record)
        rows = {row["row"]: row for row in record["rows"]}
        why = dict(zip(rows, reasons.explain(record)))
        for number, target, statement, rule in ROWS:
            with self.subTest(row=number):
                row = rows[number]
                self.assertEqual(records.name_at(record, objects[row["object"]], number), target)
                self.assertEqual(row["statement"], statement)
                self.assertEqual(why[number]["rule"], rule, why[number]["text"])

    def test_each_reason_says_where_the_object_is(self):
        record = recorded()
        why = dict(zip((row["row"] for row in record["rows"]), reasons.explain(record)))
        for number, has, lacks in SAID:
            with self.subTest(row=number):
                records.check_phrases(self, why[number]["text"], has, lacks)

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
