"""The rules of the language that put a row where it is: one rule per kind of
row, chosen from the record's facts (the kind of operation running, the
object's storage, its whole, whether its constructor completed, the exception
being unwound, its moves, the phase of the run), never from the text of a
statement.

Each rule's text says what the standard says and names its section; the rule
has one main section and a page of cppreference.com that explains it. Where
the record cannot tell which rule applies, the text says what is known and no
more."""

from learn.record.naming import LETS_GO

from . import (aggregates, arrays, assigns, bindings, braced, contained, copies, elision, growth,
               inherited, library, operations, outlives, owned, threads, thrown, tryblock)
from .library import CPPREFERENCE, capitalised, class_named, code
from .operations import own_parts


# rule: (its main section of the standard, a page that explains it)
RULES = {
    "write": (None, None),
    "function-call": (None, None),
    "member-call": ("[class.mfct.non-static]", CPPREFERENCE + "language/member_functions"),
    "part-built": ("[class.base.init]",
                   CPPREFERENCE + "language/initializer_list#Initialization_order"),
    "whole-built": ("[class.base.init]",
                    CPPREFERENCE + "language/initializer_list#Initialization_order"),
    "moved": ("[class.copy.ctor]", CPPREFERENCE + "language/move_constructor"),
    "copied": ("[class.copy.ctor]", CPPREFERENCE + "language/copy_constructor"),
    "static-initialised": ("[basic.start.dynamic]",
                           CPPREFERENCE + "language/initialization#Dynamic_initialization"),
    "local-static-initialised": ("[stmt.dcl]", CPPREFERENCE + "language/storage_duration"),
    "thread-initialised": ("[basic.stc.thread]", CPPREFERENCE + "language/storage_duration"),
    "thread-destroyed": ("[basic.start.term]", CPPREFERENCE + "language/storage_duration"),
    "temporary-built": ("[class.temporary]",
                        CPPREFERENCE + "language/lifetime#Temporary_object_lifetime"),
    "parameter-built": ("[expr.call]",
                        CPPREFERENCE + "language/operator_other#Built-in_function_call_operator"),
    "unnamed-built": ("[expr.call]",
                      CPPREFERENCE + "language/operator_other#Built-in_function_call_operator"),
    "heap-built": ("[expr.new]", CPPREFERENCE + "language/new"),
    "part-destroyed": ("[class.dtor]", CPPREFERENCE + "language/destructor#Destruction_sequence"),
    "unfinished-part-destroyed": ("[except.ctor]", CPPREFERENCE + "language/throw#Stack_unwinding"),
    "unwound": ("[except.ctor]", CPPREFERENCE + "language/throw#Stack_unwinding"),
    "end-of-block": ("[stmt.dcl]", CPPREFERENCE + "language/storage_duration"),
    "temporary-destroyed": ("[class.temporary]",
                            CPPREFERENCE + "language/lifetime#Temporary_object_lifetime"),
    "bound-temporary-destroyed": ("[class.temporary]", CPPREFERENCE +
                                  "language/reference_initialization#Lifetime_of_a_temporary"),
    "parameter-destroyed": ("[expr.call]", CPPREFERENCE +
                            "language/operator_other#Built-in_function_call_operator"),
    "unnamed-destroyed": ("[expr.call]", CPPREFERENCE +
                          "language/operator_other#Built-in_function_call_operator"),
    "static-destroyed": ("[basic.start.term]", CPPREFERENCE + "utility/program/exit"),
    "heap-destroyed": ("[expr.delete]", CPPREFERENCE + "language/delete"),
    "element-built": ("[container.requirements.general]", CPPREFERENCE + "named_req/Container"),
    "held-destroyed": (None, None),
    "element-destroyed": ("[container.requirements.general]",
                          CPPREFERENCE + "named_req/Container"),
    "owned-destroyed": ("[unique.ptr.single.dtor]", CPPREFERENCE + "memory/unique_ptr"),
    "shared-owned-destroyed": ("[util.smartptr.shared.dest]",
                               CPPREFERENCE + "memory/shared_ptr/~shared_ptr"),
    "function-target-destroyed": ("[func.wrap.func.con]",
                                  CPPREFERENCE + "utility/functional/function/~function"),
    "part-destroyed-without-whole": ("[expr.delete]",
                                     CPPREFERENCE + "language/destructor#Virtual_destructors"),
    "binding-element-built": ("[dcl.struct.bind]",
                              CPPREFERENCE + "language/structured_binding"),
    "binding-element-destroyed": ("[dcl.struct.bind]",
                                  CPPREFERENCE + "language/structured_binding"),
    "aggregate-member-built": ("[dcl.init.aggr]",
                               CPPREFERENCE + "language/aggregate_initialization"),
    "virtual-base-built": ("[class.base.init]",
                           CPPREFERENCE + "language/derived_class#Virtual_base_classes"),
    "virtual-base-destroyed": ("[class.dtor]",
                               CPPREFERENCE + "language/destructor#Destruction_sequence"),
    "delegation-target": ("[class.base.init]",
                          CPPREFERENCE + "language/initializer_list#Delegating_constructor"),
    "delegating-body": ("[class.base.init]",
                        CPPREFERENCE + "language/initializer_list#Delegating_constructor"),
    "delegating-unwound": ("[except.ctor]", CPPREFERENCE + "language/throw#Stack_unwinding"),
    "try-block-handler": ("[except.handle]", CPPREFERENCE + "language/function-try-block"),
    "copy-assigned": ("[class.copy.assign]", CPPREFERENCE + "language/copy_assignment"),
    "move-assigned": ("[class.copy.assign]", CPPREFERENCE + "language/move_assignment"),
    "exception-object-built": ("[except.throw]", CPPREFERENCE + "language/throw"),
    "exception-object-destroyed": ("[except.throw]", CPPREFERENCE + "language/throw"),
    "handler-parameter-built": ("[except.handle]", CPPREFERENCE + "language/catch"),
    "placement-built": ("[expr.new]", CPPREFERENCE + "language/new#Placement_new"),
    "explicitly-destroyed": ("[class.dtor]", CPPREFERENCE + "language/destructor"),
    "library-built": ("[stmt.dcl]", CPPREFERENCE + "language/storage_duration"),
    "library-destroyed": ("[stmt.dcl]", CPPREFERENCE + "language/storage_duration"),
    "capture-built": ("[expr.prim.lambda.capture]",
                      CPPREFERENCE + "language/lambda#Lambda_capture"),
    "capture-destroyed": ("[expr.prim.lambda.capture]",
                          CPPREFERENCE + "language/lambda#Lambda_capture"),
    "array-element-built": ("[expr.new]", CPPREFERENCE + "language/new"),
    "array-deleted": ("[expr.delete]", CPPREFERENCE + "language/delete"),
    "variant-built": ("[variant.ctor]", CPPREFERENCE + "utility/variant/variant"),
    "variant-emplaced": ("[variant.mod]", CPPREFERENCE + "utility/variant/emplace"),
    "variant-emplace-destroyed": ("[variant.mod]", CPPREFERENCE + "utility/variant/emplace"),
    "variant-assign-destroyed": ("[variant.assign]", CPPREFERENCE + "utility/variant/operator%3D"),
    "variant-destroyed": ("[variant.dtor]", CPPREFERENCE + "utility/variant/~variant"),
    "optional-built": ("[optional.ctor]", CPPREFERENCE + "utility/optional/optional"),
    "optional-emplaced": ("[optional.assign]", CPPREFERENCE + "utility/optional/emplace"),
    "optional-emplace-destroyed": ("[optional.assign]",
                                   CPPREFERENCE + "utility/optional/emplace"),
    "optional-assign-destroyed": ("[optional.assign]",
                                  CPPREFERENCE + "utility/optional/operator%3D"),
    "optional-reset": ("[optional.mod]", CPPREFERENCE + "utility/optional/reset"),
    "optional-destroyed": ("[optional.dtor]", CPPREFERENCE + "utility/optional/~optional"),
    "reallocated": ("[vector.modifiers]", CPPREFERENCE + "container/vector/push_back"),
    "reallocation-destroyed": ("[vector.modifiers]", CPPREFERENCE + "container/vector/push_back"),
    "unknown": (None, None),
    **library.RULES, **braced.RULES, **elision.RULES, **arrays.RULES, **bindings.RULES,
}


