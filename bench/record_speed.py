"""How fast the learner's recorder is against its floor: gdb alone stopping
at each write of the same program, as any recorder of this kind must, and
reading its frames there. Prints both times and their ratio, the events the
recorder stopped at ("more" is a write that goes on with a row, where it
reads no frames), and the time to page a learner's program of some 5,000
rows with many variables (bench/record_rows.cpp); it measures and asserts
nothing.

  python3 bench/record_speed.py [--repeat N]
"""
import collections
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

PROJECT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(PROJECT))
from learn import compile as compiling  # pylint: disable=wrong-import-position
from learn.page import make_page  # pylint: disable=wrong-import-position
from learn.record import build as building  # pylint: disable=wrong-import-position
from learn.record import run  # pylint: disable=wrong-import-position

# The floor: standard output unbuffered as the recorder makes it, and at
# every write the frames a recorder must read at least (their function and
# line), and nothing else.
FLOOR = """
import gdb
gdb.execute("set pagination off")
gdb.execute("starti > /dev/null")
entry = gdb.execute("info files", to_string=True).split("Entry point: ")[1].split()[0]
gdb.execute(f"tbreak *{entry}")
gdb.execute("continue")
gdb.parse_and_eval("(int)setvbuf(*(void**)&stdout, 0, 2, 0)")
gdb.execute("catch syscall write")
entering = False
while True:
    try:
        gdb.execute("continue", to_string=True)
    except gdb.error:
        break
    if not gdb.selected_inferior().threads():
        break
    entering = not entering
    if entering:
        frame = gdb.newest_frame()
        while frame is not None:
            frame.function()
            frame.find_sal()
            frame = frame.older()
"""


def build(work):
    """The program of bench/record_speed.edit, built for the debugger as an
    experiment is: (program, its source root)."""
    objects = compiling.utilities(work, "g++")
    program, copy, _ = compiling.experiment_program(PROJECT / "bench" / "record_speed.edit",
                                                    work, objects)
    return program, copy


def counted(function):
    """(what `function` returns, {kind: number} of the events the recorder
    read meanwhile)."""
    counts = collections.Counter()
    original = building.build_record

    def counting(events, *arguments):
        counts.update(event["kind"] for event in events)
        return original(events, *arguments)

    building.build_record = counting
    try:
        return function(), counts
    finally:
        building.build_record = original


def paged(work):
    """Seconds to record bench/record_rows.cpp and make its page, and its rows."""
    program, root, _ = compiling.learner_program(PROJECT / "bench" / "record_rows.cpp",
                                                 work / "rows")

    def page():
        made = run.record(program, "record-rows", root, time_limit=600, max_rows=6000)
        make_page.make_page(made)
        return len(made["rows"])

    return timed(page)


def timed(function):
    start = time.perf_counter()
    result = function()
    return time.perf_counter() - start, result


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--repeat", type=int, default=3, help="runs of each (the best counts)")
    arguments = parser.parse_args(argv)
    gdb = run.find_gdb()
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        program, copy = build(work)
        (work / "floor.py").write_text(FLOOR)
        floor = min(timed(lambda: subprocess.run(
            [gdb, "-q", "-batch", "-nx", "-x", str(work / "floor.py"), str(program)],
            capture_output=True, check=True))[0] for _ in range(arguments.repeat))
        # A limit of time well beyond the run's, so that a slow machine
        # measures the whole run rather than stopping it.
        recorded = [timed(lambda: run.record(program, "record-speed", copy, time_limit=600,
                                             max_rows=6000))
                    for _ in range(arguments.repeat)]
        best = min(seconds for seconds, _ in recorded)
        rows = len(recorded[0][1]["rows"])
        _, events = counted(lambda: run.record(program, "record-speed", copy, time_limit=600,
                                               max_rows=6000))
        (work / "rows").mkdir()
        page_seconds, page_rows = paged(work)
    print(f"rows recorded:                 {rows}")
    print(f"gdb alone, at every write:     {floor:.2f} s")
    print(f"the recorder:                  {best:.2f} s")
    print(f"ratio:                         {best / floor:.2f}")
    print("events the recorder stopped at: " +
          ", ".join(f"{kind} {number}" for kind, number in sorted(events.items())
                    if kind not in ("start", "end")))
    print(f"a learner's {page_rows} rows, recorded and paged: {page_seconds:.2f} s")
    return 0


if __name__ == "__main__":
    if shutil.which(os.environ.get("GDB", "gdb")) is None:
        sys.exit("record_speed.py: needs gdb")
    sys.exit(main())
