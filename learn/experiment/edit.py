"""The .edit file of an experiment, and the copies of the program's sources
it makes: the demonstration changed as the file says, never by editing it.

An edit file is a list of lines, each of one of the forms of GRAMMAR below;
blank lines are comments too. Every edit is matched against the original
lines, so two edits can swap two lines; an edit never depends on comments or
on the lines around it. A compiler error in a copy points at the original's
line, or at the .edit file's line that wrote it.
"""
import json
import pathlib
import re

from learn.errors import LearnError

PROJECT = pathlib.Path(__file__).resolve().parent.parent.parent

# Each form of line an edit file may hold, and what it means; the guide's
# table of them is made from this list.
GRAMMAR = [
    ("file PATH", "the edits below are of `PATH` (one of the program's sources)"),
    ("- STATEMENT", "deletes the one line that holds `STATEMENT` (indentation aside); with `+` "
                    "lines after it, replaces it with them"),
    ("after STATEMENT", "inserts the `+` lines that follow after that line"),
    ("before STATEMENT", "inserts the `+` lines that follow before that line"),
    ("+ LINE", "a line to insert, indented as the statement's line (spaces after `+ ` "
               "indent it further)"),
    ("standard N", "builds the experiment as C++N"),
    ("option FLAG", "builds it with the compiler option `FLAG` (one a line): a language "
                    "standard, elision, an optimisation level, a warning or a macro; no other"),
    ("# ...", "a comment"),
]


class EditError(LearnError):
    """A mistake in an edit file, its message starting with FILE:LINE."""


def shown(path):
    path = pathlib.Path(path).resolve()
    return str(path.relative_to(PROJECT)) if PROJECT in path.parents else str(path)


def read_edit(path):
    """{"standard": str or None, "options": [...], "files": {file: [edit, ...]}},
    each edit a dict of action, statement, its line and the lines it adds."""
    try:
        lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise EditError(f"{path}: cannot be read ({error.strerror})") from None
    except UnicodeDecodeError as error:
        raise EditError(f"{path}: is not text (byte {error.start} is not UTF-8): an edit file "
                        "is lines of text") from None
    edit = {"standard": None, "options": [], "files": {}}
    current, last = None, {"action": None, "line": 0, "lines": []}
    for number, line in enumerate(lines, 1):
        where = f"{shown(path)}:{number}"
        if not line.strip() or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "+":
            if last["action"] not in ("-", "after", "before"):
                raise EditError(f"{where}: a '+' line must follow '- STATEMENT', 'after "
                                "STATEMENT' or 'before STATEMENT'")
            last["lines"].append((rest, number))
            continue
        insertion_has_lines(path, last)
        last = {"action": None, "line": number, "lines": []}
        if word == "standard" and re.fullmatch(r"\d\d", rest.strip()):
            edit["standard"] = rest.strip()
        elif word == "option" and rest.strip():
            edit["options"].append(allowed_option(rest.strip(), where))
        elif word == "file" and rest.strip():
            current = edit["files"].setdefault(rest.strip(), [])
        elif word in ("-", "after", "before") and rest.strip():
            if current is None:
                raise EditError(f"{where}: '{word} {rest.strip()}' comes before any 'file PATH'")
            last = {"action": word, "statement": rest.strip(), "line": number, "lines": []}
            current.append(last)
        else:
            forms = [f"'{form}'" for form, _ in GRAMMAR[:-1]]
            raise EditError(f"{where}: expected {', '.join(forms[:-1])} or {forms[-1]}")
    insertion_has_lines(path, last)
    return edit


# The compiler options an experiment may ask for: what changes the language
# the program is built as, never where the compiler reads or writes files,
# nor what it runs.
ALLOWED_OPTIONS = [
    (r"-std=(c|gnu)\+\+\w+", "a language standard (-std=c++14)"),
    (r"-f(no-)?elide-constructors", "copy elision (-fno-elide-constructors)"),
    (r"-O[0-3sgz]?", "an optimisation level (-O0 to -O3)"),
    # No comma: -Wl,... -Wa,... -Wp,... hand options on to other programs.
    (r"-w|-W(no-)?(error=)?[a-z][a-z0-9+=-]*|-pedantic(-errors)?",
     "a warning (-Wall, -Wpessimizing-move)"),
    (r"-D[A-Za-z_]\w*(=\S*)?|-U[A-Za-z_]\w*", "a macro (-DNAME, -DNAME=VALUE, -UNAME)"),
]


def allowed_option(option, where):
    """`option`, if an experiment may build with it; else an EditError that
    names it."""
    if any(re.fullmatch(form, option) for form, _ in ALLOWED_OPTIONS):
        return option
    kinds = [kind for _, kind in ALLOWED_OPTIONS]
    raise EditError(f"{where}: the option {option} is not one an experiment may use; an "
                    f"option line gives {', '.join(kinds[:-1])} or {kinds[-1]}")


def insertion_has_lines(path, edit):
    if edit["action"] in ("after", "before") and not edit["lines"]:
        raise EditError(f"{shown(path)}:{edit['line']}: '{edit['action']}' has no '+' lines")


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
    def added(group, indent):
        return [(indent + new if new else "", (str(edit_path), number))
                for edit in group for new, number in edit["lines"]]

    result = []
    for index, line in enumerate(lines):
        indent = line[: len(line) - len(line.lstrip())]
        slot = at.get(index, {"before": [], "after": [], "-": None})
        result += added(slot["before"], indent)
        if slot["-"] is None:
            result.append((line, (str(original_path), index + 1)))
        else:
            result += added([slot["-"]], indent)
        result += added(slot["after"], indent)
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
        lines = edited(original.read_text(encoding="utf-8"), edit["files"].get(name, []), name,
                       pathlib.Path(edit_file).resolve(), original)
        note = f"// made from {shown(edit_file)} and {name}; edit those, not this copy"
        text = copy_text(lines, note)
        manifest["files"][name] = {"text": "".join(line + "\n" for line, _ in lines),
                                   "origins": [origin for _, origin in lines]}
        write_if_changed(copy_root / name, text)
    write_if_changed(copy_root / "experiment.json", json.dumps(manifest, indent=1) + "\n")


def write_if_changed(path, text):
    # Rewritten only when changed, so that the build redoes no more than it must.
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")
