"""Which function and block hold an automatic object at a row: the
places that hold it, each from a row on, as a returned object moves from the
callee's local to its caller's variable."""


def scope_at(scopes, row):
    """The place of `scopes` ((first row seen, place), in order) in force at `row`."""
    return next((place for since, place in reversed(scopes) if since <= row),
                scopes[0][1] if scopes else None)


def move_on_return(scopes, rows):
    """Moves each later scope of `scopes` to the first row its function's
    own statement writes after the earlier one began: an object that a
    callee returns belongs to its caller once the call has returned, though
    the record may see it there only later, at its destruction. While the
    callee runs, the rows are its own or those of what it calls; a callee
    that calls its caller's function again is not told apart."""
    for earlier, later in zip(scopes, scopes[1:]):
        later["from"] = next((row["row"] for row in rows
                              if earlier["from"] < row["row"] < later["from"] and
                              row["function"] == later["function"]), later["from"])
