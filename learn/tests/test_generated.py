"""The generated programs' invariants, each shown to hold of a right record
and to fail on a record with one fault; and the generator, the same for a
seed and making what its features ask for."""
import copy
import dataclasses
import unittest

from learn.tests import records
from learn.tests.generated import invariants, program as generating
from learn.tests.records import a_record, a_row, an_object

WHEEL = {"main starts": generating.Line(None, None),
         "Wheel default": generating.Line("Wheel", "default"),
         "Wheel copy": generating.Line("Wheel", "copy"),
         "Wheel copy-assign": generating.Line("Wheel", "copy-assign"),
         "Wheel destroy": generating.Line("Wheel", "destroy")}
# The program binds main's `r` to a temporary Wheel.
PROGRAM = generating.Program(1, (), "", WHEEL, bound={"r": "Wheel"})


def constructor(name):
    return {"name": name, "kind": "constructor", "class": "Wheel"}


def destructor():
    return {"name": "Wheel::~Wheel()", "kind": "destructor", "class": "Wheel"}


def right_run():
    """main's `a` built, `b` copied from it, `a` assigned from `b`, both
    destroyed at main's end."""
    objects = [
        an_object(1, "main's `a`", type="Wheel", construction={"first": 2, "last": 2,
                                                                "completed": True},
                  destruction={"first": 6, "last": 6}, born=2, died=6),
        an_object(2, "main's `b`", type="Wheel", construction={"first": 3, "last": 3,
                                                                "completed": True},
                  destruction={"first": 5, "last": 5}, born=3, died=5)]
    rows = [
        a_row(1, "main starts", line=1),
        a_row(2, "Wheel default", line=2, running=constructor("Wheel::Wheel()"), object=1,
              alive=[1]),
        a_row(3, "Wheel copy", line=3, running=constructor("Wheel::Wheel(const Wheel&)"),
              object=2, moved_from=1, alive=[1, 2]),
        a_row(4, "Wheel copy-assign", line=4,
              running={"name": "Wheel::operator=(const Wheel&)", "kind": "member",
                       "class": "Wheel"}, object=1, moved_from=2, alive=[1, 2]),
        a_row(5, "Wheel destroy", line=5, running=destructor(), object=2, alive=[1]),
        a_row(6, "Wheel destroy", line=5, running=destructor(), object=1)]
    record = a_record(objects, rows)
    reasons = [{"rule": "write", "text": "", "section": None, "url": None} for _ in rows]
    return invariants.Run(record["transcript"], record, reasons)


def row(run, number):
    return run.record["rows"][number - 1]


def thing(run, number):
    return run.record["objects"][number - 1]


def extra_wheel(run):
    run.record["objects"].append(an_object(3, "main's `c`", type="Wheel", born=1))


def a_gear_after(run, name, born=5):
    """A Gear named `name`, alive after row `born`, as the last row destroys
    main's `a` (after that row itself, where `born` is 6)."""
    run.record["objects"].append(an_object(3, name, type="Gear", born=born))
    row(run, 6)["alive"] = [3]


def two_gears(run, first_died, second_died):
    """Two Gears named main's `g`, each built after row 1 without a row of
    its own, and each gone by row `first_died` and `second_died`."""
    for number, died in ((3, first_died), (4, second_died)):
        run.record["objects"].append(an_object(number, "main's `g`", type="Gear", born=1,
                                               died=died))
        for alive in range(1, died):
            row(run, alive)["alive"].append(number)


def delegated_run(delegation):
    """main's `w` made by `Wheel(int)`, which delegates to `Wheel()` and
    throws after its own row: the destructor runs at once."""
    entry = an_object(1, "main's `w`", type="Wheel",
                      construction={"first": 1, "last": 3, "completed": False},
                      destruction={"first": 3, "last": 3}, died=3)
    if delegation:
        entry["delegation"] = {"first": 1, "last": 1}
    rows = [a_row(1, "Wheel default", running=constructor("Wheel::Wheel()"), object=1),
            a_row(2, "Wheel from-int", running=constructor("Wheel::Wheel(int)"), object=1),
            a_row(3, "Wheel destroy", running=destructor(), object=1)]
    record = a_record([entry], rows)
    return invariants.Run(record["transcript"], record, [{"text": ""} for _ in rows])


