"""What the standard says of a constructor whose function-try-block has a
handler for the exception that passes out of its body: the record holds
such a constructor as complete, since the handler writes on in it."""

from .library import capitalised, class_named


def part_destroyed(what, entry, whole):
    """The destruction of `entry`, a part of `whole`, as `what`, the phrase
    of the exception, passes out of the constructor's body."""
    return (f"{capitalised(what)} passes out of the body of the constructor of "
            f"{whole['name']}, and a handler of the constructor's function-try-block takes it: "
            "the parts whose construction had completed are destroyed, in the reverse order of "
            f"their construction, before that handler is entered [except.ctor], so "
            f"{entry['name']} is destroyed now. The constructor cannot complete: as a handler "
            "of a constructor's function-try-block reaches its end, it rethrows the exception "
            f"[except.handle], so the lifetime of {whole['name']} never begins [basic.life], "
            f"and no destructor of {class_named(whole['type'])} runs.")


def handler(_row, entry, _facts):
    return (f"Now a handler of the function-try-block of the constructor of {entry['name']} "
            "writes this row: an exception passed out of the constructor's body, and its parts "
            "were destroyed before the handler was entered [except.ctor]. As the handler reaches "
            "its end it rethrows the exception, so the constructor cannot complete [except.handle] "
            f"and the lifetime of {entry['name']} never begins [basic.life].")
