"""What a `std::variant`'s and a `std::optional`'s functions do to the value
they contain, as the standard says."""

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
