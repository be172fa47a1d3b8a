"""Step through a program of your own: compiles a C++ file (or an experiment,
an .edit file of the demonstration), records its run under gdb and writes a
page that steps through it, row by row.

  python3 learn/explore.py FILE.cpp        writes FILE.html beside it
  python3 learn/explore.py NAME.edit       writes NAME.html in the current folder
"""
import argparse
import concurrent.futures
import json
import pathlib
import re
import sys

# Run as a script, from anywhere: the tools are the package of the folder above.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

# pylint: disable=wrong-import-position
from learn import compile as compiling
from learn import errors, sandbox
from learn.experiment import edit
from learn.page import make_page
from learn.record import limits, run


def arguments_of(argv):
    parser = errors.ArgumentParser(prog="python3 learn/explore.py",
                                   description=__doc__.split("\n\n", maxsplit=1)[0],
                                   formatter_class=argparse.RawDescriptionHelpFormatter,
                                   epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("file", help="a C++ file with a main(), or an experiment's .edit file")
    parser.add_argument("--output", help="the page to write")
    parser.add_argument("--record", help="also keep the run's record here (JSON)")
    parser.add_argument("--compiler", default="g++", help="the C++ compiler (default g++)")
    parser.add_argument("--standard", default="17", type=standard_of,
                        help="the C++ standard: 14, 17, 20, ... "
                        "(default 17; an experiment's own 'standard' line wins)")
    parser.add_argument("--flag", action="append", default=[], metavar="FLAG",
                        help="one more compiler option; give it again for each")
    limits.add_arguments(parser)
    return parser.parse_args(argv)


def standard_of(text):
    """--standard: a standard as the compiler's -std=c++NN names it."""
    if not re.fullmatch(r"[0-9][0-9a-z]", text):
        raise errors.LearnError(f"--standard {text}: give a C++ standard as two characters, "
                                "such as 14, 17, 20 or 2b")
    return text


def record_demonstration(room, objects, compiler):
    program, root, _ = compiling.demonstration_program(room.work, objects, compiler, room=room)
    return run.record(program, "compound-objects", root, room=room)


def explore(arguments):
    """Makes the page; returns (its path, what to tell the learner)."""
    file = pathlib.Path(arguments.file)
    experiment = file.suffix == ".edit"
    compiling.readable(file, "an experiment's .edit file" if experiment else "a C++ file")
    if experiment:
        edit.read_edit(file)  # a mistake in it is told before anything is built
    output, record = outputs(arguments, file)
    notes = []
    bounds = sandbox.Limits(time=arguments.time_limit, rows=arguments.max_rows)
    # The learner's folder is read, never written, by what runs in the room:
    # the page and the record are written here, after the run.
    with sandbox.Room([file.resolve().parent, compiling.PROJECT]) as room:
        work = room.work
        if experiment:
            objects = compiling.utilities(work, arguments.compiler, room=room)
            # The experiment's page marks where it departs from the program,
            # whose run is recorded beside it.
            with concurrent.futures.ThreadPoolExecutor() as pool:
                program_built = pool.submit(compiling.experiment_program, file, work, objects,
                                            arguments.compiler, arguments.standard,
                                            arguments.flag, room=room)
                baseline_made = pool.submit(record_demonstration, room, objects,
                                            arguments.compiler)
                try:
                    program, root, said = program_built.result()
                    baseline = baseline_made.result()
                except BaseException:
                    # Ctrl-C, or the other's failure: the pool waits for
                    # both, so neither may run on.
                    room.end()
                    raise
        else:
            program, root, said = compiling.learner_program(
                file, work, arguments.compiler, arguments.standard, arguments.flag, room)
            baseline = None
        if said:
            notes.append(f"the compiler warned:\n{said}")
        made = run.record(program, file.stem, root, limits=bounds, room=room)
        made["sandboxed"] = room.sandboxed
    notes += ending(made)
    if not room.sandboxed:
        notes.append("the program ran without a sandbox (bubblewrap is not installed, or cannot "
                     "run here): it could reach the network and any file that its user may")
    if record:
        errors.write_output("--record", record, json.dumps(made, indent=1) + "\n")
    edit_file = file if experiment else None
    errors.write_output("--output", output, make_page.make_page(made, baseline, edit=edit_file))
    return output, notes


def ending(made):
    """What the learner is told of how the run ended, in a line or none."""
    stopped, ended_by = made["exit"]["stopped"], made["exit"]["signal"]
    shown = ": the page shows the rows up to then" if made["rows"] else \
        ", before the program wrote anything to standard output"
    if stopped:
        return [f"the run was stopped at its limit of {stopped}{shown}"]
    if ended_by:
        return [f"the program was ended by {ended_by}{shown}"]
    if not made["rows"]:
        return ["the program wrote nothing to standard output" +
                (", only to standard error" if made["stderr"] else "")]
    return []


def outputs(arguments, file):
    """(the page, the record or None) to write: never a file the run reads,
    nor one file for both."""
    page = pathlib.Path(arguments.output) if arguments.output else \
        pathlib.Path(f"{file.stem}.html") if file.suffix == ".edit" else file.with_suffix(".html")
    read = [file]
    if file.suffix == ".edit":
        read += [compiling.PROJECT / name for name in compiling.demo_files()]
        read += compiling.utility_sources()
    page = errors.output_path("--output", page, read, ".html")
    if not arguments.record:
        return page, None
    return page, errors.output_path("--record", arguments.record, read + [page], ".json")


def explore_command(argv):
    output, notes = explore(arguments_of(argv))
    for note in notes:
        print(f"explore: {note}")
    print(f"explore: open {output}")


def main(argv=None):
    return errors.report("explore", explore_command, argv)


if __name__ == "__main__":
    sys.exit(main())
