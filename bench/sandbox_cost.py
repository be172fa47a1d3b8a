"""What a learner's run costs in each containment this machine has: the
compile and record of a small program (the recorder's fixture of a
learner's own program), in bubblewrap's sandbox and in a PID namespace
alone. Prints the median of each and the sandbox's extra; it measures and
asserts nothing.

  python3 bench/sandbox_cost.py [--repeat N]
"""
import argparse
import os
import pathlib
import statistics
import sys
import time

PROJECT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(PROJECT))
# pylint: disable=wrong-import-position
from learn import contained, sandbox

PROGRAM = PROJECT / "learn" / "tests" / "fixtures" / "own-program.cpp"


def cost(bubblewrap, text, repeat):
    """The median seconds of `repeat` compiles and records of `text`."""
    times = []
    for _ in range(repeat):
        started = time.perf_counter()
        with sandbox.Room(bubblewrap=bubblewrap) as room:
            contained.record_source(text, room)
        times.append(time.perf_counter() - started)
    return statistics.median(times)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 bench/sandbox_cost.py",
                                     description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--repeat", type=int, default=5, help="runs of each (default 5)")
    arguments = parser.parse_args(argv)
    text = PROGRAM.read_text(encoding="utf-8")
    kinds = {"bubblewrap": True, "namespace": False}
    found = {}
    for name, bubblewrap in kinds.items():
        os.environ.pop("LEARN_NO_BUBBLEWRAP", None)
        if sandbox.containment(bubblewrap) != name:
            print(f"{name}: not available here")
            continue
        found[name] = cost(bubblewrap, text, arguments.repeat)
        print(f"{name}: {found[name]:.3f} s to compile and record {PROGRAM.name} "
              f"(median of {arguments.repeat})")
    if len(found) == 2:
        extra = found["bubblewrap"] - found["namespace"]
        print(f"the sandbox adds {extra:.3f} s ({extra / found['namespace']:+.0%})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
