#!/usr/bin/env python3
"""The learner's experiments: variants of the demonstration made from its
sources, never by editing them, and what each changes in the transcript.

  experiment.py edit EDIT SOURCE_ROOT COPY_ROOT FILE...
      Copies each FILE (relative to SOURCE_ROOT) into COPY_ROOT, changed as the
      edit file EDIT says.
  experiment.py settings EDIT
      Prints the build settings EDIT asks for, as a CMake list: the C++
      standard (or "-"), then the compiler options.
  experiment.py show --baseline BASE NAME=RUN...
      Prints each run's change from BASE as a unified diff by row. BASE and
      each RUN are a record (.json), whose rows are then marked with the
      objects they concern, or a transcript (.txt) and a program.
  experiment.py check --baseline BASE DOCUMENT NAME=RUN...
      Fails unless each ```diff block of DOCUMENT, labelled "+++ NAME", is
      exactly what show prints for that NAME.
  experiment.py update --baseline BASE DOCUMENT NAME=RUN...
      Rewrites those blocks so.

An edit file is a list of lines; blank lines and lines starting with "#" are
comments. Settings of the build:
  standard N          build as C++N
  option FLAG         add a compiler option (one per line)
Then, after "file PATH", edits of that file. Each names a STATEMENT, which must
be on exactly one line of the original file (indentation aside):
  - STATEMENT         deletes that line, or with "+" lines after it,
  + LINE                replaces it with them
  after STATEMENT     inserts the "+" lines that follow after that line,
  before STATEMENT    or before it
A "+" line takes the indentation of the statement's line; spaces after "+ "
beyond the first indent it further. Every edit is matched against the original
lines, so two edits can swap two lines; an edit never depends on comments or
on the lines around it. A compiler error in a copy points at the original's
line, or at the .edit file's line that wrote it.
"""
import argparse
import difflib
import json
import pathlib
import re
import subprocess
import sys

from refresh import COMMAND as REFRESH

ROOT = pathlib.Path(__file__).resolve().parent.parent


class EditError(Exception):
    """A mistake in an edit file, its message starting with FILE:LINE."""


def shown(path):
    path = pathlib.Path(path).resolve()
    return str(path.relative_to(ROOT)) if ROOT in path.parents else str(path)


def read_edit(path):
    """{"standard": str or None, "options": [...], "files": {file: [edit, ...]}},
    each edit a dict of action, statement, its line and the lines it adds."""
    edit = {"standard": None, "options": [], "files": {}}
    current, last = None, None
    try:
        lines = pathlib.Path(path).read_text().splitlines()
    except OSError as error:
        raise EditError(f"{path}: cannot be read ({error.strerror})") from None
    for number, line in enumerate(lines, 1):
        where = f"{shown(path)}:{number}"
        if not line.strip() or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "+":
            if last is None or last["action"] not in ("-", "after", "before"):
                raise EditError(f"{where}: a '+' line must follow '- STATEMENT', 'after "
                                "STATEMENT' or 'before STATEMENT'")
            last["lines"].append((rest, number))
            continue
        if last is not None and last["action"] in ("after", "before") and not last["lines"]:
            raise EditError(f"{shown(path)}:{last['line']}: '{last['action']}' has no '+' lines")
        last = None
        if word == "standard" and re.fullmatch(r"\d\d", rest.strip()):
            edit["standard"] = rest.strip()
        elif word == "option" and rest.strip():
            edit["options"].append(rest.strip())
        elif word == "file" and rest.strip():
            current = edit["files"].setdefault(rest.strip(), [])
        elif word in ("-", "after", "before") and rest.strip():
            if current is None:
                raise EditError(f"{where}: '{word} {rest.strip()}' comes before any 'file PATH'")
            last = {"action": word, "statement": rest.strip(), "line": number, "lines": []}
            current.append(last)
        else:
            raise EditError(f"{where}: expected 'standard N', 'option FLAG', 'file PATH', "
                            "'- STATEMENT', 'after STATEMENT', 'before STATEMENT' or '+ LINE'")
    if last is not None and last["action"] in ("after", "before") and not last["lines"]:
        raise EditError(f"{shown(path)}:{last['line']}: '{last['action']}' has no '+' lines")
    return edit


