"""Where the recorder places objects, on recorded runs (testdata/): only what
holds an object is read, and two objects alive at one row never share a name.

places.json is places.cpp's run: a vector declared after the first row (whose
bytes until then are whatever the stack held), a vector inside a range-`for`'s
body, a vector that grows into new storage, a `std::array`, and a recursive
function's local. silent.json is silent.cpp's: objects whose constructors
and destructors write nothing. held.json is held.cpp's: objects that a class's
own members hold, and a vector's inside a vector. handover.json is
handover.cpp's: objects whose place changes during their lives, a
`std::unique_ptr`'s object moved to another, an object returned by the named
return value optimisation, and a vector's elements moved to new storage.
makers.json is makers.cpp's: objects made before what holds them holds them,
the elements of a map, a tuple and an initializer_list, and what `std::sort`
keeps aside. together.json is together.cpp's: objects of one place alive at
once, made by placement new-expressions in one array of bytes, returned by
the named return value optimisation while another call of the function runs,
owned by a `std::unique_ptr` parameter that the function returns, and by the
`std::unique_ptr` member of a vector's element that is moved without a word."""
import json
import pathlib
import unittest

from learn import reasons
from learn.page import make_page
from learn.record import format as record_format
from learn.record import naming
from learn.tests import records
from learn.tests import testdata

RECORDS = pathlib.Path(__file__).resolve().parent / "testdata"


def recorded(name):
    return record_format.validate(json.loads((RECORDS / f"{name}.json").read_text(
        encoding="utf-8")))


def held_from(entry):
    """The row from which a variable holds or reaches `entry`: what
    `std::make_unique` makes is named by what makes it until then."""
    return next(place["from"] for place in entry["places"] if place["kind"] == "variable")


