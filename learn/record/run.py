"""Runs a program under gdb with the probe, in a room of its own (see
learn/sandbox.py), and makes its record."""
import base64
import codecs
import json
import os
import pathlib
import shutil
import signal

from learn import sandbox
from learn.errors import CANNOT_RUN

from . import build
from . import facts as facts_format
from .sources import Sources
from .format import RecordError

HERE = pathlib.Path(__file__).resolve().parent
PROJECT = HERE.parent.parent
PROBE = HERE / "probe.py"

TIME_LIMIT = sandbox.Limits.time
MAX_ROWS = sandbox.Limits.rows
MAX_BYTES = sandbox.Limits.output
# What gdb may take beyond the program's own limit before it is killed too,
# with the program: gdb ends the program at its limits, and this only ends a
# gdb that does not.
GDB_GRACE = 30.0


def find_gdb():
    """gdb's path: $GDB, or gdb on the PATH."""
    gdb = os.environ.get("GDB") or shutil.which("gdb")
    if not gdb or not pathlib.Path(gdb).is_file():
        raise RecordError("gdb is not installed; recording needs gdb with Python "
                          "(Debian: apt-get install gdb)", CANNOT_RUN)
    return gdb


def read_events(data):
    """The probe's events; a last line cut short by a stopped gdb is dropped."""
    events = []
    for line in data.decode("utf-8", "replace").splitlines():
        try:
            events.append(json.loads(line))
        except json.JSONDecodeError:
            break
    return events


# A sanitizer's runtime reserves terabytes of address space for its shadow:
# a program that has one cannot be held to a limit of address space.
SHADOW_RUNTIMES = (b"__asan_init", b"__hwasan_init", b"__msan_init", b"__tsan_init")


def has_shadow_memory(program):
    data = pathlib.Path(program).read_bytes()
    return any(name in data for name in SHADOW_RUNTIMES)


def probe_settings(work, room, sources, limits, program, facts):
    """Writes the probe's settings into `work`, in `room`; returns their path."""
    settings = {"facts": facts.fd,
                # Relative to the room's folder, where gdb runs: a path
                # that gdb's shell reads needs no quoting.
                "stdout": str((work / "stdout").relative_to(room.work)),
                "stderr": str((work / "stderr").relative_to(room.work)),
                "roots": sources.roots(), "lines": sources.line_map(),
                "time_limit": limits.time, "max_rows": limits.rows, "max_bytes": limits.output,
                "limits": {"cpu": limits.cpu,
                           "memory": None if has_shadow_memory(program) else limits.memory,
                           "file_size": limits.file_size,
                           # Only in a namespace of its own are the run's
                           # processes all that /proc shows, and so counted.
                           "processes": None if room.kind == "session" else limits.processes}}
    path = work / "settings.json"
    path.write_text(json.dumps(settings), encoding="utf-8")
    return path


def probe_environment(settings):
    """gdb's environment, and so the program's, with the probe's settings."""
    # Under AddressSanitizer the run is recorded as the program's own:
    # without LeakSanitizer, which cannot work under a debugger, and with
    # each frame on the stack, where a check of returns after use would
    # move it to the heap. The last setting of an option wins.
    sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0",
                                       "detect_stack_use_after_return=0"]))
    return {"ASAN_OPTIONS": sanitizer, "LEARN_PROBE_SETTINGS": str(settings)}


def outcome(room, work, finished, name, facts):
    """(the probe's events, the program's standard output and error, as
    bytes) of a run that gdb ended, or that was killed at its time."""
    events = read_events(facts.data)
    if finished.timed_out and not any(event["kind"] == "end" for event in events):
        events.append({"kind": "end", "status": None, "signal": None, "stopped": "time"})
    error = next((event["message"] for event in events if event["kind"] == "error"), None)
    if error is not None:
        raise RecordError(f"gdb could not record {name}: {error}", CANNOT_RUN)
    if not any(event["kind"] == "end" for event in events):
        raise RecordError(f"gdb saw no end of {name}'s run: {last_words(finished)}",
                          CANNOT_RUN)
    stdout = room.read(work / "stdout")
    stderr = room.read(work / "stderr")
    return events, stdout, stderr


