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
  check --baseline BASE DOCUMENT NAME=RUN...
      Fails unless each ```diff block of DOCUMENT, labelled "+++ NAME", is
      that diff for that NAME with each object's name replaced by a label,
      [1], [2], ..., followed by the list of what each label marks.
  update --baseline BASE DOCUMENT NAME=RUN...
      Rewrites those blocks, and their lists, so.
"""
import argparse
import pathlib
import sys

from learn import errors
from learn.docs.refresh import COMMAND as REFRESH

from . import compare, edit
from .compare import PART, label_of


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


def check(document, baseline, runs):
    known = dict(pairs_of(runs))
    passed = failed = 0
    for match in PART.finditer(pathlib.Path(document).read_text(encoding="utf-8")):
        name = label_of(match.group(1)) or "(unlabelled)"
        if name not in known:
            failed += 1
            print(f"FAIL {document} shows a diff block for {name}, which is no experiment "
                  f"(learn/experiments/{name}.edit)")
            continue
        shown, made = match.group(0), compare.document_part(baseline, name, known[name])
        if shown == made:
            passed += 1
            print(f"ok   {name}")
            continue
        failed += 1
        which = "diff" if PART.match(made).group(1) != match.group(1) else "list of marks"
        print(f"FAIL {name}: the {which} in {document} is not what the runs make; it shows\n"
              f"{shown}\nbut they make\n{made}")
    print(f"experiments in {document}: {passed} passed, {failed} failed")
    if failed:
        print(f"refresh every generated part with: {REFRESH}; then read again what "
              f"{document} says beside each diff that changed, which is written by hand")
    return 1 if failed else 0


def update(document, baseline, runs):
    known = dict(pairs_of(runs))
    path = pathlib.Path(document)

    def current(match):
        name = label_of(match.group(1))
        if name not in known:
            return match.group(0)
        return compare.document_part(baseline, name, known[name])

    text = path.read_text(encoding="utf-8")
    made = PART.sub(current, text)
    if made != text:
        path.write_text(made, encoding="utf-8")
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
    for command in ("show", "check", "update"):
        sub = commands.add_parser(command)
        if command != "show":
            sub.add_argument("document")
        sub.add_argument("--baseline", required=True)
        sub.add_argument("runs", nargs="*", metavar="NAME=RUN")
    arguments = parser.parse_args(argv)
    if arguments.command == "edit":
        edit.edit_copies(arguments.edit_file, arguments.source_root, arguments.copy_root,
                         arguments.files)
        return 0
    if arguments.command == "settings":
        found = edit.read_edit(arguments.edit_file)
        print(";".join([found["standard"] or "-"] + found["options"]), end="")
        return 0
    if arguments.command == "show":
        return show(arguments.baseline, arguments.runs)
    if arguments.command == "update":
        return update(arguments.document, arguments.baseline, arguments.runs)
    return check(arguments.document, arguments.baseline, arguments.runs)


def main(argv=None):
    return errors.report("learn.experiment", experiment_command, argv)


if __name__ == "__main__":
    sys.exit(main())
