"""The recorder against a learner's program recorded under gdb
(learn/tests/fixtures/lifetimes.cpp): every row's object, storage and
statement as the language has them. The record's path comes in
LEARN_FIXTURE_RECORD; the build makes it (target record-fixture-lifetimes)."""
import json
import os
import pathlib
import unittest

from learn import reasons
from learn.record import format as record_format
from learn.tests import records

# (row, text, the object its operation works on, that object's storage, the
# statement, whether an exception's unwinding runs it, the rule of its reason)
ROWS = [
    (0, "Part built", "`global`", "static", "Part global;", False, "static-initialised"),
    (1, "main starts", None, None, "std::cout << \"main starts\\n\";", False, "write"),
    (2, "a row begun here, ended here", None, None, "std::cout << \"a row begun here\";", False,
     "write"),
    (3, "Part built", "main's `row[0]`", "automatic", "Part row[2];", False, "whole-built"),
    (4, "Part built", "main's `row[1]`", "automatic", "Part row[2];", False, "whole-built"),
    (5, "Part built", "`parts[0]` of main's `pair`", "automatic", "Pair pair;", False,
     "part-built"),
    (6, "Part built", "`parts[1]` of main's `pair`", "automatic", "Pair pair;", False,
     "part-built"),
    (7, "Pair built", "main's `pair`", "automatic", "Pair pair;", False, "whole-built"),
    (8, "Part built", "`inner` of main's `holder`", "automatic", "Holder holder;", False,
     "part-built"),
    (9, "Valve built", "`valve` of main's `holder`", "automatic", "Holder holder;", False,
     "part-built"),
    (10, "Part built", "`held` of main's `box`", "automatic", "Box<Part> box;", False,
     "part-built"),
    (11, "Box built", "main's `box`", "automatic", "Box<Part> box;", False, "whole-built"),
    (12, "Valve built", "main's `inner`", "automatic", "Garage::Engine::Valve inner;", False,
     "whole-built"),
    (13, "Valve gone", "main's `inner`", "automatic", "}", False, "end-of-block"),
    (14, "Part built", "the `Part` in main's `maybe`", "automatic", "maybe.emplace();", False,
     "optional-emplaced"),
    (15, "Part gone", "the `Part` in main's `maybe`", "automatic", "maybe.reset();", False,
     "optional-reset"),
    (16, "Part built", "element 0 of main's `parts`", "heap",
     "std::vector<Part> parts(1);", False, "element-built"),
    (17, "Engine built", "Engine part of the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False, "part-built"),
    (18, "Part built", "`fan` of the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False, "part-built"),
    (19, "Turbo built", "the `Turbo` that main's `owner` owns", "heap",
     "std::unique_ptr<Garage::Engine> owner(new Garage::Turbo);", False, "heap-built"),
    (20, "owned", None, None, "std::cout << \"owned\\n\";", False, "write"),
    (21, "Turbo gone", "the `Turbo` that main's `owner` owns", "heap", "owner.reset();", False,
     "owned-destroyed"),
    (22, "Part gone", "`fan` of the `Turbo` that main's `owner` owns", "heap",
     "owner.reset();", False, "part-destroyed"),
    (23, "Engine gone", "Engine part of the `Turbo` that main's `owner` owns", "heap",
     "owner.reset();", False, "part-destroyed"),
    (24, "Engine built", "Engine part of the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False, "part-built"),
    (25, "Part built", "`fan` of the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False, "part-built"),
    (26, "Turbo built", "the `Turbo` that main's `raw` points to", "heap",
     "Garage::Engine* raw = new Garage::Turbo;", False, "heap-built"),
    (27, "Turbo gone", "the `Turbo` that main's `raw` points to", "heap", "delete raw;", False,
     "heap-destroyed"),
    (28, "Part gone", "`fan` of the `Turbo` that main's `raw` points to", "heap",
     "delete raw;", False, "part-destroyed"),
    (29, "Engine gone", "Engine part of the `Turbo` that main's `raw` points to", "heap",
     "delete raw;", False, "part-destroyed"),
    (30, "Part copied", "take's parameter `given`", "parameter", "take(global);", False,
     "copied"),
    (31, "took a part", None, None,
     "void take(Part given) { std::cout << \"took a part\\n\"; }", False, "write"),
    (32, "Part gone", "take's parameter `given`", "parameter", "take(global);", False,
     "parameter-destroyed"),
    (33, "Part built", "unnamed `Part` #1", "unnamed", "drop(Part());", False, "unnamed-built"),
    (34, "Part gone", "unnamed `Part` #1", "unnamed", "drop(Part());", False, "unnamed-destroyed"),
    (35, "hello", "main's `quiet`", "automatic",
     "void greet(const Quiet* who) { who->hello(); }", False, "member-call"),
    (36, "Part built", "`hub` of `wheel` of main's `axle`", "automatic", "Axle axle;", False,
     "part-built"),
    (37, "Wheel built", "`wheel` of main's `axle`", "automatic", "Axle axle;", False,
     "part-built"),
    (38, "Axle built", "main's `axle`", "automatic", "Axle axle;", False, "whole-built"),
    (39, "Careful tries", "main's `careful`", "automatic", "Careful careful;", False,
     "whole-built"),
    (40, "Careful recovers", "main's `careful`", "automatic", "Careful careful;", False,
     "whole-built"),
    (41, "Part built", "the temporary `Part` bound to main's `bound`", "temporary",
     "Part make() { return Part(); }", False, "temporary-built"),
    (42, "Part built", "temporary `Part` #1", "temporary",
     "Part make() { return Part(); }", False, "temporary-built"),
    (43, "Part gone", "temporary `Part` #1", "temporary", "make();", False, "temporary-destroyed"),
    (44, "Valve built", "once's static `kept`", "static",
     "static Garage::Engine::Valve kept;", False, "local-static-initialised"),
    (45, "once", None, None, "std::cout << \"once\\n\";", False, "write"),
    (46, "once", None, None, "std::cout << \"once\\n\";", False, "write"),
    (47, "Part built", "`first` of main's `faulty`", "automatic", "Faulty faulty;", False,
     "part-built"),
    (48, "Faulty gives up", "main's `faulty`", "automatic", "Faulty faulty;", False,
     "whole-built"),
    (49, "Part gone", "`first` of main's `faulty`", "automatic", "Faulty faulty;", True,
     "unfinished-part-destroyed"),
    (50, "caught no", None, None, "std::cout << \"caught \" << error.what() << \"\\n\";", False,
     "write"),
    (51, "Part built", "unwind's `local`", "automatic", "Part local;", False, "whole-built"),
    (52, "Part gone", "unwind's `local`", "automatic", "throw std::logic_error(\"out\");",
     True, "unwound"),
    (53, "caught again", None, None, "std::cout << \"caught again\\n\";", False, "write"),
    (54, "main ends", None, None, "std::cout << \"main ends\\n\";", False, "write"),
    (55, "Part gone", "the temporary `Part` bound to main's `bound`", "temporary", "}", False,
     "bound-temporary-destroyed"),
    (56, "Careful gone", "main's `careful`", "automatic", "}", False, "end-of-block"),
    (57, "Part gone", "`hub` of `wheel` of main's `axle`", "automatic", "}", False,
     "part-destroyed"),
    (58, "Part gone", "element 0 of main's `parts`", "heap", "}", False, "element-destroyed"),
    (59, "Box gone", "main's `box`", "automatic", "}", False, "end-of-block"),
    (60, "Part gone", "`held` of main's `box`", "automatic", "}", False, "part-destroyed"),
    (61, "Valve gone", "`valve` of main's `holder`", "automatic", "}", False, "part-destroyed"),
    (62, "Part gone", "`inner` of main's `holder`", "automatic", "}", False, "part-destroyed"),
    (63, "Pair gone", "main's `pair`", "automatic", "}", False, "end-of-block"),
    (64, "Part gone", "`parts[1]` of main's `pair`", "automatic", "}", False, "part-destroyed"),
    (65, "Part gone", "`parts[0]` of main's `pair`", "automatic", "}", False, "part-destroyed"),
    (66, "Part gone", "main's `row[1]`", "automatic", "}", False, "end-of-block"),
    (67, "Part gone", "main's `row[0]`", "automatic", "}", False, "end-of-block"),
    (68, "Valve gone", "once's static `kept`", "static",
     "~Valve() { std::cout << \"Valve gone\\n\"; }", False, "static-destroyed"),
    (69, "Part gone", "`global`", "static", "~Part() { std::cout << \"Part gone\\n\"; }", False,
     "static-destroyed"),
]


def load():
    path = pathlib.Path(os.environ["LEARN_FIXTURE_RECORD"])
    return record_format.validate(json.loads(path.read_text(encoding="utf-8")))


class FixtureRecordTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.record = load()
        cls.objects = record_format.by_id(cls.record)
        cls.named = {records.name_at(cls.record, entry): entry for entry in cls.record["objects"]}

    def test_every_row_is_tied_to_its_object_storage_and_statement(self):
        rows = {row["row"]: row for row in self.record["rows"]}
        self.assertEqual(sorted(rows), [row for row, *_ in ROWS])
        rules = [reason["rule"] for reason in reasons.explain(self.record)]
        for (number, text, name, storage, statement, unwinding, rule), why in zip(ROWS, rules):
            with self.subTest(row=number, text=text):
                row = rows[number]
                target = self.objects.get(row["object"])
                self.assertEqual(row["text"], text)
                self.assertEqual(records.name_at(self.record, target) if target else None, name)
                self.assertEqual(target["storage"]["kind"] if target else None, storage)
                self.assertEqual(row["statement"], statement)
                self.assertEqual(row["unwinding"] is not None, unwinding)
                self.assertEqual(why, rule)

    def test_wholes_live_from_their_last_part_and_their_own_body(self):
        cases = [
            # A whole whose own constructor writes nothing is born when it completes.
            ("main's `holder`", 9, 61),
            ("main's `pair`", 7, 63),
            ("the `Turbo` that main's `owner` owns", 19, 21),
            # An exception caught inside a constructor leaves it to complete.
            ("main's `careful`", 40, 56),
            # A constructor that an exception leaves never completes: no lifetime.
            ("main's `faulty`", None, None),
        ]
        for name, born, died in cases:
            with self.subTest(name):
                self.assertEqual((self.named[name]["born"], self.named[name]["died"]),
                                 (born, died))
        faulty = self.named["main's `faulty`"]
        self.assertFalse(faulty["construction"]["completed"])
        self.assertEqual([(e["type"], e["left"]) for e in self.record["exceptions"]],
                         [("int", []), ("std::runtime_error", [faulty["id"]]),
                          ("std::logic_error", [])])
        # A part's whole is the nearest that holds it.
        self.assertEqual(self.named["`hub` of `wheel` of main's `axle`"]["whole"],
                         self.named["`wheel` of main's `axle`"]["id"])

    def test_names_come_from_types_not_text(self):
        rows = {row["row"]: row for row in self.record["rows"]}
        cases = [(11, "Box<Part>::Box()", ["Box()"]),
                 (9, "Engine::Valve::Valve()", ["Holder()", "Valve()"]),
                 # One delete, one destructor: the deleting one is not a second call.
                 (28, "Part::~Part()", ["~Turbo()", "~Part()"])]
        for number, running, chain in cases:
            with self.subTest(row=number):
                self.assertEqual(rows[number]["running"]["name"], running)
                self.assertEqual(rows[number]["chain"], chain)
        self.assertEqual(rows[0]["function"], None)  # static initialisation, by no function
        self.assertEqual([rows[n]["phase"] for n in (0, 1, 69)],
                         ["before main", "main", "after main"])
        for row in self.record["rows"]:
            self.assertNotIn("__", json.dumps(row), row["row"])

    def test_the_edit_free_program_has_no_changes(self):
        self.assertIsNone(self.record["changes"])


if __name__ == "__main__":
    unittest.main()