def place(where):
    """`file:line`, in `function`, of a throw or a handler."""
    at = code(f"{where['file']}:{where['line']}") if where.get("file") else "an unknown place"
    return at + (f" (in {code(where['function'])})" if where.get("function") else "")


def exception_phrase(exception):
    kind = f" of type {code(exception['type'])}" if exception.get("type") else ""
    return f"the exception{kind} thrown at {place(exception['thrown'])}"


def lifetime_begins(entry, row):
    construction = entry["construction"]
    if construction and not construction["completed"]:
        # On a delegating constructor's target the exception leaves another
        # constructor than the one that writes the row.
        return (" An exception leaves its initialisation later, before it completes, so the "
                f"lifetime of {entry['name']} never begins [basic.life].")
    if construction and construction["last"] == row["row"]:
        finished = ("The whole is finished after its parts: its"
                    if construction["first"] < row["row"] else "Its")
        return f" {finished} lifetime begins once its constructor completes [basic.life]."
    return ""


def destruction_goes_on(entry, row, said=False):
    """Where the destruction starts at `row` and ends later, that it does;
    `said` where the reason has told already when the lifetime ends."""
    destruction = entry["destruction"]
    if destruction and destruction["first"] == row["row"] and destruction["last"] > row["row"]:
        if said:
            return f" Its destruction goes on to row {destruction['last']}."
        return (" Its lifetime ends as its destructor starts [basic.life]; its destruction "
                f"goes on to row {destruction['last']}.")
    return ""


def during_unwinding(row, facts):
    if row["unwinding"] is None:
        return ""
    return (" This happens during the stack unwinding of "
            f"{exception_phrase(facts.exceptions[row['unwinding']])} [except.ctor].")


def moved_before(entry):
    moves = [move for move in entry["moves"] if move["kind"] == "move"]
    if not moves:
        return ""
    spans = ", ".join(f"after row {move['first']}" if move.get("between")
                      else f"at row {move['first']}" if move["first"] == move["last"]
                      else f"at rows {move['first']}–{move['last']}" for move in moves)
    return (f" Being moved from, {spans}, did not end its life [basic.life]: it is "
            "destroyed like any other object.")


DURATION_NOTES = {
    "heap": " It has dynamic storage duration: it lives until something destroys it.",
    "static": " It has static storage duration.",
    "thread": " It has thread storage duration [basic.stc.thread].",
    "exception": (" It is the exception object: a `throw` copy-initialises it from its operand, "
                  "in memory the implementation allocates in a way the standard leaves "
                  "unspecified [except.throw].")}


def storage_note(row, entry, facts=None):
    """What a copy's or move's target is, where its storage says more than a local."""
    storage = entry["storage"]
    held = library.storage_note(row, entry)
    if held:
        return held
    function = code(storage["function"]) if storage["function"] else "its function"
    kind = storage["kind"]
    if kind == "parameter":
        return f" It is a parameter of {function}, which the caller initialises [expr.call]."
    if kind == "unnamed":
        return (f" It is in {function}'s frame under no name: a temporary, or a parameter that "
                "its function does not name.")
    if kind == "temporary" and storage["bound_to"]:
        return (f" It is a temporary bound to the reference {storage['bound_to']}, so it lives "
                "as long as the reference [class.temporary].")
    if kind == "temporary" and facts and braced.listed(entry, facts):
        return " It is " + braced.note(entry, facts)
    if kind == "temporary":
        return (" It is a temporary. " + outlives.life_when_built(entry, facts)
                if facts and (outlives.outlives_statement(entry, facts) or
                              outlives.unsure(entry, facts)) else
                " It is a temporary, destroyed at the end of the full-expression that made it "
                "[class.temporary].")
    if kind in DURATION_NOTES:
        return DURATION_NOTES[kind]
    if kind == "library":
        return (f" It is made in the frame of {library.frame(row, entry)}, in the standard "
                "library: a local variable of it or a temporary it makes; the record cannot tell "
                "which.")
    return ""