def temporary(run):
    thing(run, 2)["storage"]["kind"] = "temporary"


def destroyed_within_a(run, name):
    """main's `b`, named `name`, destroyed as main's `a`'s destruction goes
    on, as a member or an element of a container member is."""
    thing(run, 1)["destruction"] = {"first": 5, "last": 6}
    thing(run, 2)["places"] = records.places_of(name)


def value_destroyed_within_a(run, variable):
    """main's `b`, the value in the member `either` of main's `variable`
    ("the `D` in main's `a.either`"), destroyed as main's `a`'s destruction
    goes on."""
    destroyed_within_a(run, "main's `a`")
    place = thing(run, 2)["places"][0]
    place.update(variable=variable, path=[{"member": "either"}, {"within": True}])


def destroyed_twice(run):
    row(run, 5)["object"] = 1
    thing(run, 1)["destruction"] = {"first": 5, "last": 6}


# (what is wrong, how, the invariants it breaks: one, several, or None where all holds)
CASES = [
    ("nothing", lambda run: None, None),
    ("a row the output lacks", lambda run: setattr(run, "output", run.output + "\nmore"),
     invariants.OUTPUT),
    ("a run stopped at its limit",
     lambda run: run.record["exit"].update(stopped="time"), invariants.OUTPUT),
    ("rows out of order",
     lambda run: run.record["rows"].reverse(),
     invariants.OUTPUT),
    ("the builder raised", lambda run: setattr(run, "error", "Traceback ... IndexError"),
     invariants.RECORDED),
    ("a constructor's row of no object", lambda run: row(run, 2).update(object=None),
     invariants.OWN_OPERATION),
    ("a destructor's row run as a constructor",
     lambda run: row(run, 5).update(running=constructor("Wheel::Wheel()")),
     invariants.OWN_OPERATION),
    ("a statement's own row given an object", lambda run: row(run, 1).update(object=1),
     invariants.OWN_OPERATION),
    # Object 2 is also the source of an assignment, and object 1 of a copy.
    ("a constructor's row of another type", lambda run: thing(run, 2).update(type="Gear"),
     (invariants.OWN_OPERATION, invariants.SOURCE)),
    ("an assignment to an object not yet born", lambda run: thing(run, 1).update(born=4),
     (invariants.OWN_OPERATION, invariants.SOURCE)),
    # Its destruction then holds main's `b`'s, which is not named as a part of it.
    ("an object destroyed twice", destroyed_twice,
     (invariants.BUILT_ONCE, invariants.WITHIN_WHOLE)),
    ("an object that dies before it is born",
     lambda run: run.record["objects"].append(an_object(3, "main's `c`", born=5, died=4)),
     invariants.BUILT_ONCE),
    ("an unfinished object destroyed",
     lambda run: thing(run, 2)["construction"].update(completed=False),
     invariants.BUILT_ONCE),
    ("an object born and never destroyed", extra_wheel, invariants.DESTROYED),
    ("a copy with no source", lambda run: row(run, 3).update(moved_from=None),
     invariants.SOURCE),
    ("an assignment with no source", lambda run: row(run, 4).update(moved_from=None),
     invariants.SOURCE),
    ("a copy from itself", lambda run: row(run, 3).update(moved_from=2), invariants.SOURCE),
    ("two alive objects of one name", lambda run: thing(run, 2).update(
        places=records.places_of("main's `a`")),
     invariants.NAMES),
    ("a place that comes to be an alive object's",
     lambda run: thing(run, 2)["places"].append({"from": 4, **records.place_of("main's `a`")}),
     invariants.NAMES),
    ("a place that comes to be a dead object's",
     lambda run: thing(run, 1)["places"].append({"from": 6, **records.place_of("main's `b`")}),
     None),
    ("one name for the object a row destroys and one alive",
     lambda run: a_gear_after(run, "main's `a`"), invariants.NAMES),
    # As a loop's variable of a class whose constructor writes nothing is
    # made again, after the row that destroyed the last.
    ("one name for the object a row destroys and one made after it",
     lambda run: a_gear_after(run, "main's `a`", born=6), None),
    # The record cannot order what happens between two rows without a row:
    # a loop's variable that writes nothing, made in each turn.
    ("one name for two objects made one after the other between two rows",
     lambda run: two_gears(run, 2, 2), None),
    ("one name for one object gone and another made between two rows",
     lambda run: two_gears(run, 2, 4), None),
    ("one name for two objects made between two rows, both alive at the next",
     lambda run: two_gears(run, 3, 4), invariants.NAMES),
    ("one name for two objects never alive at once",
     lambda run: a_gear_after(run, "main's `b`"), None),
    ("a temporary that outlives its statement", temporary, invariants.TEMPORARY),
    ("a temporary that a reference holds",
     lambda run: temporary(run) or thing(run, 2)["storage"].update(
         bound_to=[records.place_of("main's `r`", "reference")]),
     None),
    ("a temporary destroyed by its own statement",
     lambda run: temporary(run) or [row(run, number).update(line=3) for number in (4, 5)],
     None),
    ("a temporary that a reference the program never binds holds",
     lambda run: temporary(run) or thing(run, 2)["storage"].update(
         bound_to=[records.place_of("main's `s`", "reference")]),
     invariants.TEMPORARY),
    ("a part said to die with no destructor of its whole",
     lambda run: run.reasons[4].update(rule=invariants.WITHOUT_WHOLE),
     invariants.WHOLE_ENDS),
    ("an element destroyed within a whole, named by the whole that held it before",
     lambda run: destroyed_within_a(run, "element 0 of main's `c`"), invariants.WITHIN_WHOLE),
    ("an element destroyed within its whole, named by it",
     lambda run: destroyed_within_a(run, "element 0 of main's `a`"), None),
    ("a member's value destroyed within its whole, named by the member's code",
     lambda run: value_destroyed_within_a(run, "a"), None),
    ("a member's value destroyed within a whole, named by another whose name starts alike",
     lambda run: value_destroyed_within_a(run, "ab"), invariants.WITHIN_WHOLE),
    ("a compiler's name for an object", lambda run: thing(run, 2).update(
        places=records.places_of("`__tmp`")),
     invariants.COMPILER_NAMES),
    ("a library's member in a reason",
     lambda run: run.reasons[2].update(text="`_M_impl` of main's `v`"),
     invariants.COMPILER_NAMES),
    ("a library's function on the page",
     lambda run: setattr(run, "page", "<p>made within `std::__detail::__variant::_Copy_ctor_base`"
                         "</p>"),
     invariants.COMPILER_NAMES),
    ("a span that began after its row",
     lambda run: run.reasons[2].update(text="It began at row 4 and ends at row 5."),
     invariants.SPANS),
    ("a span that ended before its row",
     lambda run: run.reasons[2].update(text="It began at row 2 and ends at row 2."),
     invariants.SPANS),
    ("a span that holds its row",
     lambda run: run.reasons[2].update(text="It began at row 2 and goes on to row 3."), None),
]


