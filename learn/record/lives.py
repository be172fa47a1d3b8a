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


def begin_aggregates(objects):
    """An aggregate has no constructor: its lifetime begins once its
    initialisation completes [basic.life], its bases and members each
    initialised in order from the braced list [dcl.init.aggr], so after the
    last of its parts that the record sees built; never where one of them
    was left unfinished."""
    for entry in objects:
        if not entry.get("aggregate") or entry["born"] is not None or \
                entry["construction"] is not None:
            continue
        parts = [part for part in objects if part["whole"] == entry["id"]]
        if parts and all(part["born"] is not None for part in parts):
            entry["born"] = max(part["born"] for part in parts)


def end_with_deleted_parts(objects):
    """A heap object whose own destructor never ran while one of its parts'
    did, as where a delete-expression destroys it through a pointer to a base
    class whose destructor is not virtual (undefined behaviour [expr.delete]):
    that delete-expression frees its storage all the same, and it is not
    alive after it [basic.life]."""
    for entry in objects:
        if entry["whole"] is not None or entry["storage"]["kind"] != "heap" or \
                entry["born"] is None or entry["destruction"] is not None or \
                entry["died"] is not None:
            continue
        ends = [part["destruction"]["first"] for part in objects
                if part["whole"] == entry["id"] and part["destruction"] is not None]
        if ends:
            entry["died"] = min(ends)
