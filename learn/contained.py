"""A learner's program given as text, compiled and recorded in a room of its
own (learn/sandbox.py): what a server that runs strangers' programs calls.

    room = sandbox.Room()
    # in a worker thread:
    with room:
        made, warnings = contained.record_source(text, room, limits=sandbox.Limits(time=5))
    # from any thread, to abandon the run: room.end(), and record_source
    # raises sandbox.RunEnded
"""
from learn import compile as compiling
from learn import sandbox
from learn.record import run

NAME = "program"


def require_sandbox():
    """Raises ContainError unless bubblewrap sandboxes runs here."""
    kind = sandbox.containment()
    if kind != "bubblewrap":
        raise sandbox.ContainError(
            "runs need the bubblewrap sandbox, which does not work here (Debian: apt-get "
            f"install bubblewrap); without it a run is only contained by a {kind}")


def record_source(text, room, limits=sandbox.Limits(), compiler="g++", standard="17",
                  flags=(), name=NAME):
    """(the record of the run of the C++ program `text`, what the compiler
    warned) in `room`, an open sandbox.Room, within `limits`. Raises
    compile.CompileError with the compiler's messages, which name the file
    NAME.cpp and its lines; RecordError where gdb cannot record it;
    sandbox.RunEnded where the room is ended meanwhile."""
    limits.checked()
    # Given to the room, where the program cannot change what the record
    # reads of it.
    source = room.given / f"{name}.cpp"
    source.write_text(text, encoding="utf-8")
    try:
        program, root, said = compiling.learner_program(source, room.work, compiler, standard,
                                                        flags, room)
    except compiling.CompileError as error:
        # The room's folder means nothing to the learner: the file is theirs.
        raise compiling.CompileError(str(error).replace(str(source), source.name),
                                     error.status) from None
    made = run.record(program, name, root, limits=limits, room=room)
    made["sandboxed"] = room.sandboxed
    return made, said.replace(str(source), source.name)