class InvariantsTest(unittest.TestCase):
    def test_each_fault_breaks_its_invariant_alone(self):
        for what, change, broken in CASES:
            with self.subTest(what):
                run = copy.deepcopy(right_run())
                change(run)
                found = {failure.invariant for failure in invariants.check(PROGRAM, run)}
                self.assertEqual(found, set(broken if isinstance(broken, tuple) else
                                            [broken]) - {None})


    def test_an_object_that_a_statement_makes_and_ends_is_a_temporary(self):
        run = right_run()
        row(run, 2)["statement"] = "lookWheel(Wheel());"
        program = dataclasses.replace(PROGRAM, temporaries=frozenset(["lookWheel(Wheel());"]))
        failures = invariants.check(program, run)
        self.assertEqual([failure.invariant for failure in failures], [invariants.TEMPORARY])
        self.assertIn("main's `a`", failures[0].detail)
        # A default constructor within a move builds a part of what the move
        # builds, as a virtual base that the move leaves out is built.
        row(run, 2)["chain"] = ["Wheel(Wheel&&)", "Wheel()"]
        self.assertEqual(invariants.check(program, run), [])


    def test_a_reference_holds_only_a_temporary_the_program_binds(self):
        run = right_run()
        run.reasons[2]["text"] = "... so a reference held it until now."
        # (the classes of the program's bound temporaries, the row's object's
        # type, its whole's: whether the claim fails)
        for bound, kind, whole, fails in (({}, "Wheel", None, True),
                                          ({"r": "Gear"}, "Wheel", None, True),
                                          ({"r": "Wheel"}, "Wheel", None, False),
                                          ({"r": "Gear"}, "Wheel", "Gear", False)):
            with self.subTest(bound=bound, whole=whole):
                changed = copy.deepcopy(run)
                thing(changed, 2)["type"] = kind
                if whole:
                    changed.record["objects"].append(an_object(3, "main's `g`", type=whole))
                    thing(changed, 2)["whole"] = 3
                program = dataclasses.replace(PROGRAM, bound=bound)
                found = {failure.invariant for failure in invariants.held(
                    program, changed.record, changed)}
                self.assertEqual(found, {invariants.HELD} if fails else set())

    def test_a_delegating_constructor_runs_two_constructors_and_the_destructor(self):
        program = dataclasses.replace(PROGRAM, lines={
            **WHEEL, "Wheel from-int": generating.Line("Wheel", generating.RISKY_OPERATION)})
        for delegation, broken in ((True, set()), (False, {invariants.BUILT_ONCE})):
            with self.subTest(delegation=delegation):
                found = invariants.check(program, delegated_run(delegation))
                self.assertEqual({failure.invariant for failure in found}, broken)