def handler_runs(row, facts):
    """The exceptions that a handler took between the row before and this one."""
    return "".join(f" Just before this row, the handler at {place(exception['caught'])} took "
                   f"{exception_phrase(exception)}." for exception in facts.exceptions.values()
                   if exception["caught"] and exception["caught"]["after"] == row["row"] - 1)


def library_element_built(row, entry, _facts):
    return library.element_built(row, entry) + own_parts(row, entry)


def library_built_rule(row, entry):
    """The rule of a heap object that a container's function builds, where the
    record sees no container owning it; else None."""
    return ("element-built", library_element_built) if library.builds_element(row, entry) \
        else None


def with_ends(core, *given):
    """The text of a rule of a destruction, made of `core`'s of (row, entry,
    *given) and what holds of any destruction."""
    def text(row, entry, facts):
        return core(row, entry, *given) + during_unwinding(row, facts) + \
            destruction_goes_on(entry, row)
    return text


def with_birth(core, note=None):
    """The text of a rule of a construction, made of `core`'s of (row, entry,
    facts), `note`'s where given, and what holds of any construction."""
    def text(row, entry, facts):
        said = core(row, entry, facts)
        return said + (note(row, entry, facts) if note else own_parts(row, entry, facts) or
                       f" Now the constructor of {entry['name']} writes this row.") + \
            lifetime_begins(entry, row)
    return text


# -- constructors ---------------------------------------------------------------

