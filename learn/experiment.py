#!/usr/bin/env python3
"""The learner's experiments: variants of the demonstration made from its
sources, never by editing them, and what each changes in the transcript.

  experiment.py edit EDIT SOURCE_ROOT COPY_ROOT FILE...
      Copies each FILE (relative to SOURCE_ROOT) into COPY_ROOT, changed as the
      edit file EDIT says ("-" for none).
  experiment.py show GOLDEN NAME=PROGRAM...
      Runs each PROGRAM and prints its transcript's change from GOLDEN as a
      unified diff.
  experiment.py check GOLDEN README NAME=PROGRAM...
      Fails unless README shows, for each NAME, exactly the diff that show
      prints, in a ```diff block; a NAME whose diff is empty must have none.

An edit file names a file with a line "file PATH", then pairs of lines
"- STATEMENT" and "+ STATEMENT": each line of that file that holds exactly the
first statement (indentation aside) is given the second in its place. Every
pair of a file is matched against the original lines, so two pairs can swap
two lines, and each statement must occur on exactly one line: an edit never
depends on comments or on the lines around it.
"""
import difflib
import pathlib
import re
import subprocess
import sys


def read_edits(path):
    """{file: [(old, new), ...]} from an edit file."""
    edits, current, pending = {}, None, None
    for number, line in enumerate(pathlib.Path(path).read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        where = f"{path}:{number}"
        if line.startswith("file "):
            current = edits.setdefault(line[5:].strip(), [])
        elif line.startswith("- ") and current is not None and pending is None:
            pending = line[2:].strip()
        elif line.startswith("+ ") and pending is not None:
            current.append((pending, line[2:].strip()))
            pending = None
        else:
            sys.exit(f"{where}: expected 'file PATH', '- STATEMENT' or '+ STATEMENT'")
    if pending is not None:
        sys.exit(f"{path}: '- {pending}' has no '+' line")
    return edits


def edited(text, pairs, name):
    lines = text.splitlines(keepends=True)
    for old, new in pairs:
        matches = [i for i, line in enumerate(lines) if line.strip() == old]
        if len(matches) != 1:
            sys.exit(f"{name}: '{old}' is on {len(matches)} lines, not on exactly one")
    replacements = dict(pairs)
    result = []
    for line in lines:
        statement = line.strip()
        if statement in replacements:
            indent = line[: len(line) - len(line.lstrip())]
            line = indent + replacements[statement] + line[len(line.rstrip("\r\n")):]
        result.append(line)
    return "".join(result)


def edit(edit_file, source_root, copy_root, files):
    edits = {} if edit_file == "-" else read_edits(edit_file)
    unknown = set(edits) - set(files)
    if unknown:
        sys.exit(f"{edit_file}: edits files that are not copied: {', '.join(sorted(unknown))}")
    for name in files:
        text = (pathlib.Path(source_root) / name).read_text()
        if name in edits:
            text = edited(text, edits[name], name)
        target = pathlib.Path(copy_root) / name
        target.parent.mkdir(parents=True, exist_ok=True)
        # Rewritten only when changed, so that the build redoes no more than it must.
        if not target.exists() or target.read_text() != text:
            target.write_text(text)


def rows(transcript):
    """The transcript's rows from row 1 on, each with its line end. Every line
    is written with its newline in front, so the text before the first newline
    (row 0) is always empty; without it, a diff's line numbers are row numbers."""
    return [row + "\n" for row in transcript.splitlines()[1:]]


def change(golden, name, program):
    """The unified diff from the golden transcript to the program's, by row."""
    expected = pathlib.Path(golden).read_text()
    actual = subprocess.run([program], capture_output=True, text=True, check=True).stdout
    return "".join(difflib.unified_diff(rows(expected), rows(actual), "golden", name, n=1))


def pairs_of(arguments):
    return [argument.split("=", 1) for argument in arguments]


def show(golden, programs):
    for name, program in pairs_of(programs):
        diff = change(golden, name, program)
        print(f"experiment {name}:")
        print(diff.rstrip("\n") if diff else "no change from the golden transcript")
        print()


def check(golden, readme, programs):
    blocks = {}
    for block in re.findall(r"```diff\n(.*?)```", pathlib.Path(readme).read_text(), re.S):
        label = re.search(r"^\+\+\+ (\S+)", block, re.M)
        blocks[label.group(1) if label else "(unlabelled)"] = block
    passed = failed = 0
    for name, program in pairs_of(programs):
        diff = change(golden, name, program)
        shown = blocks.pop(name, "")
        if shown == diff:
            passed += 1
            print(f"ok   {name}")
        else:
            failed += 1
            print(f"FAIL {name}: the README shows\n{shown or '(no block)'}\nbut it prints\n"
                  f"{diff or '(no change)'}")
    for label in blocks:
        failed += 1
        print(f"FAIL the README shows a diff block for {label}, which is no experiment")
    print(f"experiments: {passed} passed, {failed} failed")
    return 1 if failed else 0


def main(argv):
    if len(argv) >= 5 and argv[1] == "edit":
        edit(argv[2], argv[3], argv[4], argv[5:])
        return 0
    if len(argv) >= 3 and argv[1] == "show":
        show(argv[2], argv[3:])
        return 0
    if len(argv) >= 4 and argv[1] == "check":
        return check(argv[2], argv[3], argv[4:])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