class GeneratorTest(unittest.TestCase):
    def test_a_seed_makes_one_program(self):
        self.assertEqual(generating.generate(5).source, generating.generate(5).source)
        self.assertNotEqual(generating.generate(5).source, generating.generate(6).source)

    def test_features_make_what_they_name(self):
        # What main (or what it calls) holds where a feature is combined.
        shows = {"vector": "std::vector<", "array": "std::array<", "optional": ".emplace()",
                 "unique-ptr": "std::make_unique<", "new-delete": "delete raw",
                 "array-new": "delete[]", "recursion": "(level - 1)",
                 "exceptions": "catch (const std::exception&", "loops": "for (",
                 "statics": " global", "parts": "part0", "nrvo": "return made;",
                 "virtual-base": ": virtual ", "swap": "std::swap(", "range-for": " : items",
                 "thrown-object": "throw ", "lambda": "]() {", "placement-new": "new (buffer",
                 "structured-binding": "auto [", "variant": "std::variant<",
                 "local-static": "static ", "member-containers": "struct Shelf {",
                 "swap-wholes": "std::swap(shelf", "variant-copy": " = either",
                 "function-target": "std::function<void()>", "unnamed-class": "struct { ",
                 "shared-ptr": "std::shared_ptr<", "recursive-vector": "here.emplace_back()",
                 # Only a destructor (or, with "silent", a constructor) has
                 # an empty body.
                 "silent-destructor": "() { }"}
        for feature, text in shows.items():
            with self.subTest(feature):
                # Bases, virtual ones too, are parts.
                others = [] if feature == "parts" else ["parts"]
                with_it = [generating.generate(seed, [feature, *others]).source
                           for seed in range(30)]
                without = [generating.generate(seed, others).source for seed in range(30)]
                self.assertTrue(any(text in source for source in with_it))
                self.assertFalse(any(text in source for source in without))

    def test_an_unknown_feature_is_refused(self):
        with self.assertRaisesRegex(ValueError, "no feature lambdas"):
            generating.generate(1, ["lambdas"])


if __name__ == "__main__":
    unittest.main()
