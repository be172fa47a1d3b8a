"""The reasons: each rule chosen from a record's facts, on small hand-built
records and on recorded runs, and the program's own prose added to it.

The recorded runs in testdata/ are those of a frozen copy of the
demonstration (fixtures/demonstration/, which does not follow demo/), and of
two small programs whose sources they hold (own-program.json: own-program.cpp, a
learner's own classes; containers.json: containers.cpp, an array, std::optional,
std::vector, std::unique_ptr and a by-value parameter without a name)."""
import json
import pathlib
import unittest

from learn import reasons
from learn.reasons import copies, rules
from learn.record import format as record_format
from learn.tests import records
from learn.tests import kinds_rows

RECORDS = pathlib.Path(__file__).resolve().parent / "testdata"


def recorded(name):
    return json.loads((RECORDS / f"{name}.json").read_text(encoding="utf-8"))


def obj(number, name, whole=None, role=None, built=None, completed=True, destroyed=None,
        moves=(), type_="D", **storage):
    """An object of a fixture record: built and destroyed over (first, last) rows,
    automatic in makeD unless `storage` says otherwise (its kind, function,
    block, bound_to, and owner as (what owns it, its name))."""
    construction = {"first": built[0], "last": built[1], "completed": completed} \
        if built else None
    owner = storage.get("owner", (None, None))
    bound_to = storage.get("bound_to")
    return {"id": number, "type": type_, "places": records.places_of(name, whole, role),
            "storage": {"kind": storage.get("kind", "automatic"),
                        "function": storage.get("function", "makeD"),
                        "block": storage.get("block"),
                        "bound_to": [records.place_of(bound_to, "reference")] if bound_to
                        else None,
                        "owned_by": records.place_of(owner[1]) if owner[1] else None,
                        "owner": owner[0]},
            "whole": whole, "role": role, "construction": construction,
            "destruction": {"first": destroyed[0], "last": destroyed[1]} if destroyed else None,
            "born": built[1] if built and completed else None,
            "died": destroyed[0] if destroyed else None, "moves": list(moves)}


def row(number, running=None, kind=None, target=None, moved_from=None, unwinding=None,
        phase="main", statement="D d;", line=3):
    return {"row": number, "text": f"  row {number}", "file": "main.cpp", "line": line,
            "statement": statement, "function": "makeD", "phase": phase,
            "chain": [running] if running else [],
            "running": {"name": running, "kind": kind, "class": None} if running else None,
            "object": target, "moved_from": moved_from, "unwinding": unwinding, "writes": 1,
            "alive": []}


def reached(row_, via):
    """`row_`, whose operation the program reached through `via`, a function
    of the standard library."""
    return {**row_, "running": {**row_["running"], "via": via}}


def record_of(objects, rows, exceptions=()):
    return record_format.validate({
        "format": record_format.FORMAT, "program": "fixture", "transcript": "",
        "exit": {"status": 0, "signal": None, "stopped": None}, "stderr": "",
        "sources": {"main.cpp": ""}, "changes": None, "objects": objects,
        "exceptions": list(exceptions), "rows": rows})


def thrown(number, left=(), caught=True):
    return {"id": number, "type": "std::runtime_error",
            "thrown": {"after": 2, "file": "main.cpp", "line": 8, "function": "D"},
            "caught": {"after": 4, "file": "main.cpp", "line": 20, "function": "main"}
            if caught else None, "left": list(left)}


D = obj(1, "makeD's `d`", built=(1, 2), destroyed=(5, 6))
B_OF_D = obj(2, "B part of makeD's `d`", whole=1, role={"base": "B"}, built=(1, 1),
             destroyed=(6, 6), type_="B")
SOURCE = obj(3, "makeD's `s`", built=(1, 1), destroyed=(9, 9),
             moves=[{"into": 4, "first": 3, "last": 3, "kind": "move"}])
