"""What the standard says of objects that a container, a `std::function` or
a `std::shared_ptr` of the standard library makes or destroys, where the
record tells only which of their functions the program called (a row's
`running.via`), not always the variable that holds them.

Each text is the core of a reason; rules.py chooses it and adds what holds
of any destruction (the unwinding that runs it, the rows it goes on to)."""

from learn.record import closures
from learn.record.naming import in_force, plain_function, reserved

CPPREFERENCE = "https://en.cppreference.com/w/cpp/"

# What the standard says a std::any's functions do to the value it contains,
# as rules.py's table of a std::variant's and a std::optional's does, by (the
# function the program called, whether it builds or destroys that value).
HELD = {
    ("std::any::emplace", "constructor"): (
        "any-emplaced", "A `std::any`'s `emplace` destroys the value it contains, if any, then "
        "initialises the contained value from its arguments [any.modifiers]"),
    ("std::any::reset", "destructor"): (
        "any-reset", "A `std::any`'s `reset` destroys the value it contains, if any "
        "[any.modifiers]"),
    ("std::any::operator=", "destructor"): (
        "any-assign-destroyed", "Assigning to a `std::any` is as if a new `std::any` were made "
        "of what is assigned and swapped with it, so the value it contained is destroyed before "
        "the assignment returns [any.assign]"),
    ("std::any::~any", "destructor"): (
        "any-destroyed", "A `std::any`'s destructor destroys the value it contains, as `reset` "
        "does [any.cons]"),
    ("std::tuple::~tuple", "destructor"): (
        "tuple-destroyed", "A `std::tuple` holds its elements within itself, and they are "
        "destroyed when it is, by its destructor, not as objects of a block of their own "
        "[tuple.tuple]"),
    ("std::pair::~pair", "destructor"): (
        "pair-destroyed", "A `std::pair`'s `first` and `second` are its data members "
        "[pairs.pair], which its destructor destroys after its body, in the reverse order of "
        "their declaration [class.dtor]"),
}
RULES = {
    "any-emplaced": ("[any.modifiers]", CPPREFERENCE + "utility/any/emplace"),
    "any-reset": ("[any.modifiers]", CPPREFERENCE + "utility/any/reset"),
    "any-assign-destroyed": ("[any.assign]", CPPREFERENCE + "utility/any/operator%3D"),
    "any-destroyed": ("[any.cons]", CPPREFERENCE + "utility/any/~any"),
    "tuple-destroyed": ("[tuple.tuple]", CPPREFERENCE + "utility/tuple/~tuple"),
    "pair-destroyed": ("[pairs.pair]", CPPREFERENCE + "utility/pair"),
}

# The containers of the standard library, whose member functions make and
# destroy their elements.
CONTAINERS = ("vector", "deque", "list", "forward_list", "set", "multiset", "map", "multimap",
              "unordered_set", "unordered_multiset", "unordered_map", "unordered_multimap")
KINDS = {"function": "function", "shared_ptr": "shared", "unique_ptr": "unique",
         **{container: "container" for container in CONTAINERS}}


def code(text):
    return f"`{text}`"


def capitalised(text):
    """`text` as a sentence begins it: its first letter a capital."""
    return text[:1].upper() + text[1:]


def class_named(type_name):
    """How a reason names the class `type_name`: "`D`", or, where the program
    never named it, what the class is."""
    if type_name == closures.UNNAMED_CLASS:
        return "the unnamed class"
    if closures.is_closure_type(type_name):
        return f"the class of the {type_name}"
    return code(type_name)


def called(row):
    """The function of the standard library that the program called to reach
    this row's operation, as the program names it; or None."""
    return row["running"].get("via") if row["running"] else None


def kind(row):
    """"container", "function", "shared" or None: what the function that
    reached this row's operation is a member of."""
    parts = (called(row) or "").split("::")
    return KINDS.get(parts[1]) if len(parts) > 2 and parts[0] == "std" else None


def frame(row, entry):
    """The function of the standard library in whose frame `entry` is made,
    as the program knows it: that function, unless its name is the library's
    own, as the names of the functions it calls inside itself are; then the
    one the program called."""
    own, outer = plain_function(entry["storage"]["function"]), called(row)
    if not entry["storage"].get("within") and not reserved(own):
        return code(own)
    if not outer or reserved(outer):
        return "a function of the standard library"
    return f"a function that {code(outer)} calls"