class PlacesTest(unittest.TestCase):
    def test_each_row_names_the_object_it_works_on(self):
        record = recorded("places")
        objects = record_format.by_id(record)
        rows = {row["row"]: row for row in record["rows"]}
        old, new = "in its 1st storage", "in its 2nd storage"
        cases = [
            (0, "Tile 1 made", f"element 0 of main's `floor` {old}", None),
            (1, "Tile 2 made", f"element 1 of main's `floor` {new}", None),
            # The old element 0 and the new one are both alive here.
            (2, "Tile 1 moved", f"element 0 of main's `floor` {new}",
             f"element 0 of main's `floor` {old}"),
            (3, "Tile 1 gone", f"element 0 of main's `floor` {old}", None),
            # Declared after the first row: read once its declaration has run.
            (4, "Tile 3 made", "element 0 of main's `wall`", None),
            (5, "looked at 1", None, None),
            (6, "looked at 2", None, None),
            (7, "Mark made", "main's `pair[0]`", None),
            (8, "Mark made", "main's `pair[1]`", None),
            (9, "Mark made", "climb's `rung` in its 1st call", None),
            (10, "Mark made", "climb's `rung` in its 2nd call", None),
            (11, "Mark gone", "climb's `rung` in its 2nd call", None),
            (12, "Mark gone", "climb's `rung` in its 1st call", None),
            (13, "done", None, None),
            (14, "Mark gone", "main's `pair[1]`", None),
            (15, "Mark gone", "main's `pair[0]`", None),
            (16, "Tile 3 gone", "element 0 of main's `wall`", None),
            (17, "Tile 1 gone", f"element 0 of main's `floor` {new}", None),
            (18, "Tile 2 gone", f"element 1 of main's `floor` {new}", None),
        ]
        self.assertEqual(sorted(rows), [number for number, *_ in cases])
        self.assertEqual(record["exit"], {"status": 0, "signal": None, "stopped": None})
        for number, text, name, source in cases:
            with self.subTest(row=number):
                row = rows[number]
                self.assertEqual(row["text"], text)
                self.assertEqual(records.name_at(record, objects[row["object"]],
                                                 row["row"]) if row["object"] else None,
                                 name)
                self.assertEqual(records.name_at(record, objects[row["moved_from"]],
                                                 row["row"]) if row["moved_from"]
                                 else None, source)

    def test_a_name_is_the_place_in_force_at_its_row(self):
        record = recorded("handover")
        objects = record_format.by_id(record)
        first, second = "the `Token` that main's `first` owns", \
            "the `Token` that main's `second` owns"
        old, new = "in its 1st storage", "in its 2nd storage"
        cases = [
            (0, "Token made", first, None),
            (1, "Token shown", first, None),
            # Moved from `first` to `second` by the row before, which writes nothing.
            (2, "Token shown", second, None),
            (3, "Token made", "forge's `made`", None),
            (4, "Token shown", "forge's `made`", None),
            # Returned by the named return value optimisation: the caller's now.
            (5, "Token shown", "main's `kept`", None),
            (6, "Stone 1 made", f"element 0 of main's `pile` {old}", None),
            (7, "Stone 2 made", f"element 1 of main's `pile` {new}", None),
            (8, "Stone 1 moved", f"element 0 of main's `pile` {new}",
             f"element 0 of main's `pile` {old}"),
            (9, "Stone 1 gone", f"element 0 of main's `pile` {old}", None),
            (10, "done", None, None),
            (11, "Stone 1 gone", f"element 0 of main's `pile` {new}", None),
            (12, "Stone 2 gone", f"element 1 of main's `pile` {new}", None),
            (13, "Token gone", "main's `kept`", None),
            (14, "Token gone", second, None),
        ]
        self.assertEqual([(row["row"], row["text"]) for row in record["rows"]],
                         [case[:2] for case in cases])
        for (number, _, name, source), row in zip(cases, record["rows"]):
            with self.subTest(row=number):
                self.assertEqual([records.name_at(record, objects[row[field]], number)
                                  if row[field] else None
                                  for field in ("object", "moved_from")], [name, source])

    def test_an_object_is_named_by_what_holds_it_only_once_it_does(self):
        record = recorded("makers")
        objects = record_format.by_id(record)
        row, box = "main's `row`", "element 0 of main's `box`"
        sort, loose = "the `Coin` made within `std::sort`", "main's `loose` points to"
        ranged, kept = "the range of main's `for` on line 58", "main's `kept` owns"
        cases = [
            # A map's element is a pair; the Coin is its mapped value.
            (0, "Coin 70 made", "`second` of the element with key `7` of main's `byNumber`", None),
            (1, "Coin 3 made", "main's `spare`", None),
            (2, "Coin 4 made", "temporary `Coin` #1", None),
            # A tuple's elements from 0, as `std::get` counts them.
            (3, "Coin 3 copied", "element 1 of main's `both`", "main's `spare`"),
            (4, "Coin 4 moved", "element 0 of main's `both`", "temporary `Coin` #1"),
            (5, "Coin 4 gone", "temporary `Coin` #1", None),
            (6, "Coin 2 made", f"element 0 of {row}", None),
            (7, "Coin 1 made", f"element 1 of {row}", None),
            # Made by a function whose name the library reserves: by the one called.
            (8, "Coin 1 moved", sort, f"element 1 of {row}"),
            (9, "Coin 2 assigned", f"element 1 of {row}", f"element 0 of {row}"),
            (10, "Coin 1 assigned", f"element 0 of {row}", sort),
            (11, "Coin 1 gone", sort, None),
            (12, "sorted", None, None),
            # Made before the smart pointer that will own it exists, or is in the vector.
            (13, "Coin 5 made", "the `Coin` that `std::make_unique` makes", None),
            (14, "Coin 6 made", "the `Coin` that `std::make_unique` makes #2", None),
            (15, "Coin 5 gone", f"the `Coin` that {box} in its 1st storage owns", None),
            (16, "erased", None, None),
            # Made by the declaration of the pointer that then points to it.
            (17, "Coin 8 made", f"Coin part of the `Gold` that {loose}", None),
            (18, "Gold 8 made", f"the `Gold` that {loose}", None),
            (19, "Gold 8 gone", f"the `Gold` that {loose}", None),
            (20, "Coin 8 gone", f"Coin part of the `Gold` that {loose}", None),
            # Made where the deleted one was, by the declaration of the smart
            # pointer (to its base) that owns it: `loose` points to nothing.
            (21, "Coin 9 made", f"Coin part of the `Gold` that {kept}", None),
            (22, "Gold 9 made", f"the `Gold` that {kept}", None),
            # Made in `first`'s vector, which the move of `first` hands to `second`.
            (23, "Coin 10 made", "the `Coin` that `std::vector::emplace_back` makes", None),
            (24, "done", None, None),
            # Of the array behind the range's initializer_list.
            (25, "Coin 11 made", f"element 0 of {ranged}", None),
            (26, "at 11", None, None),
            (27, "Coin 11 gone", f"element 0 of {ranged}", None),
            (28, "Coin 10 gone", "element 0 of `coins` of main's `second`", None),
            (29, "Gold 9 gone", f"the `Gold` that {kept}", None),
            (30, "Coin 9 gone", f"Coin part of the `Gold` that {kept}", None),
            # The erase moved it, with its owner, to element 0.
            (31, "Coin 6 gone", f"the `Coin` that {box} in its 2nd storage owns", None),
            (32, "Coin 1 gone", f"element 0 of {row}", None),
            (33, "Coin 2 gone", f"element 1 of {row}", None),
            (34, "Coin 4 gone", "element 0 of main's `both`", None),
            (35, "Coin 3 gone", "element 1 of main's `both`", None),
            (36, "Coin 3 gone", "main's `spare`", None),
            (37, "Coin 70 gone", "`second` of the element with key `7` of main's `byNumber`", None),
        ]
        self.assertEqual([(row["row"], row["text"]) for row in record["rows"]],
                         [case[:2] for case in cases])
        for (number, _, name, source), made in zip(cases, record["rows"]):
            with self.subTest(row=number):
                self.assertEqual([records.name_at(record, objects[made[field]], number)
                                  if made[field] else None
                                  for field in ("object", "moved_from")], [name, source])

    def test_each_stage_shows_the_name_in_force_at_its_row(self):
        record = recorded("handover")
        explained = reasons.explain(record)
        cases = [
            (0, ["main's `first`"], ["main's `second`"]),
            (3, ["forge's `made`"], ["main's `kept`"]),
            (13, ["so main's `kept` is destroyed"], ["forge's `made`"]),
            (14, ["smart pointer main's `second` owns it"], ["main's `first`"]),
        ]
        for number, has, lacks in cases:
            with self.subTest(row=number):
                records.check_phrases(self, explained[number]["text"], has, lacks)
        names = make_page.page_data(record)["names"]
        token = record["rows"][0]["object"]
        self.assertEqual([name["name"] for name in names[token]["names"]],
                         ["the `Token` that main's `first` owns",
                          "the `Token` that main's `second` owns"])
        self.assertEqual(names[token]["names"][1]["from"], 2)

    def test_objects_that_write_nothing_live_from_construction_to_destruction(self):
        record = recorded("silent")
        named = {records.name_at(record, entry): entry for entry in record["objects"]}
        rows = [row["text"] for row in record["rows"]]
        self.assertEqual(rows, ["start", "shining", "Lamp on", "no blank label", "spare made",
                                "end", "Lamp off"])
        # (name, storage, the row after which it is alive, the first at
        # which it is not): built after "start" and gone after "shining",
        # it is alive as "shining" is written, and no other: (0, 2).
        cases = [
            ("main's `first`", "automatic", 0, 7),
            ("shine's `note`", "automatic", 0, 2),
            ("`label` of main's `lamp`", "automatic", 1, 7),
            ("main's `lamp`", "automatic", 2, 6),
            ("main's `copy`", "automatic", 2, 6),
            ("the `Label` that main's `spare` points to", "heap", 3, 5),
            # An exception left its constructor: never alive.
            ("main's `blank`", "automatic", None, None),
        ]
        self.assertEqual(sorted(named), sorted(name for name, *_ in cases))
        for name, storage, born, died in cases:
            with self.subTest(name):
                entry = named[name]
                self.assertEqual((entry["storage"]["kind"], entry["born"], entry["died"]),
                                 (storage, born, died))
        blank = named["main's `blank`"]
        self.assertFalse(blank["construction"]["completed"])
        self.assertEqual([(e["type"], e["left"]) for e in record["exceptions"]],
                         [("std::invalid_argument", [blank["id"]])])
        self.assertEqual(named["`label` of main's `lamp`"]["whole"],
                         named["main's `lamp`"]["id"])

    def test_what_a_member_holds_is_named_by_it(self):
        record = recorded("held")
        cases = [
            # (name, what owns it, and which)
            # Returned, its place is the caller's variable: two calls, two names.
            ("reprint's `copy`", None, None),
            ("element 0 of `pages` of main's `book`", "`pages` of main's `book`", "container"),
            ("the `Page` that main's `book.cover` owns", "main's `book.cover`",
             "smart pointer"),
            ("element 1 of `pages` of main's `book`", "`pages` of main's `book`", "container"),
            # In a vector of vectors, the inner vector holds it.
            ("element 0 of element 0 of main's `shelves`", "element 0 of main's `shelves`",
             "container"),
            ("reprint's `copy`", None, None),
        ]
        names = naming.Names(record)
        self.assertEqual([(records.name_at(record, entry, held_from(entry)),
                           entry["storage"]["owned_by"] and
                           names.place(entry["storage"]["owned_by"], 0),
                           entry["storage"]["owner"]) for entry in record["objects"]
                          if entry["type"] == "Page"], cases)

    def test_a_pointers_objects_one_after_another_are_numbered(self):
        record = recorded("held")
        self.assertEqual([records.name_at(record, entry, held_from(entry))
                          for entry in record["objects"] if entry["type"] == "Tag"],
                         ["the 1st `Tag` that main's `label` owns",
                          "the 2nd `Tag` that main's `label` owns"])

    def test_objects_of_one_place_are_told_apart_and_handed_on_by_a_return(self):
        record = recorded("together")
        objects = record_format.by_id(record)
        first, second = "the 1st `Lamp` made in rack's `slots`", \
            "the 2nd `Lamp` made in rack's `slots`"
        row = "wire's `row`"
        # row, its text, the names of the objects alive at it
        cases = [
            (1, "Lamp 30 lit", [first, second]),
            (3, "Lamp 30 out", [first]),
            # Made after the two died: the only one there, and numbered by none.
            (5, "Lamp 20 lit", ["the `Lamp` made in rack's `slots`"]),
            (7, "Lamp 40 lit", ["order's `wanted`"]),
            # The 1st call returned it to `first`, and the 2nd call's local lives.
            (8, "Lamp 60 lit", ["shop's `first`", "order's `wanted`"]),
            (10, "Lamp 60 out", ["shop's `first`", "the exception object `Lamp`"]),
            (16, "checking 5", ["the `Lamp` that check's parameter `lent` owns"]),
            # `return lent;` moved it into the caller's: the parameter owns nothing.
            (17, "back 5", ["the `Lamp` that lend's `back` owns"]),
            (20, "Lamp 2 lit", [f"element 0 of {row} in its 1st storage",
                                f"the `Lamp` that `bulb` of element 0 of {row} in its 1st storage "
                                "owns", f"element 1 of {row} in its 2nd storage",
                                "the `Lamp` that `std::make_unique` makes #3",
                                f"element 0 of {row} in its 2nd storage", "wire's `loose`"]),
            # Its whole moved, by the vector's growth and then into `loose`,
            # without a word: the old element 0 is dead, `loose.bulb` owns it.
            (21, "loose holds 1", ["the `Lamp` that wire's `loose.bulb` owns",
                                   f"element 1 of {row} in its 2nd storage",
                                   f"the `Lamp` that `bulb` of element 1 of {row} in its 2nd "
                                   "storage owns", f"element 0 of {row} in its 2nd storage",
                                   "wire's `loose`"]),
        ]
        rows = {row["row"]: row for row in record["rows"]}
        for number, text, alive in cases:
            with self.subTest(row=number):
                self.assertEqual(rows[number]["text"], text)
                self.assertEqual([records.name_at(record, objects[each], number)
                                  for each in rows[number]["alive"]], alive)

    def test_no_two_objects_alive_at_one_row_share_a_name(self):
        for name in testdata.RECORDS:
            record = recorded(name)
            objects = record_format.by_id(record)
            for row in record["rows"]:
                names = [records.name_at(record, objects[number],
                                         row["row"]) for number in row["alive"]]
                with self.subTest(record=name, row=row["row"]):
                    self.assertEqual(len(names), len(set(names)), names)


if __name__ == "__main__":
    unittest.main()
