"""python3 -m learn.tests.generated: makes small C++ programs from seeds,
records each under gdb, writes its page, and checks the record and the page
against invariants that hold for every correct program. A failing seed
prints its program and each invariant it breaks.

  python3 -m learn.tests.generated --seeds 100          seeds 1 to 100
  python3 -m learn.tests.generated --first 7 --seeds 1  seed 7 alone
  python3 -m learn.tests.generated --print --first 7 --seeds 1
                                                        seed 7's program
"""
import argparse
import concurrent.futures
import json
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import traceback

from learn import compile as compiling
from learn import reasons
from learn.page import make_page
from learn.record import run as recording

from . import invariants, program as generating

# A warning may be the sign of a program that is not what the checks assume,
# and a generated program has no excuse for one.
FLAGS = ["-Wall", "-Werror"]
# Each program ends within milliseconds, and under gdb within a second or
# two: the limit only guards against a recorder that does not stop, and is
# far above what a loaded machine takes, so that load never fails a seed.
TIME_LIMIT = 60.0


def features_help():
    """The features, each held back marked with the invariant it breaks."""
    lines = ["features (* held back unless named, or with --all-features):"]
    for name, what in generating.FEATURES.items():
        held = generating.HELD_BACK.get(name)
        lines.append(f"  {'*' if held else ' '} {name:16} {what}")
        if held:
            lines.append(textwrap.fill(f"breaks: {held}", 79, initial_indent=" " * 21,
                                       subsequent_indent=" " * 21))
    return "\n".join(lines)


def arguments_of(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m learn.tests.generated",
        description=__doc__.split("\n\n", maxsplit=1)[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=__doc__.split("\n\n", 1)[1] + "\n" + features_help())
    parser.add_argument("--seeds", type=int, default=8, help="how many seeds (default 8)")
    parser.add_argument("--first", type=int, default=1, help="the first seed (default 1)")
    parser.add_argument("--feature", action="append", metavar="NAME",
                        choices=list(generating.FEATURES),
                        help="a feature to combine; give it again for each (default: every "
                        "feature not held back)")
    parser.add_argument("--all-features", action="store_true",
                        help="combine every feature, those held back too")
    parser.add_argument("--jobs", type=int, default=2, help="programs checked at once "
                        "(default 2)")
    parser.add_argument("--keep", metavar="FOLDER",
                        help="write each failing program, and its record, into FOLDER")
    parser.add_argument("--print", action="store_true",
                        help="print the programs, and check nothing")
    return parser.parse_args(argv)


def features_of(arguments):
    if arguments.all_features:
        return tuple(generating.FEATURES)
    return tuple(arguments.feature or generating.DEFAULT_FEATURES)


def run_program(made, work):
    """The invariants' Run of `made`: its output, outside gdb and then its
    record under gdb, its reasons and its page."""
    work = pathlib.Path(work)
    source = work / f"seed{made.seed}.cpp"
    source.write_text(made.source, encoding="utf-8")
    try:
        program, root, _ = compiling.learner_program(source, work, flags=FLAGS)
    except compiling.CompileError as error:
        # The generator's fault, not the recorder's: the checks stop here.
        raise RuntimeError(f"seed {made.seed} made a program that does not build: "
                           f"{error}") from None
    own = subprocess.run([str(program)], stdin=subprocess.DEVNULL, capture_output=True,
                         check=False, timeout=TIME_LIMIT)
    if own.returncode != 0:
        raise RuntimeError(f"seed {made.seed} made a program that ends with status "
                           f"{own.returncode}")
    output = own.stdout.decode("latin-1")
    try:
        record = recording.record(program, source.stem, root, time_limit=TIME_LIMIT)
        explained = reasons.explain(record)
        page = make_page.make_page(record)
        (work / f"{source.stem}.html").write_text(page, encoding="utf-8")
        if not page:
            raise RuntimeError("the page is empty")
    except Exception:  # pylint: disable=broad-exception-caught
        # Whatever the tools raise is one of the faults the checks look for.
        return invariants.Run(output, error=traceback.format_exc(limit=-3).strip())
    return invariants.Run(output, record, explained, page=page)


def checked(made):
    """(the program, its failures, its rows) of one program."""
    with tempfile.TemporaryDirectory(prefix="learn-generated-") as work:
        ran = run_program(made, work)
    rows = len(ran.record["rows"]) if ran.record else 0
    return made, invariants.check(made, ran), rows, ran.record


def report(made, failures):
    """What a failing seed prints: each invariant it breaks, and its program."""
    shown = {}
    for failure in failures:
        shown.setdefault(failure.invariant, []).append(failure.detail)
    lines = [f"seed {made.seed} FAILS ({', '.join(made.features)}):"]
    for invariant, details in shown.items():
        lines.append(f"  {invariant}:")
        lines += [f"    {detail}" for detail in details[:3]]
        if len(details) > 3:
            lines.append(f"    ... and {len(details) - 3} more")
    numbered = made.source.splitlines()
    lines += [f"  {number:3} | {text}" for number, text in enumerate(numbered, 1)]
    return "\n".join(lines)


def keep(folder, made, record):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"seed{made.seed}.cpp").write_text(made.source, encoding="utf-8")
    if record is not None:
        (folder / f"seed{made.seed}.json").write_text(json.dumps(record, indent=1) + "\n",
                                                      encoding="utf-8")


def main(argv=None):
    arguments = arguments_of(argv)
    features = features_of(arguments)
    seeds = range(arguments.first, arguments.first + arguments.seeds)
    programs = [generating.generate(seed, features) for seed in seeds]
    if arguments.print:
        print("\n".join(made.source for made in programs), end="")
        return 0
    failing, rows, broken = 0, 0, {}
    try:
        with concurrent.futures.ThreadPoolExecutor(max(1, arguments.jobs)) as pool:
            for made, failures, count, record in pool.map(checked, programs):
                rows += count
                if not failures:
                    continue
                failing += 1
                for invariant in {failure.invariant for failure in failures}:
                    broken[invariant] = broken.get(invariant, 0) + 1
                print(report(made, failures), flush=True)
                if arguments.keep:
                    keep(arguments.keep, made, record)
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
        print(f"learn.tests.generated: {error}", file=sys.stderr)
        return 2
    print(f"learn.tests.generated: {len(programs)} programs (seeds {seeds.start} to "
          f"{seeds.stop - 1}), {rows} rows: " +
          (f"{failing} fail" + "".join(f"\n  {count:4} break: {invariant}"
                                       for invariant, count in sorted(broken.items()))
           if failing else "every invariant holds"))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