def element_built(row, entry):
    return (f"Now {entry['name']} is built by {code(called(row))}, a member function of a "
            "container of the standard library: a container makes its elements, through its "
            "allocator, in storage it allocates for them, and they live until it destroys them "
            "[container.requirements.general]." + container_unseen(row, entry))


def element_destroyed(row, entry):
    return (f"Now {entry['name']} is destroyed by {code(called(row))}: a container of the "
            "standard library destroys each element it holds, through its allocator, when it "
            "lets the element go (as `erase`, `pop_front` or `clear` do) or when it is itself "
            "destroyed [container.requirements.general]." + container_unseen(row, entry))


def container_unseen(row, entry):
    """That the record does not see the container, unless the object's name
    at this row is by the container that holds it."""
    place = in_force(entry["places"], row["row"])
    if place["kind"] == "variable" and any("element" in step for step in place["path"]):
        return ""
    return " The record does not see which variable the container is."


def target_destroyed(row, entry):
    return (f"Now {entry['name']} is destroyed by {code(called(row))}. It is the target of a "
            "`std::function`, the copy of a callable that it holds: a `std::function` destroys "
            "its target when it is destroyed or assigned `nullptr`, and assigning it another "
            "callable is as if a new `std::function` were made of that callable and swapped "
            "with it, so that the old target is destroyed with that new one "
            "[func.wrap.func.con].")


def shared_destroyed(_row, entry):
    return (f"Now {entry['name']} is destroyed. It has dynamic storage duration, and the smart "
            f"pointer {entry['storage']['owned_by']}, a `std::shared_ptr`, owns it: several "
            "`std::shared_ptr`s may share the ownership of one object, and the destructor of "
            "one destroys that object only where no other still shares it "
            "[util.smartptr.shared.dest] (a `reset` or an assignment lets go of the object it "
            "owned as that destructor does).")


def unique_destroyed(row, entry):
    return (f"Now {entry['name']} is destroyed by {code(called(row))}: a `std::unique_ptr` "
            "destroys what it owns when it is reset or destroyed, with `delete` (`delete[]` "
            "where it owns an array) unless it was given another deleter "
            "[unique.ptr.single.dtor]. The record does not see which `std::unique_ptr` it is, "
            "nor whether this object is the one it points to or an element of an array it owns.")


# The rule and text of a heap object's destruction by a library function's
# kind, and by what the record sees owning the object.
DESTROYED = {("container", None): ("element-destroyed", element_destroyed),
             ("function", None): ("function-target-destroyed", target_destroyed),
             ("unique", None): ("owned-destroyed", unique_destroyed),
             # An array that a new-expression of the program's own made and
             # handed to a unique_ptr, which the record does not see owning it.
             ("unique", "array"): ("owned-destroyed", unique_destroyed),
             ("shared", "smart pointer"): ("shared-owned-destroyed", shared_destroyed)}


def destroyed(row, entry):
    """(rule, core text of (row, entry)) of a heap object that a library
    function destroys, where this module tells it; else None."""
    if entry["storage"]["kind"] != "heap":
        return None
    return DESTROYED.get((kind(row), entry["storage"].get("owner")))


def builds_element(row, entry):
    """Whether a container's function builds `entry`, a heap object, where the
    record sees no container owning it."""
    storage = entry["storage"]
    return storage["kind"] == "heap" and storage.get("owner") is None and \
        kind(row) == "container"


def storage_note(row, entry):
    """What a copy's or move's target is, where the library holds it; or ""."""
    storage = entry["storage"]
    if storage.get("owner") == "container":
        return (f" It is an element of the container {storage['owned_by']}, in storage that the "
                "container allocated: it lives until the container destroys it "
                "[container.requirements.general].")
    if storage["kind"] == "heap" and kind(row) == "function":
        return (" It is the target of a `std::function`, the copy of a callable that the "
                "`std::function` holds, which lives until the `std::function` is destroyed or "
                "given another target [func.wrap.func.con].")
    if builds_element(row, entry):
        return (f" It is an element of a container of the standard library, made by "
                f"{code(called(row))} in storage the container allocated: it lives until the "
                "container destroys it [container.requirements.general]. The record does not "
                "see which variable the container is.")
    return ""