def edited(text, edits, name, edit_path, original_path):
    """The lines of `text` after `edits`, each with its origin: (file, line)
    of the original, or of the edit file for a line it adds."""
    lines = text.splitlines()
    at = {}
    for edit in edits:
        matches = [i for i, line in enumerate(lines) if line.strip() == edit["statement"]]
        if len(matches) != 1:
            raise EditError(f"{shown(edit_path)}:{edit['line']}: '{edit['statement']}' is on "
                            f"{len(matches)} lines of {name}, not on exactly one; where {name} "
                            "has changed, change this line of the edit file to fit it (until "
                            "then neither this experiment nor the refresh can be built)")
        slot = at.setdefault(matches[0], {"before": [], "after": [], "-": None})
        if edit["action"] == "-":
            if slot["-"] is not None:
                raise EditError(f"{shown(edit_path)}:{edit['line']}: line {matches[0] + 1} of "
                                f"{name} is already replaced or deleted at line "
                                f"{slot['-']['line']}")
            slot["-"] = edit
        else:
            slot[edit["action"]].append(edit)
    result = []
    for index, line in enumerate(lines):
        indent = line[: len(line) - len(line.lstrip())]
        slot = at.get(index, {"before": [], "after": [], "-": None})

        def added(group):
            return [(indent + new if new else "", (str(edit_path), number))
                    for edit in group for new, number in edit["lines"]]

        result += added(slot["before"])
        if slot["-"] is None:
            result.append((line, (str(original_path), index + 1)))
        else:
            result += added([slot["-"]])
        result += added(slot["after"])
    return result


def copy_text(lines, note):
    """The copy as compiled: a note, then the lines, with #line directives so
    that the compiler and the debugger name each line's origin."""
    out, expected = [note], None
    for text, (origin, number) in lines:
        if expected != (origin, number):
            out.append(f'#line {number} "{origin}"')
        out.append(text)
        expected = (origin, number + 1)
    return "\n".join(out) + "\n"


def edit_copies(edit_file, source_root, copy_root, files):
    edit = read_edit(edit_file)
    unknown = set(edit["files"]) - set(files)
    if unknown:
        raise EditError(f"{shown(edit_file)}: edits files that are not copied: "
                        f"{', '.join(sorted(unknown))}")
    copy_root = pathlib.Path(copy_root)
    manifest = {"edit": shown(edit_file), "files": {}}
    for name in files:
        original = (pathlib.Path(source_root) / name).resolve()
        lines = edited(original.read_text(), edit["files"].get(name, []), name,
                       pathlib.Path(edit_file).resolve(), original)
        note = (f"// made from {shown(edit_file)} and {name}; edit those, not this copy")
        text = copy_text(lines, note)
        manifest["files"][name] = {"text": "".join(line + "\n" for line, _ in lines),
                                   "origins": [origin for _, origin in lines]}
        write_if_changed(copy_root / name, text)
    write_if_changed(copy_root / "experiment.json", json.dumps(manifest, indent=1) + "\n")


def write_if_changed(path, text):
    # Rewritten only when changed, so that the build redoes no more than it must.
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


# -- what an experiment changes -----------------------------------------------

def load_run(path):
    """(rows, names, note): the rows of a run from row 1 on, the name of each
    row's object (or None), and how the program ended if not with status 0."""
    path = pathlib.Path(path)
    if not path.exists():
        raise EditError(f"{path} does not exist; build it first")
    if path.suffix == ".json":
        record = json.loads(path.read_text())
        names = {entry["id"]: entry["name"] for entry in record["objects"]}
        by_row = {row["row"]: names.get(row["object"]) for row in record["rows"]}
        transcript, status = record["transcript"], record.get("exit", {})
        note = None if status.get("status") == 0 else \
            f"ended with status {status['status']}" if status.get("status") is not None else \
            f"ended by signal {status.get('signal')}"
    else:
        if path.suffix == ".txt":
            transcript, note = path.read_text(), None
        else:
            run = subprocess.run([str(path)], capture_output=True, check=False)
            transcript = run.stdout.decode("latin-1")
            note = None if run.returncode == 0 else \
                f"ended by signal {-run.returncode}" if run.returncode < 0 else \
                f"ended with status {run.returncode}"
        by_row = {}
    # Every line is written with its newline in front, so the text before the
    # first newline (row 0) is always empty; without it, a diff's line
    # numbers are row numbers.
    rows = transcript.split("\n")[1:]
    if transcript.endswith("\n"):
        rows = rows[:-1]
    return rows, [by_row.get(number) for number in range(1, len(rows) + 1)], note


