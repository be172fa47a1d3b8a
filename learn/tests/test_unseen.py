"""Objects that the record sees only at their constructors and destructors,
on unseen.json, the run of fixtures/unseen.cpp: a class built, copied and
moved without a word; a class whose destructor is trivial, made again in a
loop; a virtual base beside a member of its own class; and a structured
binding of a tuple-like type of the program's own."""
import json
import pathlib
import unittest

from learn import reasons
from learn.record import format as record_format
from learn.tests import records

RECORDS = pathlib.Path(__file__).resolve().parent / "testdata"

SHELF_FROM_GET = "the `Shelf` from which `get` gives main's `one`"

# (name, type, storage, the row after which it is alive, the first at which
# it is not): one whose constructor writes nothing is built between two rows
# and alive after the earlier; one whose destructor writes nothing is no
# longer alive as the later is written.
OBJECTS = [
    # Built after "punching", destroyed by the throw: alive as no row is
    # written but the one that destroys it.
    ("punch's `stub`", "Ticket", "automatic", 1, 2),
    ("main's `first`", "Ticket", "automatic", 3, 31),
    ("main's `second`", "Ticket", "automatic", 3, 30),
    ("main's `third`", "Ticket", "automatic", 3, 29),
    # Made after "three tickets", so alive as the row that moves from it is.
    ("temporary `Ticket` #1", "Ticket", "temporary", 4, 6),
    # One object each turn; nothing ends the first but the second reusing
    # its storage, nor the second but the loop's end.
    ("main's `spot`", "Point", "automatic", 7, 8),
    ("main's `spot`", "Point", "automatic", 8, 9),
    ("main's `gate`", "Gate", "automatic", 14, 15),
    ("Sign part of main's `gate`", "Sign", "automatic", 10, 19),
    ("Post part of main's `gate`", "Post", "automatic", 12, 17),
    ("`plate` of Post part of main's `gate`", "Sign", "automatic", 11, 18),
    ("`plate` of main's `gate`", "Sign", "automatic", 13, 16),
    ("main's `shelf`", "Shelf", "automatic", 21, 27),
    ("`left` of main's `shelf`", "Book", "automatic", 20, 28),
    ("`right` of main's `shelf`", "Book", "automatic", 21, 27),
    # The binding's own variable: no temporary, and its names are what
    # `get` gives, whatever that is.
    (SHELF_FROM_GET, "Shelf", "automatic", 23, 25),
    (f"`left` of {SHELF_FROM_GET}", "Book", "automatic", 22, 26),
    (f"`right` of {SHELF_FROM_GET}", "Book", "automatic", 23, 25),
]

# (row, its text, the object it works on, what from, the rule of its reason)
ROWS = [
    (2, "Ticket torn", "punch's `stub`", None, "unwound"),
    (5, "Ticket handed over", "main's `third`", "temporary `Ticket` #1", "move-assigned"),
    (6, "Ticket torn", "temporary `Ticket` #1", None, "temporary-destroyed"),
    (7, "Point at 0", "main's `spot`", None, "whole-built"),
    (8, "Point at 1", "main's `spot`", None, "whole-built"),
    (10, "Sign up", "Sign part of main's `gate`", None, "virtual-base-built"),
    (11, "Sign up", "`plate` of Post part of main's `gate`", None, "part-built"),
    (13, "Sign up", "`plate` of main's `gate`", None, "part-built"),
    (16, "Sign down", "`plate` of main's `gate`", None, "part-destroyed"),
    (19, "Sign down", "Sign part of main's `gate`", None, "virtual-base-destroyed"),
    (22, "Book copied", f"`left` of {SHELF_FROM_GET}", "`left` of main's `shelf`", "copied"),
    (25, "Book shut", f"`right` of {SHELF_FROM_GET}", None, "part-destroyed"),
    (30, "Ticket torn", "main's `second`", None, "end-of-block"),
]

# What a row's reason must say, and must not.
SAID = [
    ("a move that wrote nothing is told as made between rows",
     30, ["Being moved from, after row 3"], ["at row 3"]),
    ("the binding's variable lives to its block's end, as a variable does",
     25, ["[stmt.dcl]", f"so {SHELF_FROM_GET} is destroyed now"],
     ["temporary", "full-expression"]),
]


def recorded():
    return record_format.validate(json.loads((RECORDS / "unseen.json").read_text(
        encoding="utf-8")))


class UnseenTest(unittest.TestCase):
    def setUp(self):
        self.record = recorded()
        self.objects = record_format.by_id(self.record)

    def test_each_object_lives_from_its_construction_to_its_end(self):
        self.assertEqual([(records.name_at(self.record, entry), entry["type"],
                           entry["storage"]["kind"],
                           entry["born"], entry["died"]) for entry in self.record["objects"]],
                         OBJECTS)

    def test_each_row_has_its_object_source_and_rule(self):
        rows = {row["row"]: row for row in self.record["rows"]}
        why = dict(zip(rows, reasons.explain(self.record)))
        for number, text, target, source, rule in ROWS:
            with self.subTest(row=number):
                row = rows[number]
                self.assertEqual(row["text"], text)
                self.assertEqual(records.name_at(self.record, self.objects[row["object"]],
                                                 number), target)
                self.assertEqual(records.name_at(self.record, self.objects[row["moved_from"]],
                                                 number)
                                 if row["moved_from"] else None, source)
                self.assertEqual(why[number]["rule"], rule, why[number]["text"])

    def test_a_copy_or_move_that_writes_nothing_is_its_sources(self):
        named = {records.name_at(self.record, entry): entry for entry in self.record["objects"]}
        moves = [(name, records.name_at(self.record, self.objects[move["into"]]), move["kind"],
                  move["first"],
                  move.get("between", False))
                 for name, entry in named.items() for move in entry["moves"]
                 if entry["type"] == "Ticket"]
        self.assertEqual(moves, [
            ("main's `first`", "main's `second`", "copy", 3, True),
            ("main's `second`", "main's `third`", "move", 3, True),
            # Its move assignment writes its row: made at it.
            ("temporary `Ticket` #1", "main's `third`", "move", 5, False)])

    def test_what_each_row_says(self):
        why = dict(zip((row["row"] for row in self.record["rows"]),
                       reasons.explain(self.record)))
        for fault, number, has, lacks in SAID:
            with self.subTest(fault):
                records.check_phrases(self, why[number]["text"], has, lacks)


if __name__ == "__main__":
    unittest.main()
