"""From the probe's facts to the record, without gdb: identities, lives,
causes, names and exceptions, on small runs described event by event."""
import pathlib
import shutil
import tempfile
import unittest

from learn.record import build, facts, naming
from learn.record.sources import Sources
from learn.tests import records

MAIN = "int main() {\n  D d;\n  {\n    D t = D();\n  }\n}\n"
D1, D2, T = 0x10, 0x20, 0x30


def ref(address, cls="D"):
    return facts.reference(address, f"demo::{cls}", 8, cls)


def frame(name, line, this=None, kind=None, cls="D", sp=0, source=None, artificial=False,
          deleting=False):
    function = {"name": name, "kind": kind or ("function" if this is None else "member"),
                "class": cls if this is not None else None, "deleting": deleting,
                "artificial": artificial}
    return {"function": function, "file": "main.cpp", "line": line, "frame": sp,
            "this": ref(this, cls) if this is not None else None,
            "source": facts.moved(ref(source, cls), "move") if source is not None else None}


def local(name, function="main", declared=2, block=(1, 6), body=True, path=()):
    return facts.place(name, function, "automatic", declared, block, body, path)


def where(address, cls="D", variable=None, inside=None, region=None):
    return {"address": address, "type": f"demo::{cls}", "variable": variable,
            "inside": inside, "region": region}


def write(data, frames, objects=(), names=()):
    return {"kind": "write", "data": data, "frames": frames, "objects": list(objects),
            "names": list(names)}


def main_frame(line, sp=1000):
    return frame("main()", line, sp=sp)


