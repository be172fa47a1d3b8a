"""The recorder against a learner's program recorded under gdb
(learn/tests/fixtures/lifetimes.cpp): every row's object, storage and
statement as the language has them. The record's path comes in
LEARN_FIXTURE_RECORD; the build makes it (target record-fixture-lifetimes)."""
import json
import os
import pathlib
import unittest

from learn.record import format as record_format

# (row, text, the object its operation works on, that object's storage, the
# statement, whether an exception's unwinding runs it)
ROWS = [
    (0, "Part built", "`global`", "static", "Part global;", False),
    (1, "main starts", None, None, 'std::cout << "main starts\\n";', False),
    (2, "Part built", "main's `row[0]`", "automatic", "Part row[2];", False),
    (3, "Part built", "main's `row[1]`", "automatic", "Part row[2];", False),
    (4, "Part built", "`parts[0]` of main's `pair`", "automatic", "Pair pair;", False),
    (5, "Part built", "`parts[1]` of main's `pair`", "automatic", "Pair pair;", False),
    (6, "Pair built", "main's `pair`", "automatic", "Pair pair;", False),
    (7, "Part built", "`inner` of main's `holder`", "automatic", "Holder holder;", False),
    (8, "Valve built", "`valve` of main's `holder`", "automatic", "Holder holder;", False),
    (9, "Part built", "`held` of main's `box`", "automatic", "Box<Part> box;", False),
    (10, "Box built", "main's `box`", "automatic", "Box<Part> box;", False),
    (11, "Valve built", "main's `inner`", "automatic", "Garage::Engine::Valve inner;", False),
    (12, "Valve gone", "main's `inner`", "automatic", "}", False),
    (13, "Part built", "the `Part` in main's `maybe`", "automatic", "maybe.emplace();", False),
    (14, "Part gone", "the `Part` in main's `maybe`", "automatic", "maybe.reset();", False),
    (15, "Part built", "element 0 of main's `parts`", "heap", "std::vector<Part> parts(1);", False),
    (16, "Engine built", "Engine part of the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False),
    (17, "Part built", "`fan` of the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False),
    (18, "Turbo built", "the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False),
    (19, "owned", None, None, 'std::cout << "owned\\n";', False),
    (20, "Turbo gone", "the `Turbo` that main's `owner` owns", "heap", "owner.reset();", False),
    (21, "Part gone", "`fan` of the `Turbo` that main's `owner` owns", "heap", "owner.reset();",
     False),
    (22, "Engine gone", "Engine part of the `Turbo` that main's `owner` owns", "heap",
     "owner.reset();", False),
    (23, "Engine built", "Engine part of the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False),
    (24, "Part built", "`fan` of the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False),
    (25, "Turbo built", "the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False),
    (26, "Turbo gone", "the `Turbo` that main's `raw` points to", "heap", "delete raw;", False),
    (27, "Part gone", "`fan` of the `Turbo` that main's `raw` points to", "heap", "delete raw;",
     False),
    (28, "Engine gone", "Engine part of the `Turbo` that main's `raw` points to", "heap",
     "delete raw;", False),
    (29, "Part copied", "take's parameter `given`", "parameter", "take(global);", False),
    (30, "took a part", None, None,
     'void take(Part given) { std::cout << "took a part\\n"; }', False),
    (31, "Part gone", "take's parameter `given`", "parameter", "take(global);", False),
    (32, "Part built", "the temporary `Part` bound to main's `bound`", "temporary",
     "Part make() { return Part(); }", False),
    (33, "Part built", "temporary `Part` #1", "temporary", "Part make() { return Part(); }",
     False),
    (34, "Part gone", "temporary `Part` #1", "temporary", "make();", False),
    (35, "Valve built", "once's static `kept`", "static", "static Garage::Engine::Valve kept;",
     False),
    (36, "once", None, None, 'std::cout << "once\\n";', False),
    (37, "once", None, None, 'std::cout << "once\\n";', False),
    (38, "Part built", "`first` of main's `faulty`", "automatic", "Faulty faulty;", False),
    (39, "Faulty gives up", "main's `faulty`", "automatic", "Faulty faulty;", False),
    (40, "Part gone", "`first` of main's `faulty`", "automatic", "Faulty faulty;", True),
    (41, "caught no", None, None, 'std::cout << "caught " << error.what() << "\\n";', False),
    (42, "Part built", "unwind's `local`", "automatic", "Part local;", False),
    (43, "Part gone", "unwind's `local`", "automatic", "}", True),
    (44, "caught again", None, None, 'std::cout << "caught again\\n";', False),
    (45, "main ends", None, None, 'std::cout << "main ends\\n";', False),
    (46, "Part gone", "the temporary `Part` bound to main's `bound`", "temporary", "}", False),
    (47, "Part gone", "element 0 of main's `parts`", "heap", "}", False),
    (48, "Box gone", "main's `box`", "automatic", "}", False),
    (49, "Part gone", "`held` of main's `box`", "automatic", "}", False),
    (50, "Valve gone", "`valve` of main's `holder`", "automatic", "}", False),
    (51, "Part gone", "`inner` of main's `holder`", "automatic", "}", False),
    (52, "Pair gone", "main's `pair`", "automatic", "}", False),
    (53, "Part gone", "`parts[1]` of main's `pair`", "automatic", "}", False),
    (54, "Part gone", "`parts[0]` of main's `pair`", "automatic", "}", False),
    (55, "Part gone", "main's `row[1]`", "automatic", "}", False),
    (56, "Part gone", "main's `row[0]`", "automatic", "}", False),
    (57, "Valve gone", "once's static `kept`", "static",
     '~Valve() { std::cout << "Valve gone\\n"; }', False),
    (58, "Part gone", "`global`", "static", '~Part() { std::cout << "Part gone\\n"; }', False),
]


def load():
    path = pathlib.Path(os.environ["LEARN_FIXTURE_RECORD"])
    return record_format.validate(json.loads(path.read_text(encoding="utf-8")))


class FixtureRecordTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.record = load()
        cls.objects = record_format.by_id(cls.record)
        cls.named = {entry["name"]: entry for entry in cls.record["objects"]}

    def test_every_row_is_tied_to_its_object_storage_and_statement(self):
        rows = {row["row"]: row for row in self.record["rows"]}
        self.assertEqual(sorted(rows), [row for row, *_ in ROWS])
        for number, text, name, storage, statement, unwinding in ROWS:
            with self.subTest(row=number, text=text):
                row = rows[number]
                target = self.objects.get(row["object"])
                self.assertEqual(row["text"], text)
                self.assertEqual(target["name"] if target else None, name)
                self.assertEqual(target["storage"]["kind"] if target else None, storage)
                self.assertEqual(row["statement"], statement)
                self.assertEqual(row["unwinding"] is not None, unwinding)

    def test_wholes_live_from_their_last_part_and_their_own_body(self):
        cases = [
            # A whole whose own constructor writes nothing is born when it completes.
            ("main's `holder`", 8, 50),
            ("main's `pair`", 6, 52),
            ("the `Turbo` that main's `owner` owns", 18, 20),
            # A constructor that throws never completes: no lifetime at all.
            ("main's `faulty`", None, None),
        ]
        for name, born, died in cases:
            with self.subTest(name):
                self.assertEqual((self.named[name]["born"], self.named[name]["died"]),
                                 (born, died))
        faulty = self.named["main's `faulty`"]
        self.assertFalse(faulty["construction"]["completed"])
        self.assertEqual([(e["type"], e["left"]) for e in self.record["exceptions"]],
                         [("std::runtime_error", [faulty["id"]]), ("std::logic_error", [])])

    def test_names_come_from_types_not_text(self):
        rows = {row["row"]: row for row in self.record["rows"]}
        cases = [(10, "Box<Part>::Box()", ["Box()"]),
                 (8, "Engine::Valve::Valve()", ["Holder()", "Valve()"]),
                 # One delete, one destructor: the deleting one is not a second call.
                 (27, "Part::~Part()", ["~Turbo()", "~Part()"])]
        for number, running, chain in cases:
            with self.subTest(row=number):
                self.assertEqual(rows[number]["running"]["name"], running)
                self.assertEqual(rows[number]["chain"], chain)
        self.assertEqual(rows[0]["function"], None)  # static initialisation, by no function
        self.assertEqual([rows[n]["phase"] for n in (0, 1, 58)],
                         ["before main", "main", "after main"])
        for row in self.record["rows"]:
            self.assertNotIn("__", json.dumps(row), row["row"])

    def test_the_edit_free_program_has_no_changes(self):
        self.assertIsNone(self.record["changes"])


if __name__ == "__main__":
    unittest.main()