def part_built(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    return ("A constructor initialises its direct bases, then its non-static members, each "
            "in the order of their declaration, and only then runs its own body "
            f"[class.base.init]: so {entry['name']} is built before the body of "
            f"{class_named(whole['type'])}'s constructor runs." + own_parts(row, entry)
            + whole_completes(row, whole))


def aggregate_member_built(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    member = entry["role"].get("member")
    text = (f"No constructor of {class_named(whole['type'])} runs: it is initialised as an "
            "aggregate, its elements in order, its bases and then its members, each from its "
            "element of the braced initializer list (or, where it has none, from its default "
            "member initializer or an empty initializer list) [dcl.init.aggr]. So "
            f"{entry['name']}, its "
            + (f"member {code(member)}" if member else f"base {code(entry['role'].get('base'))}")
            + ", is built now.")
    text += bindings.member_phrase(entry, whole)
    return text + own_parts(row, entry) + whole_completes(row, whole)


def whole_completes(row, whole):
    """Where a whole whose constructor writes nothing itself is finished."""
    construction = whole["construction"]
    if not construction or construction["last"] != row["row"] or not construction["completed"]:
        return ""
    return (f" This is the last row of the construction of {whole['name']}, whose constructor "
            "writes nothing of its own: its lifetime begins once that constructor completes "
            "[basic.life].")


def whole_built(row, entry, facts):
    return ("A constructor runs its own body only after the object's bases and members are "
            "initialised [class.base.init]." + (own_parts(row, entry, facts) or
                                                f" Now the constructor of {entry['name']} writes "
                                                "this row.")
            + elision.from_prvalue(row, entry, facts) + lifetime_begins(entry, row))


def copy_or_move(row, entry, facts):
    source = facts.objects[row["moved_from"]]
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    kind = move["kind"] if move else "copy or move"
    text = (f"The {kind} constructor of {class_named(entry['type'])} builds {entry['name']} from "
            f"{source['name']} [class.copy.ctor].")
    text += elision.returned_parameter(row, entry, source, facts)
    if entry["whole"] is not None:
        whole = facts.objects[entry["whole"]]
        text += aggregates.part_copied(whole)
        return text + copies.whole_defined(row, facts) + bindings.member_phrase(entry, whole) + \
            own_parts(row, entry) + whole_completes(row, whole)
    return text + own_parts(row, entry) + storage_note(row, entry, facts) + \
        copies.element_copied(row, entry, facts) + \
        thrown.local_operand(row, entry, facts) + assigns.built(row, entry, facts) + \
        operations.closure_copied(entry) + lifetime_begins(entry, row)


def static_initialised(row, entry, facts):
    when = "before `main`" if row["phase"] == "before main" else "once `main` has begun"
    return (f"Now {entry['name']}, which has static storage duration, is initialised. Its "
            "constructor writes output, so this is dynamic initialisation, not static: the "
            "standard lets the implementation do it before the first statement of `main` or "
            f"defer it [basic.start.dynamic]. In this run it happens {when}."
            + own_parts(row, entry, facts))


def local_static_initialised(row, entry, facts):
    function = code(entry["storage"]["function"])
    return (f"Now {entry['name']}, a static local of {function}, is initialised. Such a "
            "variable is initialised the first time control passes through its declaration, "
            "and counts as initialised once that completes; later passes do not initialise it "
            "again [stmt.dcl]." + own_parts(row, entry, facts))


def temporary_built(row, entry, facts):
    bound = entry["storage"]["bound_to"]
    life = (f"This one is bound to the reference {bound}, so it lives as long as the reference, "
            "not only to the end of the full-expression that made it." if bound else
            outlives.life_when_built(entry, facts))
    return ("A temporary is an object that no declaration names: one is made when a prvalue "
            "is materialised, for instance to bind a reference to it, or because its value is "
            f"discarded [class.temporary]. {life}" + (own_parts(row, entry, facts) or
                                                      f" Now the constructor of {entry['name']} "
                                                      "writes this row.")
            + lifetime_begins(entry, row))


def parameter_built(row, entry, _facts):
    function = code(entry["storage"]["function"])
    return (f"Now {entry['name']}, a parameter of {function}, is built. When a function is "
            "called, each parameter is initialised from its argument, in the context of the "
            "caller [expr.call]." + own_parts(row, entry))


def unnamed_built(row, entry, _facts):
    function = code(entry["storage"]["function"])
    return (f"Now {entry['name']} is built in {function}'s frame, under no name: it is a "
            "temporary, or a parameter that its function does not name, and the record cannot "
            "tell which. A parameter is initialised by the caller [expr.call]; a temporary, "
            "where its expression makes it [class.temporary]." + own_parts(row, entry))


def element_built(row, entry, _facts):
    return (f"Now {entry['name']} is built in storage that the container "
            f"{entry['storage']['owned_by']} allocated for its elements: it lives until the "
            "container destroys it [container.requirements.general]." + own_parts(row, entry))


def heap_built(row, entry, facts):
    construction = entry["construction"]
    if construction and not construction["completed"]:
        return (f"A new-expression allocates storage for {entry['name']}, of dynamic storage "
                "duration, and initialises it there [expr.new]."
                + (own_parts(row, entry, facts) or " Now its constructor writes this row.")
                + lifetime_begins(entry, row) + " Where an exception ends the initialisation, "
                "the new-expression calls the matching deallocation function, where there is "
                "one, to free that storage [expr.new].")
    return (f"Now {entry['name']} is built with dynamic storage duration, as a new-expression "
            "makes it [expr.new]: it outlives the block and the full-expression that make it, "
            "until something destroys it." + own_parts(row, entry, facts))


def array_element_built(row, entry, _facts):
    return (f"Now {entry['name']} is built. A new-expression whose type is an array type "
            "makes an array object with dynamic storage duration and initialises its elements "
            "[expr.new]: they outlive the block and the full-expression that make them, until "
            "something destroys them; a new-expression of an array yields a pointer to its "
            "first element." + own_parts(row, entry))


def array_deleted(row, entry, facts):
    return (f"Now {entry['name']} is destroyed by `delete[]`: a delete-expression of an array "
            "invokes the destructor of each of its elements, in order of decreasing address, "
            "that is, in the reverse order of the completion of their constructors, and then "
            "calls a deallocation function for its storage [expr.delete]."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def virtual_base_built(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    return ("Virtual base classes are initialised first, by the constructor of the most "
            "derived class only, in the order of a depth-first, left-to-right walk of its bases; "
            "then come the direct bases, the members, and the body [class.base.init]: so "
            f"{entry['name']}, a virtual base, is built by the constructor of "
            f"{class_named(whole['type'])} for {whole['name']}." + own_parts(row, entry)
            + whole_completes(row, whole))


def delegation_target(row, entry, _facts):
    return ("A constructor whose mem-initializer names its own class is a delegating "
            "constructor: the constructor it names, its target, initialises the object, and the "
            "delegating constructor's body runs only once the target completes "
            f"[class.base.init]. Here the target constructor of {entry['name']} writes this row."
            + lifetime_begins(entry, row))


def delegating_body(row, entry, _facts):
    return ("The target constructor has completed, and now the body of the delegating "
            f"constructor of {entry['name']} writes this row: it runs only after its target "
            "[class.base.init]." + lifetime_begins(entry, row))


def assigned(row, entry, facts):
    kind = row["running"].get("assigns")
    operator = {"copy": "copy assignment operator", "move": "move assignment operator"}.get(
        kind, "assignment operator")
    source = facts.objects.get(row["moved_from"])
    given, why = (f" from {source['name']}", "") if source else \
        outlives.parameter_source(row, entry, facts) or ("", "")
    if why:
        operator = "copy assignment operator"
    return (f"The {operator} of {class_named(entry['type'])} assigns to {entry['name']}{given} "
            f"[class.copy.assign].{why}{assigns.assigned(row, entry, facts)} An assignment gives "
            "an object that already exists a new value: it builds no object, and ends none.")


def exception_built(row, entry, _facts):
    return (f"Now {entry['name']} is built. Throwing an exception initialises a temporary "
            "object, the exception object, from the operand of the `throw`, in memory the "
            "implementation allocates in a way the standard leaves unspecified [except.throw]."
            + own_parts(row, entry))


def handler_parameter_built(row, entry, facts):
    source = facts.objects[row["moved_from"]]
    return (f"The handler's parameter {entry['name']} is initialised from {source['name']}: "
            "a handler that takes its exception by value copy-initialises the variable of its "
            "exception-declaration from the exception object [except.handle]."
            + lifetime_begins(entry, row))


def placement_built(row, entry, _facts):
    return (f"Now {entry['name']} is built by a new-expression with a placement argument, "
            f"which makes the object in storage it is given, here that of "
            f"{entry['storage']['owned_by']}, and allocates none [expr.new]. Such an object "
            "has dynamic storage duration: no block's end destroys it." + own_parts(row, entry))


def library_built(row, entry, _facts):
    return (f"Now {entry['name']} is built in the frame of {library.frame(row, entry)}, in the "
            "standard library: a local variable of it or a temporary it makes, which the record "
            "cannot tell apart; a local is initialised as control reaches its declaration "
            "[stmt.dcl]." + own_parts(row, entry))


def capture_built(row, entry, facts):
    source = facts.objects.get(row["moved_from"])
    return ("A lambda-expression makes a closure object, with a non-static data member for "
            "each entity it captures by copy and each init-capture, initialised as the "
            "lambda-expression is evaluated, from that entity or from the init-capture's "
            f"initializer [expr.prim.lambda.capture]: so {entry['name']} is built now"
            + (f", from {source['name']}" if source else "") + "." + own_parts(row, entry))


def reallocated(row, entry, facts):
    source = facts.objects[row["moved_from"]]
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    kind = move["kind"] if move else "copy or move"
    return ("When an insertion would make a vector's size exceed its capacity, or `reserve` "
            "asks for more capacity than it has, the vector allocates new storage and puts its "
            "elements there [vector.modifiers] [vector.capacity]. It moves "
            "them only where the move constructor cannot throw, or where there is no copy "
            "constructor, as `std::move_if_noexcept` chooses, so that an exception leaves the "
            f"vector as it was. Here the {kind} constructor of {class_named(entry['type'])} "
            f"builds {entry['name']}, in the new storage, from {source['name']}, in the old."
            + (contained.relocated_value(kind) if contained.in_element(row, entry) else
               f" That it copies says that the move constructor of {class_named(entry['type'])} "
               "is not `noexcept`, or that it has none the vector can use." if kind == "copy" else
               ""))


# -- destructors ----------------------------------------------------------------

def part_destroyed(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    text = ("A destructor runs its own body first, then destroys the class's non-static "
            "members in the reverse order of their declaration, then its direct bases in the "
            f"reverse order of their declaration [class.dtor]: so {entry['name']} is destroyed "
            f"after the body of {class_named(whole['type'])}'s destructor has run for "
            f"{whole['name']}.")
    destruction = whole["destruction"]
    if destruction and destruction["first"] == row["row"]:
        text += (f" The destructor of {whole['name']} writes nothing of its own, so its "
                 "destruction begins with this row.")
        if whole["whole"] is None:
            _, why = destructor_rule(row, whole, facts)
            return text + " " + why(row, whole, facts)
        return text
    if destruction:
        text += (f" The destruction of {whole['name']} began at row {destruction['first']} and "
                 f"ends at row {destruction['last']}.")
    if row["unwinding"] is not None:
        text += (" That destruction is part of the stack unwinding of "
                 f"{exception_phrase(facts.exceptions[row['unwinding']])}.")
    return text


def unfinished_part_destroyed(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    exception = facts.left(whole) or facts.exceptions.get(row["unwinding"])
    what = exception_phrase(exception) if exception else "an exception"
    return (f"{capitalised(what)} left the constructor of {whole['name']}, so the "
            f"lifetime of {whole['name']} never began [basic.life], though its storage existed "
            "and its parts were built in it. No destructor of "
            f"{class_named(whole['type'])} runs; the parts whose construction had completed are "
            "destroyed, in the reverse order of their construction, as the exception leaves "
            f"the constructor [except.ctor]: so {entry['name']} is destroyed now.")


def try_block_part_destroyed(row, entry, facts):
    return tryblock.part_destroyed(exception_phrase(facts.exceptions[row["unwinding"]]), entry,
                                   facts.objects[entry["whole"]])


def unwound(row, entry, facts):
    exception = facts.exceptions[row["unwinding"]]
    second = None if exception["caught"] else operations.thrown_out_of(row, entry, facts)
    handler = (f"on its way to the handler at {place(exception['caught'])}"
               if exception["caught"] else "propagating" if second else
               "with no handler in this run; whether the stack is unwound when none is found "
               "is up to the implementation [except.terminate], and here it is")
    return ("As an exception passes from its throw to its handler, the objects with "
            "automatic storage duration built since the try block was entered, and not yet "
            "destroyed, are destroyed in the reverse order of the completion of their "
            "construction: stack unwinding [except.ctor]. "
            f"{capitalised(exception_phrase(exception))} is "
            f"{handler}, so {entry['name']} is destroyed now."
            + destruction_goes_on(entry, row) + moved_before(entry)
            + (f" But its destructor exits by throwing {exception_phrase(second)} during that "
               "unwinding, so `std::terminate` is called [except.terminate]." if second else ""))


def end_of_block(row, entry, _facts):
    return ("Variables with automatic storage duration declared in a block are destroyed on "
            "exit from it [stmt.dcl], however it is left, in the reverse order of their "
            f"construction [stmt.jump]. Control is leaving {operations.block_phrase(entry, row)}, "
            f"so {entry['name']} is destroyed now."
            + destruction_goes_on(entry, row) + moved_before(entry))


def temporary_destroyed(row, entry, facts):
    if row["unwinding"] is not None:
        ended = (f"{exception_phrase(facts.exceptions[row['unwinding']])} leaves that "
                 "full-expression, and the stack unwinding destroys it [except.ctor]")
    else:
        ended = "that full-expression is complete"
    return ("A temporary is destroyed as the last step in evaluating the full-expression "
            f"that contains the point where it was created [class.temporary]: {ended}, so "
            f"{entry['name']} is destroyed now." + destruction_goes_on(entry, row))


def bound_temporary_destroyed(row, entry, facts):
    return ("A temporary bound to a reference persists for the lifetime of the reference, "
            "not only to the end of the full-expression that made it [class.temporary]: so "
            f"{entry['name']} is destroyed only now, as the lifetime of "
            f"{entry['storage']['bound_to']}, the reference it is bound to, ends."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def parameter_destroyed(row, entry, _facts):
    function = code(entry["storage"]["function"])
    return (f"Now {entry['name']}, a parameter of {function}, is destroyed, in the context of "
            "the caller. Whether a parameter is destroyed when its function returns or at the "
            "end of the full-expression of the call is implementation-defined [expr.call]."
            + destruction_goes_on(entry, row) + moved_before(entry))


def unnamed_destroyed(row, entry, facts):
    function = code(entry["storage"]["function"])
    return (f"Now {entry['name']} is destroyed. It was in {function}'s frame under no name: "
            "a temporary, or a parameter that its function does not name, and the record "
            "cannot tell which. A temporary is destroyed at the end of the full-expression "
            "that made it [class.temporary]; whether a parameter is destroyed when its "
            "function returns or at the end of the full-expression of the call is "
            "implementation-defined [expr.call]."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def static_destroyed(row, entry, facts):
    construction = entry["construction"]
    if construction is None:
        completed = (f"the constructor of {entry['name']} wrote nothing, and completed before "
                     "the first row.")
    else:
        completed = (f"the constructor of {entry['name']} completed at row "
                     f"{construction['last']}.")
    when = "`main` has returned" if row["phase"] == "after main" else "The program is exiting"
    return ("Objects with static storage duration are destroyed when the program exits, "
            "after `main` returns or when `std::exit` is called, in the reverse order of the "
            f"completion of their constructors [basic.start.term]. {when}; {completed}"
            + destruction_goes_on(entry, row) + operations.left_alive(row, facts))


def heap_destroyed(row, entry, facts):
    return outlives.heap_end(row, entry) + during_unwinding(row, facts) + \
        destruction_goes_on(entry, row)


def element_destroyed(row, entry, facts):
    return (f"Now {entry['name']} is destroyed. It lives in storage that the container "
            f"{entry['storage']['owned_by']} holds, and a container destroys each element "
            "it holds when it is itself destroyed, or when it lets the element go, as `clear` "
            "or `pop_back` do [container.requirements.general]." + braced.range_note(entry)
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def owned_destroyed(row, entry, facts):
    owns = "owned it until this row" if (row["running"] or {}).get("via") in LETS_GO else "owns it"
    return (f"Now {entry['name']} is destroyed. It has dynamic storage duration, and the "
            f"smart pointer {entry['storage']['owned_by']} {owns}: a `std::unique_ptr` "
            "destroys what it owns, with `delete` (`delete[]` where it owns an array) unless it "
            "was given another deleter, when it is reset or destroyed [unique.ptr.single.dtor]."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def held_destroyed(row, entry, facts):
    return (f"Now {entry['name']} is destroyed. It is no variable of a block: it lives inside "
            f"the storage of {entry['storage']['owned_by']}, an object of the standard library "
            "that holds it, and that object ends its life by its own rules (an optional, say, "
            "when it is reset or destroyed); the record does not say which of them applies "
            "here." + during_unwinding(row, facts) + destruction_goes_on(entry, row))


# What the functions of the standard library's objects that hold a value do
# to it: (the rule, what it says) by (the function, building or destroying).
HELD = {**contained.HELD, **library.HELD}


def held_rule(row, entry):
    """(rule, function) where the value a std::variant or std::optional
    contains is built or destroyed by one of its functions the program
    called; else None."""
    via = (row["running"].get("via"), row["running"]["kind"])
    if via not in HELD or (entry["storage"].get("owner") != "standard object" and
                           not contained.in_element(row, entry)):
        return None
    rule, said = HELD[via]

    def text(row, entry, facts):
        done = "builds" if row["running"]["kind"] == "constructor" else "destroys"
        return (f"{said}. Here {code(via[0])} {done} {entry['name']}, which lives inside the "
                f"storage of {entry['storage']['owned_by']}."
                + during_unwinding(row, facts) + destruction_goes_on(entry, row))
    return rule, text


def part_destroyed_without_whole(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    return (f"Now {entry['name']} is destroyed, but no destructor of {whole['name']} ran "
            "before it, as one runs before the destructors of its parts [class.dtor]. One way "
            f"to get here is to delete {whole['name']} through a pointer to a base class whose "
            "destructor is not virtual: the behaviour of that delete is undefined "
            "[expr.delete], so this row is only what this build did, and the language "
            "promises nothing of it." + during_unwinding(row, facts))


def virtual_base_destroyed(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    return ("The destructor of the most derived class, after it has destroyed its members and "
            "its direct non-virtual bases, destroys the virtual bases, in the reverse order of "
            f"their construction [class.dtor]: so {entry['name']}, a virtual base, is destroyed "
            f"now, by the destructor of {class_named(whole['type'])} for {whole['name']}."
            + during_unwinding(row, facts))


def delegating_unwound(row, entry, facts):
    exception = facts.exceptions.get(row["unwinding"])
    what = exception_phrase(exception) if exception else "an exception"
    return (f"The target constructor of {entry['name']} completed, and then {what} left the "
            "body of its delegating constructor. Where that happens, the object's destructor "
            f"is invoked [except.ctor]: so {entry['name']} is destroyed now, though its "
            "initialisation never completed.")


def exception_destroyed(row, entry, facts):
    return ("The exception object is destroyed when the last handler that is active for it "
            "exits by any means other than rethrowing, after the variable its "
            "exception-declaration declares, or when the last `std::exception_ptr` that refers "
            f"to it is destroyed [except.throw]: so {entry['name']} is destroyed now."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def explicitly_destroyed(row, entry, facts):
    owned_by = entry["storage"]["owned_by"]
    return (f"{capitalised(entry['name'])} was made by a placement "
            f"new-expression in the storage of {owned_by}, so no delete-expression may end it "
            "and no block's end does: its destructor is called explicitly, as `p->~T()` calls "
            "it, here or in a function of the library [class.dtor]. Its lifetime ends as the "
            f"destructor starts [basic.life]; the storage of {owned_by} remains."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row, said=True))


def library_destroyed(row, entry, facts):
    return (f"Now {entry['name']} is destroyed, in the frame of {library.frame(row, entry)}, in "
            "the standard library, which made it: a local variable is destroyed as its block is "
            "left [stmt.dcl], a temporary as its full-expression ends [class.temporary], and the "
            "record cannot tell which it is." + during_unwinding(row, facts)
            + destruction_goes_on(entry, row))


def capture_destroyed(row, entry, facts):
    return (f"Now {entry['name']} is destroyed. It is a member of the closure object "
            f"{entry['storage']['owned_by']}, one that a capture of its lambda-expression "
            "declares [expr.prim.lambda.capture], and a closure's members are destroyed with it, "
            "after its destructor's body, as any class's are [class.dtor]."
            + during_unwinding(row, facts) + destruction_goes_on(entry, row))


def reallocation_destroyed(row, entry, facts):
    move = next(move for move in reversed(entry["moves"]) if reallocated_into(move, entry, facts))
    target = facts.objects[move["into"]]
    verb = {"move": "moved", "copy": "copied"}.get(move["kind"], "moved or copied")
    return ("When a vector needs more capacity than it has, to insert or as `reserve` asks, "
            "it puts its elements into new storage, then destroys those in the old and frees it "
            "[vector.modifiers] [vector.capacity]. "
            f"{capitalised(entry['name'])} was {verb} into {target['name']} "
            f"{'after' if move.get('between') else 'at'} row {move['first']}, so it is "
            "destroyed now, as part of that reallocation, not as the vector lets an element go."
            + destruction_goes_on(entry, row))


def unknown(row, _entry, _facts):
    running = row["running"]["name"] if row["running"] else "the statement"
    return (f"{code(running)} writes this row, but the record does not say which object it "
            "works on, so no rule of the language can be given for its place.")


CONSTRUCTED_ROOT = {"parameter": parameter_built, "unnamed": unnamed_built,
                    "temporary": temporary_built, "heap": heap_built,
                    "exception": exception_built, "placed": placement_built,
                    "thread": threads.initialised,
                    "library": library_built}
DESTROYED_ROOT = {"automatic": end_of_block, "parameter": parameter_destroyed,
                  "unnamed": unnamed_destroyed, "static": static_destroyed,
                  "thread": lambda row, entry, facts: threads.destroyed(row, entry, facts) +
                  destruction_goes_on(entry, row),
                  "heap": heap_destroyed}
# The rule's names of the roots' kinds where they are not "KIND-built" or
# "KIND-destroyed".
BUILT_NAMES = {"exception": "exception-object-built", "placed": "placement-built",
               "thread": "thread-initialised"}
DESTROYED_OTHERS = {"exception": ("exception-object-destroyed", exception_destroyed),
                    "placed": ("explicitly-destroyed", explicitly_destroyed),
                    "library": ("library-destroyed", library_destroyed)}


def element_of_same(one, other, facts):
    """Whether two objects are elements of one container: of one place."""
    one, other = facts.names.objects[one["id"]], facts.names.objects[other["id"]]
    return one["whole"] is None and other["whole"] is None and \
        one["storage"]["owner"] == other["storage"]["owner"] == "container" and \
        one["storage"]["owned_by"] == other["storage"]["owned_by"]


def reallocated_into(move, entry, facts):
    """Whether `move` took `entry` into another element of its vector that the
    move built (an assignment, as `erase` makes, builds none)."""
    target = facts.objects.get(move["into"])
    return target is not None and operations.built_by(move, target) and \
        target["id"] != entry["id"] and element_of_same(entry, target, facts)


def reallocation(row, entry, facts):
    """Whether `entry`'s destruction at `row` ends a move or copy into another
    element of its container within the same statement's run."""
    # One that wrote no row was made after its row, within the next.
    return any(reallocated_into(move, entry, facts) and move["last"] < row["row"] and
               facts.same_statement(move["first"] + bool(move.get("between")), row["row"])
               for move in entry["moves"]) or growth.left(row, entry, facts)
# A heap object's destroyer, by what owns it.
OWNED = {"container": ("element-destroyed", element_destroyed),
         "smart pointer": ("owned-destroyed", owned_destroyed),
         "standard object": ("held-destroyed", held_destroyed),
         "closure": ("capture-destroyed", capture_destroyed),
         "binding": ("binding-element-destroyed", with_ends(bindings.element_destroyed))}
# Where an object's owner, not its storage, says how it is made.
OWNED_BUILT = {"container": ("element-built", element_built),
               "binding": ("binding-element-built", bindings.element_built),
               "array": ("array-element-built", array_element_built),
               "closure": ("capture-built", capture_built)}


def built_from_rule(row, entry, facts):
    """The rule of a constructor that builds `entry` from the row's source."""
    source = facts.objects[row["moved_from"]]
    if source["storage"]["kind"] == "exception" and entry["storage"]["kind"] == "automatic" \
            and entry["whole"] is None:
        return "handler-parameter-built", handler_parameter_built
    if braced.copied_by_list(row, facts):
        return "list-copied", with_birth(braced.copied, storage_note)
    if element_of_same(source, entry, facts) and operations.relocated(row, source, entry, facts):
        return "reallocated", reallocated
    if entry["storage"].get("owner") == "closure" and source["storage"].get("owner") != "closure":
        return "capture-built", capture_built
    if bindings.array_element(entry, facts):
        return "binding-array-element-built", with_birth(bindings.array_element_built, own_parts)
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    return ("copied" if move and move["kind"] == "copy" else "moved"), copy_or_move


def part_destructor_rule(row, entry, facts):
    whole = facts.objects[entry["whole"]]
    if operations.unwinding_constructor(row, whole, facts.rows):
        return "unfinished-part-destroyed", try_block_part_destroyed
    if row["unwinding"] is not None and arrays.unwound_rule(row, entry, facts):
        return arrays.unwound_rule(row, entry, facts)
    if operations.never_completed(row, whole):
        return "unfinished-part-destroyed", unfinished_part_destroyed
    if whole["destruction"] is None or whole["destruction"]["first"] > row["row"]:
        return "part-destroyed-without-whole", part_destroyed_without_whole
    if entry["role"] and entry["role"].get("virtual"):
        return "virtual-base-destroyed", virtual_base_destroyed
    return "part-destroyed", part_destroyed


def part_constructor_rule(entry, facts):
    if entry["role"] and entry["role"].get("virtual"):
        return "virtual-base-built", virtual_base_built
    if facts.objects[entry["whole"]].get("aggregate"):
        return "aggregate-member-built", aggregate_member_built
    return "part-built", inherited.text(part_built, whole_completes)


def constructor_rule(row, entry, facts):
    delegation = entry.get("delegation")
    if delegation is not None:
        if delegation["first"] <= row["row"] <= delegation["last"] and \
                not delegation.get("between"):
            return "delegation-target", delegation_target
        return "delegating-body", delegating_body
    if row["moved_from"] is not None:
        return built_from_rule(row, entry, facts)
    if entry["whole"] is not None:
        return part_constructor_rule(entry, facts)
    storage = entry["storage"]
    if storage["kind"] == "static":
        if storage["function"] is None:
            return "static-initialised", static_initialised
        return "local-static-initialised", local_static_initialised
    if storage.get("owner") in OWNED_BUILT:
        return OWNED_BUILT[storage["owner"]]
    held = held_rule(row, entry) or library_built_rule(row, entry) or made_rule(row, entry, facts)
    if held:
        return held
    if storage["kind"] in CONSTRUCTED_ROOT:
        return (BUILT_NAMES.get(storage["kind"], f"{storage['kind']}-built"),
                CONSTRUCTED_ROOT[storage["kind"]])
    return ("try-block-handler", tryblock.handler) \
        if operations.unwound_out_of(entry, facts, row["row"]) else ("whole-built", whole_built)


def made_rule(row, entry, facts):
    """The rule of a construction that how its object is made tells apart:
    an element of a list's backing array, a call's result object; or None."""
    if entry["storage"]["kind"] == "temporary" and braced.listed(entry, facts):
        return "list-element-built", with_birth(braced.built)
    if elision.result_object(row, entry):
        return "returned-built", with_birth(elision.built)
    if arrays.braced_array_element(row, entry, facts) is not None:
        return "braced-array-element-built", with_birth(arrays.braced_array_built)
    return None


def temporary_destructor_rule(entry, facts):
    if braced.listed(entry, facts):
        return "list-element-destroyed", with_ends(braced.destroyed, facts)
    if entry["storage"]["bound_to"]:
        return "bound-temporary-destroyed", bound_temporary_destroyed
    if outlives.outlives_statement(entry, facts):
        return "bound-temporary-destroyed", with_ends(outlives.destroyed)
    if outlives.unsure(entry, facts):
        return "temporary-destroyed", with_ends(outlives.destroyed_unsure, facts)
    return "temporary-destroyed", temporary_destroyed


def special_destructor_rule(row, entry, facts):
    """The rule of a destruction that its storage or owner tells apart
    whatever else holds, or None."""
    storage = entry["storage"]
    special = DESTROYED_OTHERS.get(storage["kind"]) or \
        (OWNED["closure"] if storage.get("owner") == "closure" else None)
    if special:
        return special
    if storage.get("owner") == "smart pointer" and not storage.get("shared") and \
            not row["running"].get("via") and outlives.is_delete(row):
        return "heap-destroyed", with_ends(outlives.deleted_after_owner)
    held = held_rule(row, entry)
    if held:
        return held
    if storage.get("owner") == "array" and storage.get("deleted") == "delete[]":
        return "array-deleted", array_deleted
    if storage.get("owner") == "container" and reallocation(row, entry, facts):
        return "reallocation-destroyed", growth.text(reallocation_destroyed)
    found = library.destroyed(row, entry) or owned.shared_rule(storage)
    return (found[0], with_ends(found[1])) if found else None


def destructor_rule(row, entry, facts):
    if entry["whole"] is not None:
        return part_destructor_rule(row, entry, facts)
    if entry.get("delegation") is not None and row["unwinding"] is not None and \
            entry["construction"] and not entry["construction"]["completed"]:
        return "delegating-unwound", delegating_unwound
    storage = entry["storage"]
    special = special_destructor_rule(row, entry, facts) or arrays.new_unwound_rule(row, entry,
                                                                                    facts)
    if special:
        return special
    if row["unwinding"] is not None and storage["kind"] in ("automatic", "parameter"):
        return arrays.unwound_rule(row, entry, facts) or ("unwound", unwound)
    if storage["kind"] == "temporary":
        return temporary_destructor_rule(entry, facts)
    if storage.get("owner") in OWNED:
        return OWNED[storage["owner"]]
    if bindings.array_element(entry, facts):
        return "binding-array-element-destroyed", with_ends(bindings.array_element_destroyed, facts)
    if storage["kind"] in DESTROYED_ROOT:
        name = "end-of-block" if storage["kind"] == "automatic" else f"{storage['kind']}-destroyed"
        return name, DESTROYED_ROOT[storage["kind"]]
    return "unknown", unknown


def apply(row, facts):
    """(rule, text) of `row`."""
    facts.at(row)
    rule, text = choose_and_apply(row, facts)
    return rule, text + handler_runs(row, facts)


def choose_and_apply(row, facts):
    running = row["running"]
    if running is None:
        also = operations.also_written(row, facts)
        if also:
            return "write", "The statement writes the start of this row itself." + also
        return "write", ("The statement writes this row itself, or at least its start: the "
                         "record sees only which statement writes a row's first characters."
                         if row["writes"] > 1 else "The statement writes this row itself.")
    entry = facts.objects.get(row["object"])
    if running["kind"] == "function":
        return "function-call", (f"{code(running['name'])}, called from the statement, writes "
                                 "this row.")
    if entry is None:
        return "unknown", unknown(row, None, facts)
    if running["kind"] == "member" and "assigns" in running:
        rule = "move-assigned" if running["assigns"] == "move" else "copy-assigned"
        if running["assigns"] is None:
            rule = "copy-assigned" if row["moved_from"] is None else rule
        return rule, assigned(row, entry, facts)
    if running["kind"] == "member":
        return "member-call", (f"The member function {code(running['name'])} runs on "
                               f"{entry['name']} and writes this row [class.mfct.non-static].")
    choose = constructor_rule if running["kind"] == "constructor" else destructor_rule
    rule, text = choose(row, entry, facts)
    return rule, text(row, entry, facts)