class Fixture(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        (self.work / "main.cpp").write_text(MAIN)
        self.sources = Sources(self.work, self.work)

    def run_events(self, *events, end=None):
        made = [{"kind": "start", "main": {"file": str(self.work / "main.cpp"), "line": 1}},
                *events, end or {"kind": "end", "status": 0, "signal": None, "stopped": None}]
        for event in made:
            for each in event.get("frames", []):
                each["file"] = str(self.work / each["file"])
        return build.build_record(made, "test", self.sources)


class LivesTest(Fixture):
    def test_identities_lives_and_block_ends(self):
        d = where(D1, variable=local("d"))
        t = where(T, variable=local("t", declared=4, block=(3, 5), body=False))
        record = self.run_events(
            write("\n  D default construction", [frame("D::D()", 9, D1, "constructor"),
                                                  main_frame(2)], [d]),
            write("\n  D default construction", [frame("D::D()", 9, D2, "constructor"),
                                                  main_frame(4)], [where(D2, region="stack")]),
            write("\n  D move construction",
                  [frame("D::D(D&&)", 9, T, "constructor", source=D2), main_frame(4)], [t]),
            write("\n  D destruction", [frame("D::~D()", 9, D2, "destructor"), main_frame(4)],
                  [where(D2, region="stack")]),
            # gdb puts the inner block's end on t's declaration: the row is its }.
            write("\n  D destruction", [frame("D::~D()", 9, T, "destructor"), main_frame(4)], [t]),
            # The temporary's place again, constructed anew: another object.
            write("\n  D default construction", [frame("D::D()", 9, D2, "constructor", sp=5),
                                                  main_frame(5)], [where(D2, region="stack")]),
            write("\n  D destruction", [frame("D::~D()", 9, D2, "destructor"), main_frame(5)],
                  [where(D2, region="stack")]),
            write("\n\n", [frame("D::~D()", 9, D1, "destructor"), main_frame(6)], [d]))
        lives = [(records.name_at(record, o), o["born"], o["died"], o["storage"]["kind"],
                  o["storage"]["block"])
                 for o in record["objects"]]
        self.assertEqual(lives, [
            ("main's `d`", 1, 8, "automatic", None),
            ("temporary `D` #1", 2, 4, "temporary", None),
            ("main's `t`", 3, 5, "automatic", [3, 5]),
            ("temporary `D` #2", 6, 7, "temporary", None),
        ])
        rows = {row["row"]: row for row in record["rows"]}
        self.assertEqual([rows[n]["statement"] for n in (1, 2, 5)], ["D d;", "D t = D();", "}"])
        self.assertEqual((rows[3]["moved_from"], record["objects"][1]["moves"]),
                         (2, [{"into": 3, "first": 3, "last": 3, "kind": "move"}]))
        self.assertEqual(rows[4]["alive"], [1, 3])

    def test_a_whole_whose_constructor_writes_nothing_is_born_when_it_returns(self):
        holder = where(D1, "Holder", variable=local("h"))
        inner = where(D1, "C", inside={"object": ref(D1, "Holder"), "path": [{"member": "c"}]})
        record = self.run_events(
            write("\n  C default construction",
                  [frame("C::C()", 9, D1, "constructor", cls="C"),
                   frame("Holder::Holder()", 8, D1, "constructor", cls="Holder", sp=1),
                   main_frame(2)], [holder, inner]),
            write("\n  after", [main_frame(3)]))
        whole, part = record["objects"][0], record["objects"][1]
        self.assertEqual((records.name_at(record, whole), whole["born"],
                          records.name_at(record, part), part["whole"]),
                         ("main's `h`", 1, "`c` of main's `h`", 1))

    def test_a_row_written_in_pieces_is_its_first_write_s(self):
        # The probe reads the frames at a row's first write only; the rest
        # come as bytes, and the record is the one that reading them all makes.
        d = where(D1, variable=local("d"))
        first = write("\n  D ", [frame("D::D()", 9, D1, "constructor"), main_frame(2)], [d])
        rest = [("default", [frame("D::D()", 9, D1, "constructor"), main_frame(2)]),
                (" construction\n", [frame("D::D()", 9, D1, "constructor"), main_frame(2)])]
        whole = self.run_events(first, *(write(data, frames, [d]) for data, frames in rest))
        pieces = self.run_events(write("\n  D ", [frame("D::D()", 9, D1, "constructor"),
                                                  main_frame(2)], [d]),
                                 *({"kind": "more", "data": data} for data, _ in rest))
        self.assertEqual(pieces, whole)
        self.assertEqual([(row["row"], row["text"], row["object"]) for row in pieces["rows"]],
                         [(1, "  D default construction", 1)])

    def test_one_delete_is_one_destructor(self):
        record = self.run_events(write("\n  D destruction", [
            frame("D::~D()", 9, D1, "destructor"),
            frame("D::~D()", 9, D1, "destructor", deleting=True, sp=2), main_frame(3)],
            [where(D1, region="heap")]))
        self.assertEqual(record["rows"][0]["chain"], ["~D()"])

    def test_static_initialisation_is_caused_by_the_definition(self):
        record = self.run_events(write("\n  D default construction", [
            frame("D::D()", 9, D1, "constructor"),
            frame("__static_initialization_and_destruction_0(int, int)", 2, artificial=True)],
            [where(D1, variable={**local("d"), "function": None, "storage": "static"})]))
        row = record["rows"][0]
        self.assertEqual((row["function"], row["statement"], row["chain"], row["phase"]),
                         (None, "D d;", ["D()"], "before main"))


def construct(address, name="D::D()", sp=5, cls="D"):
    return {"kind": "construct", "this": ref(address, cls),
            "function": {"name": name, "kind": "constructor", "class": cls, "deleting": False,
                         "artificial": False}, "frame": sp, "source": None}


def constructed(address, *objects):
    event = {"kind": "constructed", "this": ref(address)}
    if objects:
        event.update(frames=[main_frame(2)], objects=list(objects))
    return event


def destroy(address, cls="D"):
    return {"kind": "destroy", "this": ref(address, cls)}


class SilentTest(Fixture):
    """Objects followed by their constructors' and destructors' starts and
    completions, with no write of their own."""

    def test_lives_between_rows(self):
        d = where(D1, variable=local("d"))
        before, after = write("before\n", [main_frame(2)]), write("after\n", [main_frame(3)])
        cases = [
            # (the events, each object's (name, born, died)), between
            # "before" (row 0) and "after" (row 1): one built between two
            # rows is alive after the earlier, and one destroyed between
            # them no longer as the later is written, so one that lives
            # between two rows only is alive while neither is written.
            ("built and destroyed between rows",
             [before, construct(D1), constructed(D1, d), destroy(D1), after],
             [("main's `d`", 0, 1)]),
            ("built between rows, destroyed after the last",
             [before, construct(D1), constructed(D1, d), after, destroy(D1)],
             [("main's `d`", 0, 2)]),
            ("built before the first row",
             [construct(D1), constructed(D1, d), before, destroy(D1), after],
             [("main's `d`", 0, 1)]),
            # Its place again, after its destructor: another object.
            ("a place used twice",
             [construct(D1), constructed(D1, d), before, destroy(D1),
              construct(D1), constructed(D1, d), after, destroy(D1)],
             [("main's `d`", 0, 1), ("main's `d`", 0, 2)]),
            # A constructor another delegates to: one object, complete when
            # the delegating constructor returns.
            ("a delegating constructor",
             [construct(D1, "D::D(int)"), construct(D1, "D::D()", sp=4),
              constructed(D1, d), before, constructed(D1, d), after, destroy(D1)],
             [("main's `d`", 0, 2)]),
        ]
        for label, events, lives in cases:
            with self.subTest(label):
                record = self.run_events(*[dict(event) for event in events])
                self.assertEqual([(records.name_at(record, entry), entry["born"], entry["died"])
                                  for entry in record["objects"]], lives)

    def test_a_constructor_an_exception_leaves_is_tried_again_on_another_object(self):
        d = where(D1, variable=local("d"))
        ctor = frame("D::D()", 9, D1, "constructor", sp=5)
        record = self.run_events(
            construct(D1),
            {"kind": "throw", "exception": "int", "frames": [ctor, main_frame(2)],
             "objects": [d]},
            {"kind": "catch", "exception": None, "frames": [main_frame(3)]},
            write("retry\n", [main_frame(4)]),
            construct(D1), constructed(D1, d), write("done\n", [main_frame(5)]),
            destroy(D1))
        first, second = record["objects"][0], record["objects"][1]
        self.assertEqual((records.name_at(record, first), first["born"],
                          first["construction"]["completed"]),
                         ("main's `d`", None, False))
        self.assertEqual(record["exceptions"][0]["left"], [first["id"]])
        self.assertEqual((second["born"], second["died"]), (0, 2))


class MoveTest(Fixture):
    def test_a_member_a_move_leaves_out_is_built_from_nothing(self):
        whole_source = where(D1, variable=local("d"))
        whole = where(D2, variable=local("e"))
        moved = where(D2, "C", inside={"object": ref(D2), "path": [{"member": "c"}]})
        left_out = where(D2 + 1, "C", inside={"object": ref(D2), "path": [{"member": "second"}]})
        source_part = where(D1, "C", inside={"object": ref(D1), "path": [{"member": "c"}]})
        move = frame("D::D(D&&)", 9, D2, "constructor", sp=5, source=D1)
        source_second = where(D1 + 1, "C",
                              inside={"object": ref(D1), "path": [{"member": "second"}]})
        record = self.run_events(
            write("\n  C default construction", [frame("C::C()", 9, D1, "constructor", cls="C"),
                                                  frame("D::D()", 9, D1, "constructor", sp=3),
                                                  main_frame(2)], [whole_source, source_part]),
            write("\n  C default construction", [frame("C::C()", 9, D1 + 1, "constructor",
                                                        cls="C"),
                                                  frame("D::D()", 9, D1, "constructor", sp=3),
                                                  main_frame(2)], [whole_source, source_second]),
            write("\n  C move construction", [frame("C::C(C&&)", 9, D2, "constructor", cls="C"),
                                               move, main_frame(3)], [whole, moved]),
            write("\n  C default construction", [frame("C::C()", 9, D2 + 1, "constructor",
                                                        cls="C"), move, main_frame(3)],
                  [whole, left_out]))
        rows = {row["row"]: row for row in record["rows"]}
        names = {entry["id"]: records.name_at(record, entry) for entry in record["objects"]}
        self.assertEqual(names[rows[3]["moved_from"]], "`c` of main's `d`")
        self.assertIsNone(rows[4]["moved_from"])


class AssignmentTest(Fixture):
    def test_an_assignment_names_its_source_each_time(self):
        d, e = where(D1, variable=local("d")), where(D2, variable=local("e", declared=3))

        def assign(kind, line):
            operation = frame(f"D::operator=({'D&&' if kind == 'move' else 'const D&'})", 9,
                              D2, source=D1)
            operation["source"]["kind"] = kind
            return [{"kind": "assign", "this": ref(D2), "source": {**ref(D1), "kind": kind}},
                    write(f"\n  D {kind} assignment", [operation, main_frame(line)], [e, d])]

        record = self.run_events(
            construct(D1), constructed(D1, d), construct(D2), constructed(D2, e),
            *assign("copy", 4), *assign("copy", 4), *assign("move", 5),
            # A copy constructor whose parameter has no name: its source
            # comes from where it started.
            {**construct(T, "D::D(const D&)", sp=0), "source": {**ref(D1), "kind": "copy"}},
            write("\n  D copy construction", [frame("D::D(const D&)", 9, T, "constructor"),
                                               main_frame(6)],
                  [where(T, variable=local("t", declared=6))]))
        rows = {row["row"]: row for row in record["rows"]}
        names = {entry["id"]: records.name_at(record, entry) for entry in record["objects"]}
        self.assertEqual([names.get(rows[n]["moved_from"]) for n in (1, 2, 3, 4)],
                         ["main's `d`"] * 4)
        # Two assignments one after the other are each a copy of their own.
        self.assertEqual([(move["into"], move["first"], move["last"], move["kind"])
                          for move in record["objects"][0]["moves"]],
                         [(2, 1, 1, "copy"), (2, 2, 2, "copy"), (2, 3, 3, "move"),
                          (3, 4, 4, "copy")])


class ParameterTest(Fixture):
    def test_a_parameter_first_seen_as_it_dies_is_known_by_its_name(self):
        parameter = {**local("u", function="use"), "storage": "parameter"}
        record = self.run_events(
            {**write("\n  D using U", [frame("use(U)", 9), main_frame(3)]),
             "parameters": [{"address": D1, "type": "demo::U", "variable": parameter}]},
            write("\n  U destruction", [frame("U::~U()", 9, D1, "destructor", cls="U"),
                                         main_frame(3)], [where(D1, "U", region="stack")]))
        entry = record["objects"][0]
        self.assertEqual((records.name_at(record, entry), entry["storage"]["kind"]),
                         ("use's parameter `u`", "parameter"))

    def test_a_name_a_constructor_comes_between_is_another_object_s(self):
        parameter = {**local("u", function="use"), "storage": "parameter"}
        record = self.run_events(
            {**write("\n  D using U", [frame("use(U)", 9), main_frame(3)]),
             "parameters": [{"address": D1, "type": "demo::U", "variable": parameter}]},
            write("\n  U built", [frame("U::U()", 9, D1, "constructor", cls="U", sp=4),
                                   main_frame(4)], [where(D1, "U", region="stack")]),
            write("\n  U destruction", [frame("U::~U()", 9, D1, "destructor", cls="U"),
                                         main_frame(4)], [where(D1, "U", region="stack")]))
        self.assertEqual(record["objects"][0]["storage"]["kind"], "temporary")


class ExceptionTest(Fixture):
    def test_the_thrown_object_is_the_exception_object_whatever_reaches_it(self):
        # A handler's reference to it reaches it with no steps.
        bound = {**local("caught", declared=5), "storage": "reference"}
        thrown = {"kind": "throw", "exception": "D", "thrown": D1,
                  "frames": [main_frame(4)]}
        record = self.run_events(
            write("\n  D copied", [frame("D::D(const D&)", 4, D1, "constructor", sp=8),
                                    main_frame(4)], [where(D1, region="heap")]),
            thrown, {"kind": "catch", "exception": None, "frames": [main_frame(5)]},
            {**write("\n  caught", [main_frame(5)]),
             "names": [{"address": D1, "type": "demo::D", "variable": bound}]},
            write("\n  D gone", [frame("D::~D()", 5, D1, "destructor"), main_frame(5)]))
        entry = record["objects"][0]
        self.assertEqual((records.name_at(record, entry), entry["storage"]["kind"]),
                         ("the exception object `D`", "exception"))
        self.assertEqual((entry["born"], entry["died"]), (1, 3))

    def test_a_constructor_left_by_an_exception_never_completes(self):
        d = where(D1, variable=local("d"))
        part = where(D1, "C", inside={"object": ref(D1), "path": [{"member": "c"}]})
        ctor = frame("D::D()", 9, D1, "constructor", sp=5)
        record = self.run_events(
            write("\n  C default construction",
                  [frame("C::C()", 9, D1, "constructor", cls="C"), ctor, main_frame(2)],
                  [d, part]),
            {"kind": "throw", "exception": "std::runtime_error", "frames": [ctor, main_frame(2)]},
            write("\n  C destruction", [frame("C::~C()", 9, D1, "destructor", cls="C"), ctor,
                                        main_frame(2)], [d, part]),
            {"kind": "catch", "exception": None, "frames": [main_frame(2)]},
            write("\n  caught", [main_frame(3)]))
        whole, member = record["objects"][0], record["objects"][1]
        self.assertEqual((whole["born"], whole["construction"]["completed"]), (None, False))
        self.assertEqual((member["born"], member["died"]), (1, 2))
        exception = record["exceptions"][0]
        self.assertEqual((exception["type"], exception["left"], exception["caught"]["line"]),
                         ("std::runtime_error", [1], 2))
        self.assertEqual([row["unwinding"] for row in record["rows"]], [None, 1, None])


    def test_an_exception_caught_inside_a_constructor_leaves_it_to_complete(self):
        ctor = frame("D::D()", 9, D1, "constructor", sp=5)
        record = self.run_events(
            write("\n  D tries", [ctor, main_frame(2)], [where(D1, variable=local("d"))]),
            {"kind": "throw", "exception": "int", "frames": [ctor, main_frame(2)]},
            {"kind": "catch", "exception": None, "frames": [ctor, main_frame(2)]},
            write("\n  D recovers", [ctor, main_frame(2)], [where(D1, variable=local("d"))]),
            write("\n  after", [main_frame(3)]))
        whole = record["objects"][0]
        self.assertEqual((whole["born"], record["exceptions"][0]["left"]), (2, []))


class ArrayTest(Fixture):
    def test_a_statement_that_calls_new_of_an_array_builds_its_elements_in_turn(self):
        # (what the statement calls, the names of the objects it builds)
        cases = [
            (["new[]"], ["element 0 of the array made by `new[]` in main",
                         "element 1 of the array made by `new[]` in main"]),
            # A single object's new on the same line: either may be which.
            (["new", "new[]"], ["heap `D` #1", "heap `D` #2"]),
            ([], ["heap `D` #1", "heap `D` #2"]),
        ]
        for calls, names in cases:
            with self.subTest(calls=calls):
                statement = {**main_frame(2), "arrays": calls}
                record = self.run_events(*[
                    write(f"\n  D {address}", [frame("D::D()", 2, address, "constructor",
                                                      sp=address), statement],
                          [where(address, region="heap")]) for address in (D1, D1 + 8)])
                self.assertEqual([records.name_at(record, entry) for entry in record["objects"]],
                                 names)


class ListTest(unittest.TestCase):
    def test_the_element_type_of_a_list_a_library_function_takes(self):
        cases = [
            ("std::vector<Tile, std::allocator<Tile> >::vector(std::initializer_list<Tile>, "
             "std::allocator<Tile> const&)", "Tile"),
            # A list of pairs holds pairs, not their members' type.
            ("std::map<int, Cup>::map(std::initializer_list<std::pair<int const, Cup> >, "
             "std::less<int> const&)", "std::pair<int const, Cup>"),
            # The class, not the parameters, may name a list.
            ("std::vector<std::initializer_list<Tile> >::push_back(Tile const&)", None),
            ("std::vector<Tile>::emplace_back<int>(int&&)", None),
        ]
        for function, element in cases:
            with self.subTest(function):
                self.assertEqual(build.list_element(function), element)

    def test_a_library_function_is_named_as_the_program_names_it(self):
        cases = [
            ("std::variant<Note, int>::emplace<Note, int>(int&&)", "std::variant::emplace"),
            # The library's inline namespace and the C library's alias are
            # names the program never writes.
            ("std::__cxx11::list<Card, std::allocator<Card> >::pop_front()",
             "std::list::pop_front"),
            ("std::__1::vector<Card>::push_back(Card const&)", "std::vector::push_back"),
            ("__GI_exit", "exit"),
            # Nor the ABI tag of a function whose return type changed.
            ("std::set<Tag, std::less<Tag> >::erase[abi:cxx11](const_iterator)",
             "std::set::erase"),
        ]
        for function, named in cases:
            with self.subTest(function):
                self.assertEqual(build.library_function(function), named)


class NameTest(unittest.TestCase):
    def test_places_name_what_they_hold_or_reach(self):
        cases = [
            (local("d"), "main's `d`"),
            (local("two", path=[{"index": 1}]), "main's `two[1]`"),
            (local("h", path=[{"member": "inner"}, {"base": "B"}]), "B part of main's `h.inner`"),
            (local("v", path=[{"element": 0}]), "element 0 of main's `v`"),
            (local("v", path=[{"element": 0}, {"member": "c"}]), "`c` of element 0 of main's `v`"),
            (local("maybe", path=[{"value": True}]), "the `D` in main's `maybe`"),
            (local("maybe", path=[{"within": True}]), "the `D` in main's `maybe`"),
            (local("p", path=[{"pointee": "owns"}]), "the `D` that main's `p` owns"),
            (local("p", path=[{"pointee": "points"}]), "the `D` that main's `p` points to"),
            # What a member of an owned object of another type holds.
            (local("p", path=[{"pointee": "owns"}, {"member": "next"}, {"pointee": "owns"}]),
             "the `D` that `next` of what main's `p` owns owns"),
            (local("p", path=[{"pointee": "owns", "shared": True}, {"member": "spare"},
                              {"element": 1}]),
             "element 1 of `spare` of what main's `p` owns"),
            ({**local("u"), "storage": "parameter"}, "main's parameter `u`"),
            ({**local("s"), "storage": "static"}, "main's static `s`"),
            ({**local("g"), "storage": "static", "function": None}, "`g`"),
        ]
        for place, name in cases:
            with self.subTest(name):
                self.assertEqual(naming.place_name(naming.Context([]).mark(place), "D"), name)

    def test_objects_alive_at_once_are_told_apart_by_call_and_storage(self):
        def element(index, storage, call=1):
            return {**local("v", function="fill"), "call": call,
                    "path": [{"element": index, "storage": storage}]}

        grown = [element(0, 0x100), element(0, 0x200), element(1, 0x200)]
        recursive = [{**local("n", function="down"), "call": call} for call in (1, 2, 3)]
        cases = [
            # One call and one storage each: nothing to tell apart.
            ([element(0, 0x100)], element(0, 0x100), "element 0 of fill's `v`"),
            ([{**local("d"), "call": 1}], local("d"), "main's `d`"),
            (grown, grown[0], "element 0 of fill's `v` in its 1st storage"),
            (grown, grown[1], "element 0 of fill's `v` in its 2nd storage"),
            (grown, grown[2], "element 1 of fill's `v` in its 2nd storage"),
            (recursive, recursive[0], "down's `n` in its 1st call"),
            (recursive, recursive[2], "down's `n` in its 3rd call"),
            # A recursive function's vector: each call's has storages of its own.
            (grown + [element(0, 0x300, call=2)], element(0, 0x300, call=2),
             "element 0 of fill's `v` in its 2nd call"),
            ([{**local("p", function="down"), "call": 2, "storage": "parameter"}],
             {**local("p", function="down"), "call": 2, "storage": "parameter"},
             "down's parameter `p` in its 2nd call"),
        ]
        for places, place, name in cases:
            with self.subTest(name):
                self.assertEqual(naming.place_name(naming.Context(places).mark(place), "D"),
                                 name)
        self.assertEqual(naming.place_name(naming.Context([]).mark(
            local("p", path=[{"pointee": "owns"}]), nth="2nd"), "D"),
            "the 2nd `D` that main's `p` owns")
        self.assertEqual([naming.ordinal(n) for n in (1, 2, 3, 4, 11, 12, 13, 21, 22, 101)],
                         ["1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd",
                          "101st"])

    def test_parts_are_named_by_their_whole(self):
        cases = [([{"base": "B"}], "B part of W"), ([{"member": "c_"}], "`c_` of W"),
                 ([{"member": "cs"}, {"index": 1}], "`cs[1]` of W"),
                 ([{"base": "B"}, {"member": "c_"}], "`c_` of B part of W")]
        for path, name in cases:
            with self.subTest(name):
                self.assertEqual(naming.part_name(path, "W"), name)


if __name__ == "__main__":
    unittest.main()
