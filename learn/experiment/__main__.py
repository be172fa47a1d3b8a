"""python3 -m learn.experiment: the learner's experiments, variants of the
demonstration made from its sources, and what each changes in the transcript.

  edit EDIT SOURCE_ROOT COPY_ROOT FILE...
      Copies each FILE (relative to SOURCE_ROOT) into COPY_ROOT, changed as the
      edit file EDIT says.
  settings EDIT
      Prints the build settings EDIT asks for, as a CMake list: the C++
      standard (or "-"), then the compiler options.
  show --baseline BASE NAME=RUN...
      Prints each run's change from BASE as a unified diff by row, each row
      marked with its object's name where BASE and RUN are records. BASE and
      each RUN are a record (.json), a transcript (.txt) or a program.

What a document shows of an experiment is learn.docs's to make and check.
"""
import argparse
import sys

from learn import errors

from . import compare, edit


# The first paragraph of the docstring, without the command's name.
SUMMARY = __doc__.split("\n\n", maxsplit=1)[0].split(": ", 1)[1]


def pairs_of(arguments):
    pairs = []
    for argument in arguments:
        if "=" not in argument:
            raise edit.EditError(f"'{argument}' is not NAME=FILE")
        pairs.append(argument.split("=", 1))
    return pairs


def show(baseline, runs):
    for name, run in pairs_of(runs):
        diff, note = compare.change(baseline, name, run)
        print(f"experiment {name}:")
        print(diff.rstrip("\n") if diff else "no change from the golden transcript")
        if note:
            print(f"(the program {note})")
        print()
    return 0


def experiment_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.experiment",
                                   description=SUMMARY,
                                   formatter_class=argparse.RawDescriptionHelpFormatter,
                                   epilog=__doc__.split("\n\n", 1)[1])
    commands = parser.add_subparsers(dest="command", required=True)
    making = commands.add_parser("edit")
    making.add_argument("edit_file")
    making.add_argument("source_root")
    making.add_argument("copy_root")
    making.add_argument("files", nargs="+")
    settings = commands.add_parser("settings")
    settings.add_argument("edit_file")
    showing = commands.add_parser("show")
    showing.add_argument("--baseline", required=True)
    showing.add_argument("runs", nargs="*", metavar="NAME=RUN")
    arguments = parser.parse_args(argv)
    if arguments.command == "edit":
        edit.edit_copies(arguments.edit_file, arguments.source_root, arguments.copy_root,
                         arguments.files)
        return 0
    if arguments.command == "settings":
        found = edit.read_edit(arguments.edit_file)
        print(";".join([found["standard"] or "-"] + found["options"]), end="")
        return 0
    return show(arguments.baseline, arguments.runs)


def main(argv=None):
    return errors.report("learn.experiment", experiment_command, argv)


if __name__ == "__main__":
    sys.exit(main())
