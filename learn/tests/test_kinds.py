"""A rule for every way these programs make, assign and end an object, on
runs of a learner's programs recorded under gdb: the fixtures that
kinds_rows.ROWS names, each recorded in testdata/ under its name. Each row's
object, statement and rule, and what its reason must say and must not."""
import json
import pathlib
import unittest

from learn import reasons
from learn.record import format as record_format
from learn.tests import records
from learn.tests.generated import invariants
from learn.tests.kinds_rows import ROWS

RECORDS = pathlib.Path(__file__).resolve().parent / "testdata"

# What each of these rows was told falsely or too little: run, row, phrases
# its reason has, phrases it must not have.
SAID = [
    ("an object that shared_ptrs share is not told by unique_ptr's rule, where a vector's "
     "function destroys its last owner",
     "sharing", 6, ["`std::shared_ptr`", "[util.smartptr.shared.dest]", "does not say which"],
     ["unique_ptr", "[unique.ptr.single.dtor]"]),
    ("an array that a unique_ptr took from a new-expression is destroyed by it, not by something "
     "unseen",
     "sharing", 13, ["`std::unique_ptr::reset`", "`delete[]` where it owns an array",
                     "[unique.ptr.single.dtor]"], ["sees nothing that owns it"]),
    ("what `reset` destroys is not said to be owned by the pointer that holds the new one",
     "closures", 22, ["the smart pointer swapSeeds's `pot` owned it until this row"],
     ["`pot` owns"]),
    # An unnamed class's destructor runs before its members', as any class's.
    *[(f"hooks's row {number}: an unnamed class is told as the class it is", "hooks", number,
       has, ["no destructor", "undefined", "`object of an unnamed class`", "{...}"])
      for number, has in [
          (0, ["before the body of the unnamed class's constructor runs"]),
          (1, ["lifetime begins once that constructor completes"]),
          (2, ["part of the assignment of hang's `spare`", "the unnamed class declares no "
               "assignment operator", "[class.copy.assign]"]),
          (5, ["after the body of the unnamed class's destructor has run for hang's `spare`",
               "Control is leaving the body of `hang`"])]],
    # The names of a binding of an array name the elements of its own array.
    *[(f"hooks's row {number}: a binding's name is no variable of its own", "hooks", number,
       has, ["Variables with automatic storage duration", "temporary"])
      for number, has in [
          (8, ["unique name", "copy-initialised from the corresponding element",
               "`first` refers to element 0", "[dcl.struct.bind]",
               "copy constructor of `Chime` builds it from `hooks[0]` of split's `rack`"]),
          (12, ["direct-initialised from the corresponding element", "`far` refers to element 1"]),
          (17, ["`first` refers to element 0", "That array has automatic storage duration",
                "[stmt.dcl]", "leaving the body of `split`"])]],
    # Two unnamed classes' objects at one place, in two calls, are two.
    *[(f"hooks's row {number}: an unnamed class's object is not an earlier one at its place",
       "hooks", number, has, ["row 5", "writes in this row too", "began at row"])
      for number, has in [
          (48, ["The unnamed class, which has no name, can declare no copy or move constructor",
                "memberwise copy", "[class.copy.ctor]", "construction of keep's `again`"]),
          (49, ["The statement writes this row itself"]),
          (51, ["destructor of keep's `first` writes nothing of its own, so its destruction "
                "begins with this row"])]],
    ("a whole's copy constructor that the compiler defines copies its members in turn",
     "hooks", 22, ["`Tower` declares no copy or move constructor", "memberwise copy",
                   "[class.copy.ctor]"], []),
    ("... and a container member's copy constructor copies each element",
     "hooks", 23, ["copy constructor of `Tower`, which the compiler defines",
                   "container `spares` of stack's `copy`", "copy of each element",
                   "[container.requirements.general]"], []),
    ("a local returned into a std::optional is moved, and says why",
     "hooks", 30, ["names cast's `fresh`, a local variable", "as if the operand were an rvalue",
                   "[class.copy.elision]", "converting constructor", "[optional.ctor]"], []),
    ("a std::array's elements are initialised by its braced list, as an aggregate's",
     "hooks", 34, ["`std::array` is an aggregate", "[array.overview]", "its element 1",
                   "[dcl.init.aggr]"], ["constructor runs its own body"]),
    ("... and so is an array's, which is no std::array", "hooks", 35,
     ["An array is an aggregate", "its element 0", "[dcl.init.aggr]"],
     ["std::array", "constructor runs its own body"]),
    ("nor is a whole's copy constructor the program declares said to be the compiler's",
     "teardown", 17, [], ["defined by the compiler"]),
    ("a binding's name copied from a member of an lvalue refers to a member of its variable",
     "desk", 2, ["the `Desk` whose members bind's `first` and `second` name",
                 "`first` refers to `left`", "[dcl.struct.bind]"], ["temporary"]),
    ("a virtual base is built by the most derived class, not as a temporary",
     "unusual-places", 0, ["most derived class", "`Car`"], ["temporary", "full-expression"]),
    ("an object in a buffer ends by an explicit destructor call",
     "unusual-places", 5, ["explicitly", "storage of place's `buffer` remains"],
     ["delete-expression [expr.delete]", "temporary"]),
    ("a capture is a member of the closure, no deleted object",
     "unusual-places", 25, ["closure object capture's `roll`"], ["virtual", "delete"]),
    ("an assignment says it assigns, and from what",
     "operations", 2, ["copy assignment operator", "from assign's `b`", "builds no object"],
     ["member function"]),
    ("a move assignment says it moves",
     "operations", 3, ["move assignment operator", "from assign's `b`"], ["copy assignment"]),
    ("a move assignment whose parameter has no name says it moves, and from what",
     "operations", 39, ["move assignment operator", "from ring's `low`"], ["copy assignment"]),
    ("a delegating constructor's body runs after its target",
     "operations", 11, ["delegating constructor", "after its target"], []),
    ("a vector's growth moves its elements, and says when it would copy",
     "operations", 15, ["new storage", "move constructor", "`std::move_if_noexcept`"], []),
    ("the old elements die as part of the reallocation",
     "operations", 16, ["reallocation", "was moved into element 0 of grow's `notes` in its 2nd "
                        "storage"], ["`clear`", "`pop_back`"]),
    ("the exception object is no heap object",
     "throwing", 1, ["exception object", "[except.throw]"], ["dynamic storage", "new-expression"]),
    ("the exception object is not deleted",
     "throwing", 6, ["last handler", "[except.throw]"], ["delete-expression"]),
    ("a handler's parameter is initialised from the exception object",
     "throwing", 3, ["from the exception object `Alarm`", "[except.handle]"], []),
    ("a delegating constructor that throws after its target runs the destructor",
     "throwing", 9, ["destructor is invoked", "[except.ctor]"], ["built since the try block"]),
    ("a library's object is named by its function, never by the library's name",
     "throwing", 13, ["`std::swap`"], ["__tmp", "temporary, destroyed at the end"]),
    ("assigning another alternative to a variant destroys the value it holds",
     "operations", 20, ["[variant.assign]", "`std::variant::operator=` destroys"],
     ["the record does not say"]),
    ("an optional's emplace builds its value anew",
     "operations", 23, ["[optional.assign]", "`std::optional::emplace` builds"],
     ["constructor runs its own body"]),
    ("an object returned by the named return value optimisation dies at its caller's block",
     "workshop", 42, ["leaving the body of `main`"], ["`single`"]),
    ("a structured binding of a pair names an element of its unnamed variable, no temporary",
     "workshop", 38, ["[dcl.struct.bind]", "`std::pair<Bolt, Bolt>`", "[stmt.dcl]"],
     ["temporary"]),
    ("a virtual base of a virtual base is built by the most derived class, no temporary",
     "workshop", 25, ["most derived class", "[class.base.init]"], ["temporary"]),
    ("an init-capture is a member of the closure, initialised from its initializer",
     "workshop", 31, ["init-capture's initializer", "[expr.prim.lambda.capture]"], ["__kept"]),
    ("an array's elements are built by its new-expression",
     "workshop", 21, ["array type", "[expr.new]", "first element"], ["heap `Wheel`"]),
    ("`delete[]` destroys an array's elements in reverse order",
     "workshop", 23, ["`delete[]`", "decreasing address", "[expr.delete]"],
     ["record sees nothing that owns it"]),
    ("an aggregate's members are built by no constructor of it",
     "workshop", 0, ["No constructor of `Pair` runs", "[dcl.init.aggr]"],
     ["body", "temporary"]),
    ("a structured binding's names refer to the members of its unnamed variable",
     "workshop", 0, ["[dcl.struct.bind]", "`left` refers to `front`",
                     "the `Pair` whose members bind's `left` and `right` name"], ["temporary"]),
    ("a range-for's range lives until the loop ends",
     "workshop", 9, ["[stmt.ranged]", "until the loop ends"], ["__for"]),
    ("a range-for over a member, no temporary, says nothing of one",
     "workshop", 19, ["`spares` of garage's `garage`"], ["[stmt.ranged]", "temporary"]),
    ("a member's elements are owned by that member, not by the heap",
     "workshop", 18, ["storage that the container `spares` of garage's `garage` holds"],
     ["dynamic storage", "delete-expression"]),
    ("a std::shared_ptr's object is destroyed by the rule of shared ownership, no unique_ptr's",
     "owners", 2, ["`std::shared_ptr`", "no other still shares it", "[util.smartptr.shared.dest]"],
     ["unique_ptr", "with `delete`"]),
    ("a std::function's target is destroyed by the std::function, not by something unseen",
     "owners", 5, ["target", "`std::function::operator=`", "assigned `nullptr`",
                   "[func.wrap.func.con]"], ["sees nothing that owns it"]),
    ("a copy into a std::function is its target",
     "owners", 4, ["target of a `std::function`", "[func.wrap.func.con]"], ["dynamic storage"]),
    ("a list's element is made by the list, without the library's inline namespace",
     "owners", 8, ["`std::list::emplace_back`", "allocator", "[container.requirements.general]"],
     ["new-expression", "__cxx11"]),
    ("a list's element is destroyed by the list",
     "owners", 9, ["`std::list::pop_front`", "[container.requirements.general]"],
     ["sees nothing that owns it", "delete-expression"]),
    ("a copy into a set's element says the set holds it",
     "owners", 11, ["element of the container keep's `kept`", "[container.requirements.general]"],
     ["dynamic storage"]),
    ("a row the statement begins and a converting constructor ends says both write it",
     "owners", 12, ["start of this row", "constructor of temporary `Step` #1",
                    "built within this row"], ["writes this row itself"]),
    ("a vector's reserve reallocates, and copies where the move constructor may throw",
     "shifts", 1, ["`reserve`", "[vector.capacity]", "copy constructor of `Brick`",
                   "the move constructor of `Brick` is not `noexcept`"], []),
    ("a vector's growth that moves says nothing of why it would copy",
     "operations", 15, ["move constructor"], ["That it copies"]),
    ("an insertion into the storage a vector has builds no new storage",
     "shifts", 4, ["move constructor of `Brick`", "element of the container wall's `bricks`"],
     ["new storage", "reallocat"]),
    ("an erasure's last element is let go, not reallocated",
     "shifts", 8, ["[container.requirements.general]"], ["reallocation", "grows"]),
    ("a part destroyed as an exception leaves its whole's constructor body, though a handler of "
     "its function-try-block takes it, is no undefined delete",
     "shifts", 12, ["function-try-block", "[except.ctor]", "never begins"],
     ["undefined", "delete", "virtual"]),
    ("the handler of a constructor's function-try-block is no constructor body that completes",
     "shifts", 13, ["function-try-block", "rethrows", "never begins"],
     ["lifetime begins once", "constructor's body writes"]),
    ("a new-expression's object whose constructor throws is never said to outlive its block",
     "shifts", 16, ["never begins", "deallocation function", "[expr.new]"],
     ["outlives the block", "until something destroys it"]),
    ("std::exit destroys the statics and leaves the locals alive, not one whose constructor failed",
     "shifts", 21, ["[basic.start.main]", "main's `last` will not be destroyed"], ["`kiln`"]),
    ("an element of an array that a unique_ptr owns is destroyed by it, not by something unseen",
     "owners", 19, ["`std::unique_ptr::~unique_ptr`", "`delete[]`", "[unique.ptr.single.dtor]"],
     ["sees nothing that owns it"]),
    ("a unique_ptr may own an array, which it destroys with delete[]",
     "owners", 20, ["`delete[]` where it owns an array"], []),
    ("a closure's copy copies its captures, and no lambda-expression makes it",
     "owners", 23, ["copy constructor of `Step`", "[expr.prim.lambda.closure]"],
     ["lambda-expression makes", "as the lambda-expression is evaluated"]),
    ("a copied closure's capture dies with it, which no lambda-expression made",
     "owners", 24, ["closure object copies's `again`", "[expr.prim.lambda.capture]"],
     ["which a lambda-expression made"]),
    ("a std::any's assignment destroys the value it held, which the record tells",
     "owners", 32, ["[any.assign]", "`std::any::operator=` destroys"],
     ["the record does not say which"]),
    ("a std::any's emplace builds its value, by no constructor body of the program's own",
     "owners", 37, ["[any.modifiers]", "`std::any::emplace` builds"],
     ["constructor runs its own body"]),
    ("a row the statement writes alone says so",
     "owners", 13, ["The statement writes this row itself."], ["constructor"]),
    ("a temporary held through a reference to its member outlives its statement",
     "extended", 0, ["destroyed only at row 23, after the statement that made it",
                     "or to a subobject of it", "persists for the lifetime of the reference",
                     "[class.temporary]", "does not say which reference holds it"],
     ["lives until the end of the full-expression"]),
    ("a temporary held by an aggregate's reference member outlives its statement",
     "extended", 1, ["destroyed only at row 22", "a reference member of an aggregate"],
     ["lives until the end of the full-expression"]),
    ("an extended temporary's end is the reference's, not its full-expression's",
     "extended", 22, ["Made at row 1, temporary `Seed` #2 is destroyed only now",
                      "[class.temporary]"], ["that full-expression is complete"]),
    ("a temporary that dies in its own statement still lives to its full-expression's end",
     "owners", 14, ["that full-expression is complete"], ["persists for the lifetime"]),
    ("what release let go is destroyed by the delete-expression, not by its smart pointer",
     "extended", 11, ["the delete-expression of this row's statement", "[expr.delete]",
                      "does not say whether it still did", "[unique.ptr.single.modifiers]"],
     ["destroys what it owns", "when it is reset or destroyed"]),
    ("a range-for over a braced list binds its reference to the list, not to the element",
     "initialisers", 16, ["backing array of a `std::initializer_list`", "array of `const E`",
                          "[dcl.init.list]", "here that list", "[stmt.ranged]",
                          "lives until the loop ends"], ["is bound to the reference"]),
    ("a braced list's element in a range-for dies as the list's reference ends",
     "initialisers", 21, ["backing array", "the list is bound to the range of inspect's `for`",
                          "[dcl.init.list]"], ["the reference it is bound to"]),
    ("a braced list's temporaries are its backing array, which dies with its full-expression",
     "initialisers", 0, ["element of the backing array", "`const E`", "[dcl.init.list]",
                         "lives until that full-expression ends"], ["bound to the reference"]),
    ("what a vector takes from a braced list is copied, since the list's elements are const",
     "initialisers", 2, ["copy constructor of `Tile`", "`std::vector::vector` takes",
                         "are `const` [dcl.init.list]", "copied, not moved"], ["moved from"]),
    ("a variable in a braced list is copied into the list's backing array",
     "initialisers", 8, ["from floor's `corner`", "element of the backing array",
                         "lives until that full-expression ends"], []),
    ("a braced list's element dies as its full-expression ends",
     "initialisers", 4, ["element of such an array", "that full-expression is complete",
                         "[class.temporary]"], ["is bound to"]),
    ("a returned prvalue initialises the call's result object, another call's parameter",
     "initialisers", 22, ["result object of its call", "[stmt.return]",
                          "here that result object is glaze's parameter `tile`",
                          "in the `return` of `cut`", "no temporary is made", "[dcl.init]",
                          "[expr.call]"], ["each parameter is initialised from its argument"]),
    ("a returned parameter is moved, never elided",
     "initialisers", 23, ["move constructor of `Tile` builds fire's `done` from glaze's "
                          "parameter `tile`", "never elided", "taken as an rvalue first",
                          "[class.copy.elision]"], []),
    ("a variable initialised from a prvalue of its class is built with no temporary",
     "initialisers", 25, ["prvalue of its own class", "no temporary is made, copied or moved",
                          "[dcl.init]"], []),
    ("a variable built from its constructor's own arguments is told of no prvalue",
     "initialisers", 7, ["Now the constructor of floor's `corner` writes this row"],
     ["prvalue", "[dcl.init]"]),
    ("a local that a rethrow unwinds has the rethrow as its statement, and names its exception",
     "initialisers", 30, ["stack unwinding", "thrown at `initialisers.cpp:47`",
                          "handler at `initialisers.cpp:49`"], []),
    ("a parameter returned through std::move is told of no implicit move",
     "initialisers", 33, ["move constructor of `Tile` builds wash's `clean`"],
     ["taken as an rvalue first", "elided"]),
    ("an assignment operator taking its parameter by value assigns from that parameter",
     "extended", 15, ["copy assignment operator of `Jar` assigns to main's `left` from "
                      "operator='s parameter `other`",
                      "the copy constructor built it from main's `right` at row 14",
                      "taken by value is a copy assignment operator [class.copy.assign]"], []),
    ("the destructor that a delegating constructor's exception runs destroys the parts",
     "teardown", 3, ["after the body of `Gate`'s destructor has run",
                     "The destruction of main's `drive` began at row 2 and ends at row 3"],
     ["No destructor", "never began"]),
    ("a silent destructor that a delegating constructor's exception runs is still told",
     "teardown", 7, ["destructor of main's `latch` writes nothing of its own",
                     "the object's destructor is invoked [except.ctor]"], ["No destructor"]),
    ("a heap object that the statement deletes is destroyed by its delete-expression",
     "teardown", 11, ["the delete-expression of this row's statement", "[expr.delete]"],
     ["sees nothing that owns it"]),
    ("a member of a handler's parameter is no handler's parameter",
     "teardown", 17, ["builds `bell` of main's `heard` from `bell` of the exception object",
                      "before the body of `Alarm`'s constructor runs"],
     ["The handler's parameter `bell`"]),
    ("a heap object deleted by another's destructor is not said to be the statement's",
     "teardown", 14, ["sees nothing that owns it"], ["this row's statement"]),
    ("a structured binding's own variable copied from an lvalue is no temporary",
     "desk", 3, ["the `Desk` whose members bind's `first` and `second` name"],
     ["temporary"]),
    ("a structured binding's own variable ends with its block, no reference holding it",
     "desk", 5, ["Control is leaving the body of `bind`", "[stmt.dcl]"],
     ["temporary", "reference"]),
    ("a container's element named by the range that holds it is not said to be unseen",
     "desk", 11, ["element 0 of the range of browse's `for` on line 33"],
     ["does not see which variable"]),
    ("the elements built before one whose constructor throws die as the array's",
     "desk", 21, ["left the constructor of wire's `row[2]`", "initialisation of the array",
                  "[except.ctor]"], ["since the try block was entered"]),
    ("a temporary of a map's braced list is not said to outlive the map's statement",
     "pantry", 1, ["destroyed at the end of the full-expression"], ["after the statement"]),
    ("the elements of a one-line range-for's braced list are not said to die with a "
     "full-expression", "pantry", 6, ["lives until the loop ends", "[stmt.ranged]",
                                       "does not tell here which"],
     ["lives until the end of the full-expression that made it"]),
    ("a throw that moves the local it names says why it moves an lvalue", "pantry", 13,
     ["The operand names spill's `broken`", "as if the operand were an rvalue",
      "[class.copy.elision]"], []),
    # An optional's or a variant's assignment that builds or assigns the
    # value it holds: (row, the standard's step that runs the constructor).
    *[(f"wardrobe's row {number} is told as the assignment it is", "wardrobe", number, has, [])
      for number, has in [
          (1, ["assignment to a `std::optional` that holds no value", "[optional.assign]",
               "this assignment builds the `Coat` in main's `hook`"]),
          (2, ["A `std::optional` that holds a value", "[optional.assign]"]),
          (3, ["[optional.assign]", "builds the `Coat` in main's `spare`"]),
          (4, ["assignment to a `std::variant`", "[variant.assign]",
               "here that is the `Coat` in main's `peg`"]),
          (5, ["[variant.assign]", "here that is the `Coat` in main's `rail`"]),
          # A whole's implicit assignment assigns its members in order; its
          # move assignment copies a member that has no move assignment.
          (11, ["part of the assignment of main's `shed`", "its copy assignment operator, "
                "which runs here, is defined by the compiler", "in the order the class "
                "declares them", "[class.copy.assign]"]),
          (14, ["The copy assignment operator of `Coat`", "its move assignment operator, "
                "which runs here, is defined by the compiler"])]],
    ("nor is a thrown local that is copied said to be moved", "throwing", 1, [],
     ["[class.copy.elision]"]),
    ("nor does their destruction after the loop's body say so", "pantry", 10,
     ["lives until the loop ends", "does not tell here which"],
     ["that full-expression is complete"]),
    ("an exception out of an array member's element ends the array's initialisation, then "
     "leaves its whole's constructor, and meets no function-try-block the constructor does not "
     "have", "cracks", 2, ["left the constructor of `row[1]` of main's `floor`",
                           "initialisation of the array", "member of main's `floor`",
                           "never begins", "[except.ctor]"], ["function-try-block", "handler"]),
    ("... and the member built before the array dies after it, as its whole's constructor is left",
     "cracks", 3, ["left the constructor of main's `floor`", "No destructor of `Floor` runs"], []),
    ("the target of a delegating constructor completes: the exception leaves another",
     "cracks", 6, ["never begins"], ["leaves this constructor"]),
    ("an explicit destructor call whose destruction goes on says once when the lifetime ends",
     "cracks", 16, ["storage of main's `wall` remains. Its destruction goes on to row 17"],
     ["remains. Its lifetime ends"]),
    ("an element of a new-expression's array, destroyed as a later one's constructor throws, is "
     "destroyed by the new-expression, not by a delete or an owner",
     "cracks", 12, ["[except.ctor]", "deallocation function [expr.new]"],
     ["delete-expression", "owns it"]),
    ("a recursive function's static local, built in one of its calls, belongs to none",
     "cracks", 18, ["climb's static `top` writes in this row too"], ["in its 1st call"]),
    ("a variant's value copied as the vector grows tells nothing of the vector's own choice",
     "paints", 5, ["copy constructor of `Red`", "whether the vector copies or moves the element"],
     ["the move constructor of `Red` is not `noexcept`"]),
    ("an element the vector moves after destroying the one before is still relocated",
     "stockroom", 8, ["new storage", "from element 1 of `crates` of main's `store` in its 2nd "
                      "storage"], ["[class.copy.ctor]"]),
    ("what a copy copies from is named by the smart pointer that a silent move made its owner",
     "handoff", 2, ["from the `Token` that main's `hand` owns"], ["`bag`"]),
    ("an aggregate's member copied by its braced initializer is built by no constructor of it",
     "tray", 1, ["No constructor of `Tray` runs", "[dcl.init.aggr]"],
     ["body of `Tray`'s constructor"]),
    ("a variant element's assignment destroys the value it held, not the vector",
     "paints", 9, ["`std::variant::operator=` destroys", "[variant.assign]"],
     ["as `clear` or `pop_back` do"]),
    ("an element left in a vector's old storage, copied by a constructor that writes nothing, is "
     "destroyed by the reallocation, not let go",
     "lodgings", 11, ["in the storage its vector had before", "[vector.modifiers]",
                      "sees no row of the constructor"], ["as `clear` or `pop_back` do"]),
    ("a base part built by an inherited constructor is built by the base's own constructor, not "
     "before a body of the derived class's",
     "lodgings", 19, ["inherits this constructor from `Guest`", "[class.inhctor.init]"],
     ["before the body of `Suite`'s constructor"]),
    ("a member built by an inherited constructor comes after the bases, with no body after it",
     "lodgings", 20, ["[class.inhctor.init]", "after the bases"],
     ["before the body of `Suite`'s constructor"]),
    ("a thread_local of another thread, destroyed as it ends while main runs on, is not said to "
     "be destroyed after main returned",
     "lodgings", 22, ["`main` has not returned", "another thread"], ["`main` has returned"]),
    ("an optional member's value that an assignment builds is no temporary",
     "lockers", 1, ["this assignment builds the `Lens` in fit's `camera.fitted`",
                    "[optional.assign]"], ["temporary", "reference"]),
    ("a variant member's value that an assignment builds is no temporary",
     "lockers", 4, ["[variant.assign]"], ["temporary"]),
    ("an optional member of a member ends its value, as no temporary",
     "lockers", 6, ["inside the storage of fit's `kit.body.fitted`"], ["bound", "full-expression"]),
    ("an optional member ends its value, as no temporary",
     "lockers", 7, ["inside the storage of fit's `camera.fitted`"], ["bound", "full-expression"]),
    ("the optional, not the vector, destroys what it holds",
     "lockers", 10, ["[optional.dtor]",
                     "inside the storage of `fitted` of element 0 of shelve's `shelf`"],
     ["[container.requirements.general]"]),
    ("what a variant's assignment makes inside the library is named by what the program called",
     "lockers", 13, ["a function that `std::variant::operator=` calls"],
     ["_Copy_assign_base", "__"]),
    ("an element after a swap of its whole is in the storage the other vector holds",
     "lockers", 22, ["storage that the container `films` of trade's `yours` holds"], ["`mine`"]),
    ("an element built into a vector the record does not see it in says so",
     "lockers", 23, ["does not see which variable the container is"], ["`second`", "`first`"]),
    ("an element after a move of its whole is in the storage the new vector holds",
     "lockers", 24, ["storage that the container `films` of hand's `second` holds"], ["`first`"]),
]