def last_words(finished):
    """Why gdb ended without the run's end: what ended it, else its last line."""
    # A signal's end shows as -N, or as 128 + N through the sandbox.
    number = -finished.status if finished.status < 0 else finished.status - 128
    if number in set(signal.Signals):
        return f"gdb was ended by {signal.Signals(number).name} before the run was"
    said = (finished.stderr or finished.stdout).decode("utf-8", "replace").strip()
    return (said.splitlines() or ["gdb said nothing"])[-1]


def record(program, name=None, source_root=None, time_limit=TIME_LIMIT,
           max_rows=MAX_ROWS, max_bytes=MAX_BYTES, limits=None, room=None):
    """The record of one run of `program`, a program built with -g -O0 whose
    own sources are under `source_root` (the project's by default), within
    `limits` (sandbox.Limits; else the time, rows and bytes given), in
    `room` (else a room of its own, for a program of the project's own,
    which runs as its caller)."""
    limits = (limits or sandbox.Limits(time=time_limit, rows=max_rows,
                                       output=max_bytes)).checked()
    gdb = find_gdb()
    program = pathlib.Path(program).resolve()
    if not program.is_file():
        raise RecordError(f"{program} does not exist; build it first")
    sources = Sources(source_root or PROJECT, PROJECT)
    if room is None:
        with sandbox.Room(as_caller=True) as own:
            return record(program, name, source_root, limits=limits, room=own)
    for folder in (PROJECT, source_root or PROJECT, program.parent,
                   pathlib.Path(gdb).resolve().parent):
        room.add_read(folder)
    work = room.work / f"record-{name or program.name}"
    work.mkdir()
    # The probe's facts come through a pipe, which the program cannot write.
    facts = sandbox.Channel()
    # gdb's own worker threads would count against the run's processes.
    command = [gdb, "-q", "-batch", "-nx", "-iex", "maint set worker-threads 0",
               "-x", str(PROBE), "--args", str(program)]
    finished = room.run(command, limits.time + GDB_GRACE,
                        probe_environment(probe_settings(work, room, sources, limits, program,
                                                         facts)),
                        processes=limits.processes, channel=facts)
    name = name or program.name
    return record_of(*outcome(room, work, finished, name, facts), name, sources)


def record_of(events, stdout, stderr, name, sources):
    """The record of the run that the probe's `events` describe, whose
    standard output and error were `stdout` and `stderr` (bytes)."""
    writes = [event for event in events if event["kind"] in facts_format.OUTPUT]
    written = b"".join(write["data"].encode("latin-1") for write in writes)
    stopped = next(event for event in events if event["kind"] == "end")["stopped"]
    if stopped is None and stdout != written:
        raise RecordError(f"{name}'s output is not what it wrote to its standard output with "
                          "write(2) while gdb watched, which is all this tool can follow: not a "
                          "forked process's output, nor one after standard output is closed or "
                          "moved (dup2)", CANNOT_RUN)
    as_text(writes)
    made = build.build_record(events, name, sources)
    made["stderr"] = stderr.decode("utf-8", errors="replace")
    # Text that is not UTF-8 is kept as it was written, beside what it reads.
    kept = {key: base64.b64encode(data).decode("ascii")
            for key, data in (("transcript", written), ("stderr", stderr)) if not utf8(data)}
    if kept:
        made["raw"] = kept
    return made


def utf8(data):
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True


def as_text(writes):
    """Each write's bytes (the probe's, one character a byte) as UTF-8 text,
    a character split between writes in the write that ends it; a byte that
    is not UTF-8 reads U+FFFD."""
    decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
    for write in writes:
        write["data"] = decoder.decode(write["data"].encode("latin-1"))
    if writes:
        writes[-1]["data"] += decoder.decode(b"", final=True)
