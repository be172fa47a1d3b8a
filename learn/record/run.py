"""Runs a program under gdb with the probe, and makes its record."""
import base64
import codecs
import json
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile

from learn.errors import CANNOT_RUN

from . import build
from .format import RecordError

HERE = pathlib.Path(__file__).resolve().parent
PROJECT = HERE.parent.parent
PROBE = HERE / "probe.py"

TIME_LIMIT = 10.0
MAX_ROWS = 5000
MAX_BYTES = 1 << 20
# What gdb may take beyond the program's own limit before it is stopped too.
GDB_GRACE = 30.0


def find_gdb():
    """gdb's path: $GDB, or gdb on the PATH."""
    gdb = os.environ.get("GDB") or shutil.which("gdb")
    if not gdb or not pathlib.Path(gdb).is_file():
        raise RecordError("gdb is not installed; recording needs gdb with Python "
                          "(Debian: apt-get install gdb)", CANNOT_RUN)
    return gdb


def run_gdb(command, env, timeout):
    """Runs gdb in a session of its own, so that nothing of it, the program
    included, outlives a gdb that does not stop; returns its last words."""
    with subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, start_new_session=True) as process:
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            return "gdb did not stop after the run's time limit"
    if process.returncode < 0:
        return f"gdb was ended by {signal.Signals(-process.returncode).name} before the run was"
    return (err.strip() or out.strip() or "gdb said nothing").splitlines()[-1]


def read_events(path):
    """The probe's events; a last line cut short by a stopped gdb is dropped."""
    events = []
    if not path.exists():
        return events
    for line in path.read_text(encoding="utf-8").splitlines():
        try:
            events.append(json.loads(line))
        except json.JSONDecodeError:
            break
    return events


def record(program, name=None, source_root=None, time_limit=TIME_LIMIT,
           max_rows=MAX_ROWS, max_bytes=MAX_BYTES):
    """The record of one run of `program`, a program built with -g -O0 whose
    own sources are under `source_root` (the project's by default)."""
    gdb = find_gdb()
    program = pathlib.Path(program)
    if not program.is_file():
        raise RecordError(f"{program} does not exist; build it first")
    sources = build.Sources(source_root or PROJECT, PROJECT)
    with tempfile.TemporaryDirectory(prefix="learn-record-") as work:
        work = pathlib.Path(work)
        settings = {"facts": str(work / "facts"), "stdout": str(work / "stdout"),
                    "stderr": str(work / "stderr"), "roots": sources.roots(),
                    "lines": sources.line_map(), "time_limit": time_limit,
                    "max_rows": max_rows, "max_bytes": max_bytes}
        (work / "settings.json").write_text(json.dumps(settings), encoding="utf-8")
        # Under AddressSanitizer the run is recorded as the program's own:
        # without LeakSanitizer, which cannot work under a debugger, and with
        # each frame on the stack, where a check of returns after use would
        # move it to the heap. The last setting of an option wins.
        sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0",
                                           "detect_stack_use_after_return=0"]))
        command = [gdb, "-q", "-batch", "-nx", "-x", str(PROBE), "--args", str(program.resolve())]
        gdb_said = run_gdb(command, {**os.environ, "ASAN_OPTIONS": sanitizer,
                                     "LEARN_PROBE_SETTINGS": str(work / "settings.json")},
                           time_limit + GDB_GRACE)
        events = read_events(work / "facts")
        name = name or program.name
        error = next((event["message"] for event in events if event["kind"] == "error"), None)
        if error is not None:
            raise RecordError(f"gdb could not record {name}: {error}", CANNOT_RUN)
        if not any(event["kind"] == "end" for event in events):
            raise RecordError(f"gdb saw no end of {name}'s run: {gdb_said}", CANNOT_RUN)
        stdout = (work / "stdout").read_bytes()
        stderr = (work / "stderr").read_bytes()
    writes = [event for event in events if event["kind"] == "write"]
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
