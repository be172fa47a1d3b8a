"""When each object of a record is alive: from the row after which its
construction completed to the row at which its lifetime ended, where the
record can tell."""


def move_between(entry):
    """A copy or move that has completed without a row of its own: its
    source has given it what it holds all the same, after the row before
    (the source's move into it, "between" rows)."""
    source, kind = entry["_source"]
    if source is None or source is entry or \
            any(move["into"] == entry["id"] and move["_by"] is None
                for move in source["moves"]):
        return
    after = entry["_completed"]
    source["moves"].append({"into": entry["id"], "first": after, "last": after,
                            "kind": kind, "between": True, "_by": None})


def end_unseen(objects, rows, recursive):
    """An automatic object of an inner block whose end is unseen, as one's
    whose destructor is trivial is: its lifetime has ended by the first row
    that its function writes outside that block once it is alive, as control
    has left the block [stmt.dcl]; its parts' with it. Where its function is
    recursive, a row outside the block may be another call's, and its end
    stays unknown."""
    by_id = {entry["id"]: entry for entry in objects}
    for entry in objects:
        storage = entry["storage"]
        if entry["whole"] is not None or entry["died"] is not None or entry["born"] is None:
            continue
        # A place that moves to another function's variable ends with that.
        if storage["kind"] != "automatic" or storage["block"] is None or \
                storage["function"] in recursive or "scopes" in entry:
            continue
        first, last = storage["block"]
        entry["died"] = next((row["row"] for row in rows if row["row"] > entry["born"] and
                              row["function"] == storage["function"] and
                              row["line"] is not None and not first <= row["line"] <= last),
                             None)
    for entry in objects:
        root = entry
        while root["whole"] is not None:
            root = by_id[root["whole"]]
        if root is not entry and entry["died"] is None and entry["born"] is not None:
            entry["died"] = root["died"]
