"""A part copied or moved into its whole as the whole is built: by the
whole's constructor, before its body runs, or, where the whole is an
aggregate, by no constructor of the whole at all."""
from .library import class_named


def part_copied(whole):
    """What builds a part that a copy or move constructor builds, within
    `whole`'s initialisation."""
    if whole.get("aggregate"):
        return (f" No constructor of {class_named(whole['type'])} runs: it is initialised as an "
                "aggregate, and this member is copy-initialised from its element of the "
                "braced initializer list [dcl.init.aggr].")
    return (" As a part, it is built before the body of "
            f"{class_named(whole['type'])}'s constructor runs [class.base.init].")
