"""What the standard says of a vector's element left behind in the storage
that the vector had before it grew, where the record sees no row of the
constructor that copied or moved it into the new storage: the rule rules.py
gives its destruction, beside the one it gives where it sees that row."""

from learn.record.naming import in_force

from .library import capitalised


def storage_of(entry, row):
    """(the container's place, which storage of it) of `entry` at `row`,
    where it is an element of a vector whose storages the record tells
    apart; else None."""
    place = in_force(entry["places"], row["row"])
    if place["kind"] != "variable" or not place["path"] or \
            "storage" not in place["path"][-1]:
        return None
    container = {key: value for key, value in place.items() if key not in ("from", "path", "nth")}
    return (repr(container), repr(place["path"][:-1])), place["path"][-1]["storage"]


def left(row, entry, facts):
    """Whether `entry`, with no move the record sees, dies at `row` in an
    older storage of its vector while another element lives in a newer."""
    own = storage_of(entry, row)
    if own is None or entry["moves"]:
        return False
    others = (storage_of(facts.objects[number], row) for number in row["alive"]
              if number != entry["id"])
    return any(other is not None and other[0] == own[0] and other[1] > own[1]
               for other in others)


def destroyed(entry):
    """The reason of such an element's destruction."""
    return ("When a vector needs more capacity than it has, to insert or as `reserve` asks, "
            "it puts its elements into new storage, then destroys those in the old and frees it "
            f"[vector.modifiers] [vector.capacity]. {capitalised(entry['name'])} is in the "
            "storage its vector had before, while another of its elements already lives in the "
            "new, so it is destroyed now, as part of that reallocation, not as the vector lets an "
            "element go. The record sees no row of the constructor that copied or moved it into "
            "the new storage.")


def text(known):
    """`known` (the reason where the record sees the copy or move), or, for
    an element that `left` finds, this module's."""
    def reason(row, entry, facts):
        return destroyed(entry) if left(row, entry, facts) else known(row, entry, facts)
    return reason
