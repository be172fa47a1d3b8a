"""What the standard says of the parts that a constructor inherited from a
base (`using Base::Base;`) builds: the derived class runs no constructor body
of its own written after them."""

from learn.record.members import split_scope

from .library import code


def short(type_name):
    return split_scope(type_name.split("<")[0])[-1]


def inherited_from(row, whole):
    """The base whose constructor, inherited by `whole`'s class, builds at
    `row`, or None: g++ names that constructor by the derived class,
    `Derived::Base(int)`."""
    derived = short(whole["type"])
    for name in row["chain"]:
        if name.startswith(f"{derived}::"):
            constructor = name[len(derived) + 2:].split("(")[0]
            if constructor and constructor not in (derived, f"~{derived}") and \
                    "operator" not in constructor and "(" in name:
                return constructor
    return None


def built(entry, whole, base):
    """The reason of a part's construction by a constructor inherited from `base`."""
    own = short((entry["role"] or {}).get("base") or "") == base
    return (f"{code(whole['type'])} inherits this constructor from {code(base)} by a "
            "using-declaration [namespace.udecl]: called for an object of the derived class, it "
            f"initialises the {code(base)} part itself, and the other bases and the members as a "
            "defaulted default constructor of the derived class would, whose body is empty "
            f"[class.inhctor.init]: so {entry['name']} is built now, "
            + ("before the members of the derived class." if own else
               "after the bases, in the order of the members' declaration [class.base.init]."))


def text(known, completes):
    """`known` (the reason of any other part), or, for a part that an
    inherited constructor builds, this module's, with what `completes` says
    of its whole."""
    def reason(row, entry, facts):
        whole = facts.objects[entry["whole"]]
        base = inherited_from(row, whole)
        if base is None:
            return known(row, entry, facts)
        return built(entry, whole, base) + completes(row, whole)
    return reason