def recorded(name):
    path = RECORDS / f"{name}.json"
    return record_format.validate(json.loads(path.read_text(encoding="utf-8")))


class KindsTest(unittest.TestCase):
    def test_each_row_has_its_object_statement_and_rule(self):
        for name, expected in ROWS.items():
            record = recorded(name)
            objects = record_format.by_id(record)
            rows = {row["row"]: row for row in record["rows"]}
            why = dict(zip(rows, reasons.explain(record)))
            for number, target, statement, rule in expected:
                with self.subTest(run=name, row=number):
                    row = rows[number]
                    self.assertEqual(records.name_at(record, objects[row["object"]], row["row"]),
                                     target)
                    self.assertEqual(row["statement"], statement)
                    self.assertEqual(why[number]["rule"], rule, why[number]["text"])

    def test_what_was_false_is_true(self):
        for fault, name, number, has, lacks in SAID:
            with self.subTest(fault):
                record = recorded(name)
                numbers = [row["row"] for row in record["rows"]]
                text = reasons.explain(record)[numbers.index(number)]["text"]
                records.check_phrases(self, text, has, lacks)

    def test_no_name_the_compiler_or_library_made_reaches_the_learner(self):
        for name in ROWS:
            record = recorded(name)
            for entry in record["objects"]:
                with self.subTest(run=name, object=entry["id"]):
                    self.assertNotIn("__", records.name_at(record, entry))
            explained = reasons.explain(record)
            for reason in explained:
                self.assertNotIn("`__", reason["text"])
            shown = {key: value for key, value in record.items() if key not in invariants.UNSHOWN}
            with self.subTest(run=name):
                self.assertEqual(invariants.UNNAMED.findall(json.dumps([shown, explained])), [])

    def test_lives_that_no_constructor_or_destructor_of_their_own_bounds(self):
        # run, object, (born, died): an aggregate's life begins after its
        # last part is built; a whole deleted through a base whose destructor
        # is not virtual is not alive after that delete.
        cases = [
            ("extended", "main's `plant`", (4, 20)),
            ("extended", "the `Vase` that breakage's `pot` points to", (6, 7)),
        ]
        for name, target, life in cases:
            with self.subTest(run=name, object=target):
                record = recorded(name)
                found = [entry for entry in record["objects"]
                         if entry["born"] is not None and
                         records.name_at(record, entry, entry["born"]) == target]
                self.assertEqual([(entry["born"], entry["died"]) for entry in found], [life])

    def test_what_a_smart_pointer_lets_go_or_hands_on_is_named_by_its_new_holder(self):
        # run, the row whose object it is, [(row, its name there)]: from the
        # first row that sees `release`, `reset` or a move-assignment done,
        # never before, and by the smart pointer from its first row where
        # what holds it next is seen only later (a deleter's parameter).
        cases = [
            ("keepers", 3, [(1, "the `Lamp` that giveAway's `desk` owns"),
                            (2, "the `Lamp` that giveAway's `handed` points to")]),
            ("keepers", 12, [(5, "heap `Lamp` #1"),
                             (7, "the 2nd `Lamp` that replace's `hall` owns"),
                             (9, "the 2nd `Lamp` that replace's `hall` owns"),
                             (11, "the `Lamp` that replace's `porch` owns")]),
            ("keepers", 15, [(13, "the `Lamp` that main's `shed` owns"),
                             (14, "the `Lamp` that main's `shed` owns")]),
        ]
        for name, number, names in cases:
            record = recorded(name)
            entry = record_format.by_id(record)[record["rows"][number]["object"]]
            for row, target in names:
                with self.subTest(run=name, object=entry["id"], row=row):
                    self.assertEqual(records.name_at(record, entry, row), target)

    def test_a_returned_object_belongs_to_its_caller_once_the_call_returned(self):
        # run, object, its scopes: (from row, function); the caller's begins
        # at the caller's first row after the return, not at the destruction
        # where the record first sees the caller's variable.
        cases = [
            ("workshop", 18, [(39, "single"), (41, "main")]),
            ("held", 1, [(0, "reprint"), (1, "main")]),
            ("held", 7, [(5, "reprint"), (6, "main")]),
        ]
        for name, number, scopes in cases:
            with self.subTest(run=name, object=number):
                entry = record_format.by_id(recorded(name))[number]
                self.assertEqual([(scope["from"], scope["function"]) for scope in entry["scopes"]],
                                 scopes)

    def test_a_temporary_placed_at_a_closing_brace_is_not_said_to_outlive_its_statement(self):
        # The recorder once gave the moved temporary of the map's list main's
        # closing brace; a statement the compiler's lines may have wrong is
        # no ground to say a reference held the temporary.
        record = recorded("pantry")
        record["rows"][1]["line"], record["rows"][1]["statement"] = record["rows"][-1]["line"], "}"
        why = reasons.explain(record)
        self.assertEqual(why[3]["rule"], "temporary-destroyed")
        for number in (1, 3):
            with self.subTest(row=number):
                records.check_phrases(self, why[number]["text"], ["closing brace", "unless a "
                                      "reference holds it"], ["after the statement"])


if __name__ == "__main__":
    unittest.main()