COPY_SOURCE = obj(3, "makeD's `s`", built=(1, 1), destroyed=(9, 9),
                  moves=[{"into": 4, "first": 3, "last": 3, "kind": "copy"}])
# An object that a function of the library makes inside one of its own, which
# the program does not call.
SORTED = record_of([obj(1, "the `D` that `std::__insertion_sort` makes", kind="library",
                        function="std::__insertion_sort", built=(1, 1), destroyed=(2, 2))],
                   [reached(row(1, "D::D()", "constructor", 1, statement="std::sort(b, e);"),
                            "std::sort"),
                    reached(row(2, "D::~D()", "destructor", 1, statement="std::sort(b, e);"),
                            "std::sort")])
# A whole whose own constructor and destructor write nothing: its members do.
HOLDER = obj(1, "main's `h`", function="main", built=(1, 1), destroyed=(4, 4), type_="Holder")
INNER = obj(2, "`inner` of main's `h`", function="main", whole=1, role={"member": "inner"},
            built=(1, 1), destroyed=(4, 4))
# A whole whose constructor an exception left after its base was built.
UNFINISHED = obj(1, "makeD's `d`", built=(1, 2), completed=False)
UNWOUND_OWNER = obj(1, "makeD's `d`", built=(1, 1), destroyed=(3, 3))

