"""What a `std::variant`'s and a `std::optional`'s functions do to the value
they contain, as the standard says."""
from learn.record import naming

# What the standard says a std::variant's and a std::optional's functions do
# to the value they contain, by (the function the program called, whether it
# builds or destroys that value): (the rule, what it says).
HELD = {
    ("std::variant::variant", "constructor"): (
        "variant-built", "A `std::variant`'s constructor initialises the contained value of "
        "the alternative it is to hold [variant.ctor]"),
    ("std::variant::emplace", "constructor"): (
        "variant-emplaced", "`emplace` destroys the value a `std::variant` contains, if any, "
        "then initialises the contained value of the alternative it names from its arguments "
        "[variant.mod]"),
    ("std::variant::emplace", "destructor"): (
        "variant-emplace-destroyed", "`emplace` first destroys the value a `std::variant` "
        "contains, then initialises the new one [variant.mod]"),
    ("std::variant::operator=", "destructor"): (
        "variant-assign-destroyed", "Assigning to a `std::variant` a value of another "
        "alternative than the one it holds is as an `emplace` of that alternative, or as an "
        "assignment from a `std::variant` that holds it; either way the value it contains is "
        "destroyed [variant.assign]"),
    ("std::variant::~variant", "destructor"): (
        "variant-destroyed", "A `std::variant`'s destructor destroys the value it contains "
        "[variant.dtor]"),
    ("std::optional::optional", "constructor"): (
        "optional-built", "A `std::optional`'s constructor that makes it contain a value "
        "initialises that value, from the constructor's arguments or from the value another "
        "`std::optional` contains [optional.ctor]"),
    ("std::optional::emplace", "constructor"): (
        "optional-emplaced", "A `std::optional`'s `emplace` destroys the value it contains, "
        "if any, then initialises the contained value from its arguments [optional.assign]"),
    ("std::optional::emplace", "destructor"): (
        "optional-emplace-destroyed", "A `std::optional`'s `emplace` first destroys the value "
        "it contains, then initialises the new one [optional.assign]"),
    ("std::optional::operator=", "destructor"): (
        "optional-assign-destroyed", "Assigning `std::nullopt`, or a `std::optional` that "
        "contains no value, to a `std::optional` that contains one destroys that value "
        "[optional.assign]"),
    ("std::optional::reset", "destructor"): (
        "optional-reset", "A `std::optional`'s `reset` destroys the value it contains, if any "
        "[optional.mod]"),
    ("std::optional::~optional", "destructor"): (
        "optional-destroyed", "A `std::optional`'s destructor destroys the value it contains "
        "[optional.dtor]"),
}


def in_element(row, entry):
    """Whether `entry` is the value a std::variant or std::optional contains
    where that holder is itself an element of a container: the holder's own
    function, which the program called on the element, builds or destroys it
    then, not the container."""
    if entry["storage"].get("owner") != "container":
        return False
    place = naming.in_force(entry["places"], row["row"])
    return any("value" in step or "within" in step for step in place.get("path", []))


def relocated_value(kind):
    """What a vector's growth that `kind` ("copy", "move") constructs says,
    where what it constructs is the value held in an element, not the
    element: the holder's own constructor chose that, not the vector."""
    return (f" The element is the `std::variant` or `std::optional` that holds it, and its own "
            f"constructor calls this {kind} constructor [variant.ctor] [optional.ctor]: whether "
            "the vector copies or moves the element this does not tell.")
