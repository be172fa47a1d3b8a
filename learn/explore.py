"""Step through a program of your own: compiles a C++ file (or an experiment,
an .edit file of the demonstration), records its run under gdb and writes a
page that steps through it, row by row.

  python3 learn/explore.py FILE.cpp        writes FILE.html beside it
  python3 learn/explore.py NAME.edit       writes build/learn/pages/NAME.html,
                                           beside the demonstration's page
"""
import argparse
import concurrent.futures
import json
import pathlib
import sys
import tempfile

# Run as a script, from anywhere: the tools are the package of the folder above.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

# pylint: disable=wrong-import-position
from learn import compile as compiling
from learn.experiment.edit import EditError
from learn.page import make_page
from learn.record import run
from learn.record.format import RecordError

PAGES = compiling.PROJECT / "build" / "learn" / "pages"


class ExploreError(Exception):
    """Why no page could be made."""


def arguments_of(argv):
    parser = argparse.ArgumentParser(prog="python3 learn/explore.py",
                                     description=__doc__.split("\n\n", maxsplit=1)[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("file", help="a C++ file with a main(), or an experiment's .edit file")
    parser.add_argument("--output", help="the page to write")
    parser.add_argument("--record", help="also keep the run's record here (JSON)")
    parser.add_argument("--compiler", default="g++", help="the C++ compiler (default g++)")
    parser.add_argument("--standard", default="17", help="the C++ standard: 14, 17, 20, ... "
                        "(default 17; an experiment's own 'standard' line wins)")
    parser.add_argument("--flag", action="append", default=[], metavar="FLAG",
                        help="one more compiler option; give it again for each")
    parser.add_argument("--time-limit", type=float, default=run.TIME_LIMIT,
                        help="seconds before the run is stopped (default %(default)s)")
    parser.add_argument("--max-rows", type=int, default=run.MAX_ROWS,
                        help="rows of output before the run is stopped (default %(default)s)")
    return parser.parse_args(argv)


def record_demonstration(work, objects, compiler):
    program, root, _ = compiling.demonstration_program(work, objects, compiler)
    return run.record(program, "compound-objects", root)


def explore(arguments):
    """Makes the page; returns (its path, what to tell the learner)."""
    file = pathlib.Path(arguments.file)
    notes = []
    with tempfile.TemporaryDirectory(prefix="learn-explore-") as work:
        if file.suffix == ".edit":
            if not file.is_file():
                raise ExploreError(f"{file} does not exist")
            objects = compiling.utilities(work, arguments.compiler)
            # The experiment's page marks where it departs from the program,
            # whose run is recorded beside it.
            with concurrent.futures.ThreadPoolExecutor() as pool:
                program_built = pool.submit(compiling.experiment_program, file, work, objects,
                                            arguments.compiler, arguments.standard,
                                            arguments.flag)
                baseline_made = pool.submit(record_demonstration, work, objects,
                                            arguments.compiler)
                program, root, said = program_built.result()
                baseline = baseline_made.result()
            output = pathlib.Path(arguments.output or PAGES / f"{file.stem}.html")
        else:
            program, root, said = compiling.learner_program(
                file, work, arguments.compiler, arguments.standard, arguments.flag)
            baseline = None
            output = pathlib.Path(arguments.output or file.with_suffix(".html"))
        if said:
            notes.append(f"the compiler warned:\n{said}")
        made = run.record(program, file.stem, root, arguments.time_limit, arguments.max_rows)
    stopped = made["exit"]["stopped"]
    if stopped:
        notes.append(f"the run was stopped at its limit of "
                     f"{'time' if stopped == 'time' else 'output'}: the page shows the rows "
                     "up to then")
    elif made["exit"]["signal"]:
        notes.append(f"the program was ended by {made['exit']['signal']}: the page shows the "
                     "rows up to then")
    if not made["rows"]:
        notes.append("the program wrote nothing to standard output" +
                     (", only to standard error" if made["stderr"] else ""))
    if arguments.record:
        path = pathlib.Path(arguments.record)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(json.dumps(made, indent=1) + "\n", encoding="utf-8")
    output.parent.mkdir(parents=True, exist_ok=True)
    edit = file if file.suffix == ".edit" else None
    output.write_text(make_page.make_page(made, baseline, edit=edit), encoding="utf-8")
    return output, notes


def main(argv=None):
    arguments = arguments_of(argv)
    try:
        output, notes = explore(arguments)
    except (ExploreError, compiling.CompileError, EditError, RecordError, OSError) as error:
        print(f"explore: {error}", file=sys.stderr)
        return 1
    for note in notes:
        print(f"explore: {note}")
    print(f"explore: open {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