# name, record, row, rule, phrases its text has, phrases it must not have
CASES = [
    ("a write of the statement itself", record_of([], [row(1)]), 1, "write",
     ["writes this row itself"], []),
    # Only a row's first write is read: a later one may be another statement's.
    ("a row written in pieces", record_of([], [{**row(1), "writes": 2}]), 1, "write",
     ["writes this row itself, or at least its start", "first characters"], []),
    ("a function the statement calls", record_of([], [row(1, "f()", "function")]), 1,
     "function-call", ["`f()`"], []),
    ("a member function", record_of([D], [row(1, "D::use()", "member", 1)]), 1,
     "member-call", ["`D::use()`", "makeD's `d`"], []),
    ("a base built before its whole's body", record_of(
        [D, B_OF_D], [row(1, "B::B()", "constructor", 2), row(2, "D::D()", "constructor", 1)]),
     1, "part-built", ["before the body of `D`'s constructor"], []),
    ("a whole finished after its parts", record_of(
        [D, B_OF_D], [row(1, "B::B()", "constructor", 2), row(2, "D::D()", "constructor", 1)]),
     2, "whole-built", ["began at row 1", "finished after its parts"], []),
    ("a move from a named source", record_of(
        [obj(4, "main's `t`", function="main", built=(3, 3)), SOURCE],
        [row(3, "D::D(D&&)", "constructor", 4, moved_from=3)]),
     3, "moved", ["move constructor", "from makeD's `s`"], []),
    ("a copy from a named source", record_of(
        [obj(4, "main's `t`", function="main", built=(3, 3)), COPY_SOURCE],
        [row(3, "D::D(const D&)", "constructor", 4, moved_from=3)]),
     3, "copied", ["copy constructor", "from makeD's `s`"], []),
    ("a global initialised before main", record_of(
        [obj(1, "`g`", kind="static", function=None, built=(1, 1))],
        [row(1, "D::D()", "constructor", 1, phase="before main")]),
     1, "static-initialised", ["dynamic initialisation, not static", "before `main`"], []),
    ("a function-local static", record_of(
        [obj(1, "f's static `once`", kind="static", function="f", built=(1, 1))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "local-static-initialised", ["first time control passes through its declaration"], []),
    # A thread_local is neither static nor automatic: its own thread's.
    ("a global thread_local, initialised at its first use", record_of(
        [obj(1, "`t`", kind="thread", function=None, built=(1, 1))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "thread-initialised", ["thread storage duration", "[basic.stc.thread]",
                               "first odr-use", "[basic.start.dynamic]"],
     ["static storage duration", "before `main`"]),
    ("a thread_local local of a function", record_of(
        [obj(1, "f's thread_local `t`", kind="thread", function="f", built=(1, 1))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "thread-initialised", ["first time control passes through its declaration in `f`",
                               "[stmt.dcl]"], ["[basic.start.dynamic]", "static local"]),
    ("a temporary bound to a reference, built", record_of(
        [obj(1, "the temporary `D` bound to main's `r`", kind="temporary", built=(1, 1),
             bound_to="main's `r`")], [row(1, "D::D()", "constructor", 1)]),
     1, "temporary-built", ["lives as long as the reference"], []),
    ("a parameter, built", record_of(
        [obj(1, "f's `p`", kind="parameter", function="f", built=(1, 1))],
        [row(1, "D::D(const D&)", "constructor", 1)]),
     1, "parameter-built", ["parameter of `f`", "the caller"], ["temporary"]),
    ("an unnamed object, built", record_of(
        [obj(1, "unnamed `D` #1", kind="unnamed", built=(1, 1))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "unnamed-built", ["a temporary, or a parameter", "cannot tell which"], []),
    ("a heap object, built", record_of(
        [obj(1, "the `D` that main's `p` owns", kind="heap", function=None, built=(1, 1))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "heap-built", ["dynamic storage duration"], []),
    ("a member of a whole that writes nothing, built", record_of(
        [HOLDER, INNER], [row(1, "D::D()", "constructor", 2)]),
     1, "part-built", ["last row of the construction of main's `h`", "writes nothing"], []),
    ("an array's element at the end of the function's body", record_of(
        [obj(1, "makeD's `two[1]`", built=(1, 1), destroyed=(2, 2))],
        [row(2, "D::~D()", "destructor", 1, statement="}")]),
     2, "end-of-block", ["the body of `makeD`", "reverse order of their construction"],
     ["temporary", "full-expression"]),
    ("a local of an inner block", record_of(
        [obj(1, "makeD's `x`", built=(1, 1), destroyed=(2, 2), block=[5, 7])],
        [row(2, "D::~D()", "destructor", 1, statement="}")]),
     2, "end-of-block", ["the block on lines 5–7 of `makeD`"], ["body of", "scope"]),
    ("a local moved from", record_of(
        [obj(4, "main's `t`", function="main", built=(3, 3)),
         obj(3, "makeD's `s`", built=(1, 1), destroyed=(5, 5),
             moves=[{"into": 4, "first": 3, "last": 3, "kind": "move"}])],
        [row(3, "D::D(D&&)", "constructor", 4, moved_from=3),
         row(5, "D::~D()", "destructor", 3, statement="}")]),
     5, "end-of-block", ["moved from, at row 3, did not end its life"], []),
    ("a whole's destruction that goes on through its parts", record_of(
        [D, B_OF_D], [row(5, "D::~D()", "destructor", 1), row(6, "B::~B()", "destructor", 2)]),
     5, "end-of-block", ["its destruction goes on to row 6"], []),
    ("a base after its whole's destructor body", record_of(
        [D, B_OF_D], [row(5, "D::~D()", "destructor", 1), row(6, "B::~B()", "destructor", 2)]),
     6, "part-destroyed", ["after the body of `D`'s destructor", "began at row 5"], []),
    ("a member of a whole that writes nothing, destroyed", record_of(
        [HOLDER, INNER], [row(4, "D::~D()", "destructor", 2, statement="}")]),
     4, "part-destroyed", ["destructor of main's `h` writes nothing",
                           "Control is leaving the body of `main`"],
     ["never began", "exception"]),
    ("a part of a whole whose constructor an exception left", record_of(
        [UNFINISHED, obj(2, "B part of makeD's `d`", whole=1, role={"base": "B"},
                         built=(1, 1), destroyed=(3, 3), type_="B")],
        [row(3, "B::~B()", "destructor", 2, unwinding=1)], [thrown(1, left=[1])]),
     3, "unfinished-part-destroyed",
     ["lifetime of makeD's `d` never began", "its storage existed", "`main.cpp:8`"],
     ["never was an object"]),
    ("a local destroyed as an exception leaves its block", record_of(
        [UNWOUND_OWNER], [row(3, "D::~D()", "destructor", 1, unwinding=1)], [thrown(1)]),
     3, "unwound", ["stack unwinding", "handler at `main.cpp:20`"], ["Control is leaving"]),
    ("a local unwound with no handler", record_of(
        [UNWOUND_OWNER], [row(3, "D::~D()", "destructor", 1, unwinding=1)],
        [thrown(1, caught=False)]),
     3, "unwound", ["no handler", "up to the implementation"], []),
    ("a temporary at the end of its full-expression", record_of(
        [obj(1, "temporary `D` #1", kind="temporary", built=(1, 1), destroyed=(2, 2))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "temporary-destroyed", ["last step in evaluating the full-expression"], ["statement"]),
    # A destructor that writes nothing: the record knows only the first row
    # it is dead at, of the next statement's, or one past the last row.
    ("a temporary whose destructor writes nothing, gone before the next statement's row",
     record_of([{**obj(1, "temporary `D` #1", kind="temporary", built=(1, 1)), "died": 2}],
               [row(1, "D::D()", "constructor", 1), row(2, statement="next();", line=4)]),
     1, "temporary-built", ["until the end of the full-expression"],
     ["reference holds", "destroyed only"]),
    ("a temporary whose destructor writes nothing, gone after the last row",
     record_of([{**obj(1, "temporary `D` #1", kind="temporary", built=(1, 1)), "died": 2}],
               [row(1, "D::D()", "constructor", 1)]),
     1, "temporary-built", ["until the end of the full-expression"],
     ["reference holds", "destroyed only"]),
    ("a temporary bound to a reference", record_of(
        [obj(1, "the temporary `D` bound to main's `r`", kind="temporary", built=(1, 1),
             destroyed=(2, 2), bound_to="main's `r`")], [row(2, "D::~D()", "destructor", 1)]),
     2, "bound-temporary-destroyed", ["lifetime of the reference", "main's `r`"],
     ["full-expression is complete"]),
    ("a parameter, destroyed", record_of(
        [obj(1, "f's `p`", kind="parameter", function="f", built=(1, 1), destroyed=(2, 2))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "parameter-destroyed", ["implementation-defined", "context of the caller"], []),
    ("an unnamed object, destroyed", record_of(
        [obj(1, "unnamed `D` #1", kind="unnamed", built=(1, 1), destroyed=(2, 2))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "unnamed-destroyed", ["a temporary, or a parameter", "implementation-defined"], []),
    ("a static after main", record_of(
        [obj(1, "`g`", kind="static", function=None, built=(2, 2), destroyed=(9, 9))],
        [row(9, "D::~D()", "destructor", 1, phase="after main")]),
     9, "static-destroyed", ["reverse order of the completion of their constructors",
                             "completed at row 2", "`main` has returned"],
     ["reverse order of their construction"]),
    ("a thread_local after main", record_of(
        [obj(1, "`t`", kind="thread", function=None, built=(2, 2), destroyed=(9, 9))],
        [row(9, "D::~D()", "destructor", 1, phase="after main")]),
     9, "thread-destroyed", ["thread storage duration", "before any object with static storage "
                             "duration is destroyed", "completed at row 2", "`main` has returned"],
     ["Objects with static storage duration are destroyed"]),
    ("a heap object that nothing is seen to own", record_of(
        [obj(1, "heap `D` #1", kind="heap", function=None, built=(1, 1),
             destroyed=(2, 2))], [row(2, "D::~D()", "destructor", 1)]),
     2, "heap-destroyed", ["delete-expression", "what owns it", "sees nothing that owns it"],
     ["when it is deleted"]),
    ("a container's element, built", record_of(
        [obj(1, "element 0 of main's `v`", kind="heap", function=None, built=(1, 1),
             owner=("container", "main's `v`"))],
        [row(1, "D::D()", "constructor", 1)]),
     1, "element-built", ["storage that the container main's `v` allocated"],
     ["new-expression"]),
    ("a container's element", record_of(
        [obj(1, "element 0 of main's `v`", kind="heap", function=None, built=(1, 1),
             destroyed=(2, 2), owner=("container", "main's `v`"))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "element-destroyed", ["the container main's `v`", "destroys each element"],
     ["delete-expression", "does not say"]),
    ("a value inside a standard object", record_of(
        [obj(1, "the `D` in main's `maybe`", function="main", built=(1, 1), destroyed=(2, 2),
             owner=("standard object", "main's `maybe`"))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "held-destroyed", ["inside the storage of main's `maybe`", "does not say"],
     ["Control is leaving", "exit from it"]),
    ("what a smart pointer owns", record_of(
        [obj(1, "the `D` that main's `p` owns", kind="heap", function=None, built=(1, 1),
             destroyed=(2, 2), owner=("smart pointer", "main's `p`"))],
        [row(2, "D::~D()", "destructor", 1)]),
     2, "owned-destroyed", ["smart pointer main's `p` owns it", "reset or destroyed"],
     ["does not say"]),
    # Deleted through a B* whose destructor is not virtual: D's never runs.
    ("a base destroyed while its whole's destructor never ran", record_of(
        [obj(1, "heap `D` #1", kind="heap", function=None, built=(1, 2)),
         obj(2, "B part of heap `D` #1", kind="heap", function=None, whole=1,
             role={"base": "B"}, built=(1, 1), destroyed=(3, 3), type_="B")],
        [row(3, "B::~B()", "destructor", 2)]),
     3, "part-destroyed-without-whole", ["no destructor of heap `D` #1 ran", "undefined"],
     ["after the body", "dies after"]),
    ("an exception object made from a prvalue, by no copy", record_of(
        [obj(1, "the exception object `D`", kind="exception", function=None, built=(1, 1))],
        [row(1, "D::D()", "constructor", 1, statement="throw D();")]),
     1, "exception-object-built", ["the exception object", "unspecified"],
     ["new-expression", "dynamic storage"]),
    ("an object that a function of the library makes, with no source the record knows",
     record_of([obj(1, "the `D` that `std::swap` makes", kind="library",
                    function="std::swap", built=(1, 1))],
               [row(1, "D::D()", "constructor", 1, statement="std::swap(a, b);")]),
     1, "library-built", ["`std::swap`", "cannot tell"], ["__tmp", "temporary `D`"]),
    ("a destructor that throws during the unwinding calls std::terminate, whatever handler waits",
     record_of([obj(1, "makeD's `b`", built=(1, 1), destroyed=(2, 2))],
               [row(1, "D::D()", "constructor", 1),
                row(2, "D::~D()", "destructor", 1, unwinding=1)],
               [{"id": 1, "type": "std::runtime_error", "left": [], "caught": None,
                 "thrown": {"after": 1, "file": "main.cpp", "line": 8, "function": "makeD()"}},
                {"id": 2, "type": "std::runtime_error", "left": [], "caught": None,
                 "thrown": {"after": 2, "file": "main.cpp", "line": 5, "function": "D::~D()"}}]),
     2, "unwound", ["is propagating", "`std::terminate` is called [except.terminate]"],
     ["with no handler"]),
    ("an aggregate's base is initialised as one of its elements, by no constructor of it",
     record_of([{**obj(1, "main's `pet`", function="main", built=(1, 1), type_="Pet"),
                 "aggregate": True},
                obj(2, "Animal part of main's `pet`", function="main", whole=1,
                    role={"base": "Animal"}, built=(1, 1), type_="Animal")],
               [row(1, "Animal::Animal()", "constructor", 2)]),
     1, "aggregate-member-built", ["No constructor of `Pet` runs", "its base `Animal`"],
     ["body of `Pet`'s constructor"]),
    ("a constructor whose body called what wrote before it, with no part, tells no parts",
     record_of([obj(1, "makeD's `d`", built=(1, 2))],
               [row(1, "log()", "function"), row(2, "D::D()", "constructor", 1)]),
     2, "whole-built", ["began at row 1: what its constructor called"], ["its own parts"]),
    ("a library's object made inside a function of its own is told by the one the program called",
     SORTED, 1, "library-built", ["a function that `std::sort` calls"],
     ["`std::__insertion_sort`"]),
    ("... and so is its destruction",
     SORTED, 2, "library-destroyed", ["a function that `std::sort` calls"],
     ["`std::__insertion_sort`"]),
    ("a constructor whose object the record does not know", record_of(
        [], [row(1, "D::D()", "constructor")]),
     1, "unknown", ["does not say which object"], []),
]


class RuleTest(unittest.TestCase):
    def test_each_kind_of_row_gets_its_rule(self):
        for name, record, number, rule, has, lacks in CASES:
            with self.subTest(name):
                reason = reasons.explain(record, statements={})[
                    [entry["row"] for entry in record["rows"]].index(number)]
                self.assertEqual(reason["rule"], rule, reason["text"])
                for phrase in has:
                    self.assertIn(phrase, reason["text"])
                for phrase in lacks:
                    self.assertNotIn(phrase, reason["text"])
                section, url = rules.RULES[rule]
                self.assertEqual((reason["section"], reason["url"]), (section, url))
                if section:
                    self.assertIn(section, reason["text"])
                    self.assertTrue(url.startswith(rules.CPPREFERENCE), url)

    def test_every_rule_is_chosen_by_some_case(self):
        # Here, or in the recorded runs, row by row (below, and test_kinds.py).
        chosen = {case[3] for case in CASES} | \
            {rule for rows in kinds_rows.ROWS.values() for *_, rule in rows} | \
            {rule for rows in RECORDED.values() for rule in rows.values()}
        self.assertEqual(chosen, set(rules.RULES))

    def test_a_record_that_does_not_hold_to_the_format_is_refused(self):
        broken = record_of([], [row(1)])
        broken["rows"][0]["running"] = {"name": "D::D()", "kind": "ctor", "class": "D"}
        with self.assertRaises(record_format.RecordError):
            reasons.explain(broken)


# Each recorded run's rules, row by row.
RECORDED = {
    "compound-objects": {
        1: "function-call", 2: "function-call", 3: "write", 4: "part-built", 5: "part-built",
        6: "whole-built", 7: "whole-built", 8: "member-call", 9: "write", 10: "moved",
        11: "moved", 12: "moved", 13: "end-of-block", 14: "end-of-block",
        15: "part-destroyed", 16: "part-destroyed", 17: "write", 18: "end-of-block",
        19: "part-destroyed", 20: "part-destroyed", 21: "static-destroyed"},
    "own-program": {
        0: "part-built", 1: "static-initialised", 2: "write", 3: "part-built", 4: "part-built",
        5: "part-built", 6: "whole-built", 7: "end-of-block", 8: "part-built",
        9: "whole-built", 10: "part-built", 11: "temporary-built", 12: "part-built",
        13: "temporary-built", 14: "temporary-destroyed", 15: "part-destroyed",
        16: "local-static-initialised", 17: "part-built", 18: "whole-built",
        19: "part-built", 20: "unfinished-part-destroyed", 21: "unwound",
        22: "part-destroyed", 23: "write", 24: "bound-temporary-destroyed",
        25: "part-destroyed", 26: "end-of-block", 27: "part-destroyed", 28: "part-destroyed",
        29: "part-destroyed", 30: "part-destroyed", 31: "static-destroyed",
        32: "static-destroyed", 33: "part-destroyed"},
    "containers": {
        1: "part-built", 2: "whole-built", 3: "part-built", 4: "whole-built",
        5: "optional-emplaced", 6: "element-built", 7: "part-built", 8: "heap-built",
        9: "whole-built", 10: "copied", 11: "write", 12: "unnamed-destroyed",
        13: "owned-destroyed", 14: "part-destroyed", 15: "part-destroyed",
        16: "end-of-block", 17: "element-destroyed", 18: "optional-destroyed",
        19: "end-of-block",
        20: "part-destroyed", 21: "part-destroyed", 22: "end-of-block",
        23: "part-destroyed", 24: "part-destroyed"},
}

# What was false of these rows: run, row, phrases its text has, phrases it must not have.
FAULTS = [
    ("an array's element dies at the end of main's body, not as a temporary",
     "containers", 19, ["the body of `main`"], ["temporary", "full-expression"]),
    ("a value inside std::optional is no temporary",
     "containers", 18, ["inside the storage of main's `maybe`"], ["temporary"]),
    ("a by-value parameter without a name may be a parameter",
     "containers", 12, ["parameter", "implementation-defined"], []),
    ("what a unique_ptr owns is not said to be deleted by the program",
     "containers", 13, ["the smart pointer main's `p` owns it"], ["when it is deleted"]),
    ("a vector's element is destroyed by its vector, not by leaving a block",
     "containers", 17, ["the container main's `v`"], ["Control is leaving"]),
    ("a whole whose constructor writes nothing was finished",
     "own-program", 30, ["main's `h`"], ["did not complete", "never began", "exception"]),
    ("a temporary bound to a reference lives as long as the reference",
     "own-program", 24, ["main's `r`", "lifetime of the reference"],
     ["full-expression is complete"]),
    ("an inner block's end is not its function's",
     "own-program", 7, ["the block on line 15 of `main`"], ["body of `main`", "scope"]),
    ("locals that an exception leaves are unwound",
     "own-program", 21, ["stack unwinding", "handler at `own-program.cpp:20`"],
     ["Control is leaving"]),
    ("a part of a whole whose constructor threw: the whole's life never began",
     "own-program", 20, ["never began", "storage existed"], ["never was an object"]),
    ("the handler that took an exception just before a row is named there",
     "own-program", 23, ["Just before this row, the handler at `own-program.cpp:20` "
                         "(in `main()`) took the exception"], []),
    ("statics die in the reverse order of the completion of their constructors",
     "own-program", 31, ["completion of their constructors", "completed at row 16"], []),
    ("the demonstration's own prose says what a prvalue is since C++17",
     "compound-objects", 10, ["not an object", "result object"], ["a new object (a prvalue)"]),
    ("exitSpacer's constructor completes first, so it is destroyed last",
     "compound-objects", 21, ["completion of their constructors", "destroyed last"],
     ["reverse order of their construction"]),
    ("makeD's locals leave its body, not its scope",
     "compound-objects", 13, ["the body of `makeD`"], ["scope"]),
]


class RecordedTest(unittest.TestCase):
    def test_each_row_of_a_recorded_run_gets_its_rule(self):
        for name, expected in RECORDED.items():
            record = recorded(name)
            for row_, reason in zip(record["rows"], reasons.explain(record)):
                with self.subTest(run=name, row=row_["row"]):
                    self.assertEqual(reason["rule"], expected[row_["row"]], reason["text"])

    def test_what_was_false_is_true(self):
        for fault, name, number, has, lacks in FAULTS:
            with self.subTest(fault):
                record = recorded(name)
                numbers = [entry["row"] for entry in record["rows"]]
                text = reasons.explain(record)[numbers.index(number)]["text"]
                records.check_phrases(self, text, has, lacks)


class ProseTest(unittest.TestCase):
    RECORD = record_of(
        [D, obj(5, "makeD's `v`", built=(3, 3), destroyed=(4, 4), type_="U")],
        [row(2, "D::D()", "constructor", 1), row(3, "U::U()", "constructor", 5, statement="U v;"),
         row(4, "D::useU(U&)", "member", 1, statement="d.useU(v);")])

    def test_prose_adds_to_the_rule(self):
        plain = reasons.explain(self.RECORD, statements={})
        cases = [
            ("by statement and operation", {"D d;": {"D::D()": "Built."}}, 0, "Built."),
            ("by the object too, first", {"d.useU(v);": {"D::useU(U&) @ makeD's `d`": "On d.",
                                                         "D::useU(U&)": "Used."}}, 2, "On d."),
            ("another statement's prose is not applied", {"D e;": {"D::D()": "Not here."}}, 0,
             None),
        ]
        for name, statements, index, added in cases:
            with self.subTest(name):
                made = reasons.explain(self.RECORD, statements=statements)[index]
                self.assertEqual(made["rule"], plain[index]["rule"])
                expected = plain[index]["text"] + (f" {added}" if added else "")
                self.assertEqual(made["text"], expected)

    def test_the_demonstrations_prose_is_told_of_its_own_run_only(self):
        # An experiment's run differs from the demonstration's where it
        # changes it, and a learner's program is another program, with the
        # demonstration's statements or not.
        sentences = [sentence for keys in reasons.prose.load().values()
                     for sentence in keys.values()]
        demonstration = recorded("compound-objects")
        learners = {**demonstration, "program": "compound-objects",
                    "sources": {"compound-objects.cpp": ""}}
        for record, told in [(demonstration, True), (recorded("u-by-value"), False),
                             (recorded("const-reference"), False),
                             (recorded("throwing-constructor"), False),
                             ({**demonstration, "changes": {}}, False),
                             ({**learners, "rows": [{**entry, "file": None}
                                                    for entry in learners["rows"]]}, False)]:
            with self.subTest(program=record["program"], changes=record["changes"]):
                texts = " ".join(reason["text"] for reason in reasons.explain(record))
                self.assertEqual(any(sentence in texts for sentence in sentences), told)

    def test_prose_left_behind_by_a_change_is_found(self):
        statements = {"U v;": {"U::U()": "Built."},
                      "U u;": {"U::U()": "Built, before the rename."},
                      "d.useU(v);": {"D::useU(U&) @ makeD's `u`": "Used, before the rename.",
                                     "D::useU(U&)": "Used."}}
        self.assertEqual(reasons.unused(self.RECORD, statements),
                         [("U u;", "U::U()"), ("d.useU(v);", "D::useU(U&) @ makeD's `u`")])



class ImplicitCopyTest(unittest.TestCase):
    def test_a_copy_constructor_the_program_declares_in_any_spelling_is_its_own(self):
        # The program's source: whether the chain's whole's copy constructor
        # is the one the compiler defines.
        cases = [
            ("struct Tower { Chime top; };", ("Tower", "copy")),
            ("struct Tower { Tower(const Tower& other); };", None),
            ("struct Tower { Tower(Tower const &other) = default; };", None),
            ("struct Tower { Tower(Tower&&) noexcept; };", None),
            ("Tower::Tower(volatile Tower& other) {}", None),
            ("struct Towers { Towers(const Towers&); };", ("Tower", "copy")),
        ]
        chain = ["main()", "Tower(const Tower&)", "Chime(const Chime&)"]
        for source, found in cases:
            with self.subTest(source):
                facts = type("Facts", (), {"sources": {"tower.cpp": source}})
                self.assertEqual(copies.implicit(chain, facts), found)

    def test_only_a_copy_or_move_constructor_of_the_whole_is_one(self):
        facts = type("Facts", (), {"sources": {}})
        for chain, found in [(["Tower(Tower&&)", "Chime(Chime&&)"], ("Tower", "move")),
                             (["Tower(const Rack&)", "Chime(const Chime&)"], None),
                             (["Chime(const Chime&)"], None)]:
            with self.subTest(chain=chain):
                self.assertEqual(copies.implicit(chain, facts), found)


if __name__ == "__main__":
    unittest.main()