def marked(rows, names, width):
    return [(f"{text:<{width}}  ← {name}" if name else text) + "\n"
            for text, name in zip(rows, names)]


def change(baseline, name, run):
    """The unified diff from the baseline's rows to the run's, each row marked
    with the object it concerns where both are records."""
    base_rows, base_names, _ = load_run(baseline)
    rows, names, note = load_run(run)
    if not any(base_names) or not any(names):
        base_names, names = [None] * len(base_rows), [None] * len(rows)
    width = max([len(text) for text, named in zip(base_rows + rows, base_names + names)
                 if named] or [0])
    diff = "".join(difflib.unified_diff(marked(base_rows, base_names, width),
                                        marked(rows, names, width), "golden", name, n=1))
    return diff, note


def pairs_of(arguments):
    pairs = []
    for argument in arguments:
        if "=" not in argument:
            raise EditError(f"'{argument}' is not NAME=FILE")
        pairs.append(argument.split("=", 1))
    return pairs


def show(baseline, runs):
    for name, run in pairs_of(runs):
        diff, note = change(baseline, name, run)
        print(f"experiment {name}:")
        print(diff.rstrip("\n") if diff else "no change from the golden transcript")
        if note:
            print(f"(the program {note})")
        print()
    return 0


def check(document, baseline, runs):
    blocks = {}
    for block in re.findall(r"```diff\n(.*?)```", pathlib.Path(document).read_text(), re.S):
        label = re.search(r"^\+\+\+ (\S+)", block, re.M)
        blocks[label.group(1) if label else "(unlabelled)"] = block
    known = dict(pairs_of(runs))
    passed = failed = 0
    for name, block in blocks.items():
        if name not in known:
            failed += 1
            print(f"FAIL {document} shows a diff block for {name}, which is no experiment "
                  f"(learn/experiments/{name}.edit)")
            continue
        diff, _ = change(baseline, name, known[name])
        expected = diff or f"--- golden\n+++ {name}\n"
        if block == expected:
            passed += 1
            print(f"ok   {name}")
        else:
            failed += 1
            print(f"FAIL {name}: {document} shows\n{block}but it prints\n{expected}")
    print(f"experiments in {document}: {passed} passed, {failed} failed")
    if failed:
        print(f"refresh every generated part with: {REFRESH}; then read again what "
              f"{document} says beside each diff that changed, which is written by hand")
    return 1 if failed else 0


def update(document, baseline, runs):
    """Rewrites each ```diff block of DOCUMENT with what show prints for it."""
    known = dict(pairs_of(runs))
    text = pathlib.Path(document).read_text()

    def current(match):
        label = re.search(r"^\+\+\+ (\S+)", match.group(1), re.M)
        if label is None or label.group(1) not in known:
            return match.group(0)
        diff, _ = change(baseline, label.group(1), known[label.group(1)])
        return "```diff\n" + (diff or f"--- golden\n+++ {label.group(1)}\n") + "```"

    pathlib.Path(document).write_text(re.sub(r"```diff\n(.*?)```", current, text, flags=re.S))
    return 0


def main(argv):
    parser = argparse.ArgumentParser(prog="experiment.py",
                                     description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    commands = parser.add_subparsers(dest="command", required=True)
    edit = commands.add_parser("edit")
    edit.add_argument("edit_file")
    edit.add_argument("source_root")
    edit.add_argument("copy_root")
    edit.add_argument("files", nargs="+")
    settings = commands.add_parser("settings")
    settings.add_argument("edit_file")
    for command in ("show", "check", "update"):
        sub = commands.add_parser(command)
        if command != "show":
            sub.add_argument("document")
        sub.add_argument("--baseline", required=True)
        sub.add_argument("runs", nargs="*", metavar="NAME=RUN")
    arguments = parser.parse_args(argv[1:])
    try:
        if arguments.command == "edit":
            edit_copies(arguments.edit_file, arguments.source_root, arguments.copy_root,
                        arguments.files)
            return 0
        if arguments.command == "settings":
            found = read_edit(arguments.edit_file)
            print(";".join([found["standard"] or "-"] + found["options"]), end="")
            return 0
        if arguments.command == "show":
            return show(arguments.baseline, arguments.runs)
        if arguments.command == "update":
            return update(arguments.document, arguments.baseline, arguments.runs)
        return check(arguments.document, arguments.baseline, arguments.runs)
    except EditError as error:
        print(error, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
