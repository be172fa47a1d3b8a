"""The rules of a `thread_local` variable's construction and destruction:
it has thread storage duration, neither static nor automatic."""
from .operations import own_parts


def initialised(row, entry, facts):
    function = entry["storage"]["function"]
    when = (f"the first time control passes through its declaration in `{function}` "
            "[stmt.dcl]" if function else
            "either before the first statement of its thread's initial function or, as the "
            "implementation chooses, deferred to before the thread's first odr-use of a "
            "variable of thread storage duration defined in its translation unit "
            "[basic.start.dynamic]")
    return (f"Now {entry['name']}, a `thread_local` variable, is initialised. It has thread "
            "storage duration: each thread has an object of its own, whose storage lasts for "
            "the duration of that thread [basic.stc.thread]. Its constructor writes output, so "
            f"it is initialised dynamically, {when}." + own_parts(row, entry, facts))


def destroyed(row, entry, facts):
    construction = entry["construction"]
    completed = (f" The constructor of {entry['name']} completed at row {construction['last']}."
                 if construction is not None and construction["completed"] and
                 construction["last"] is not None else "")
    # A row of another thread has no `main` on its stack; `main` still runs
    # where a later row is in it, and this is that other thread's object.
    running = any(later["phase"] == "main" for number, later in facts.rows.items()
                  if number > row["row"])
    returned = (" `main` has not returned: this is the object of another thread, destroyed as "
                "that thread ends." if running else
                " `main` has returned." if row["phase"] == "after main" else "")
    return ("Objects with thread storage duration are destroyed as their thread's initial "
            "function returns or as the thread calls `std::exit`, in the reverse order of the "
            "completion of their constructors, and all of a thread's before any object with "
            f"static storage duration is destroyed [basic.start.term].{returned}{completed}")
