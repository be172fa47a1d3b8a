"""What an experiment changes: its run's rows against the program's, as a
unified diff by row. Where both runs are records, each row is marked with the
object it concerns, so that a row that reads the same but is another object's
shows as changed. The terminal marks a row with its object's name; a document,
which may be read in a phone's column, marks it with a short label and names
each label's object in a list after the diff, where prose wraps."""
import json
import pathlib
import subprocess

from learn.record import format as record_format
from learn.record import naming
from learn.record import rows as row_rule

from . import align
from .edit import EditError


def run_of_record(record):
    """(texts of the rows, each row's object or None as (its identity, its
    name at the row), how the program ended if not with status 0, or None)."""
    names = naming.Names(record)
    texts = [row["text"] for row in record["rows"]]
    objects = [None if row["object"] is None else
               (naming.identity(names, row["object"], row["row"]),
                names.of(row["object"], row["row"])) for row in record["rows"]]
    return texts, objects, ending(record["exit"])


def ending(end):
    """How a run ended, as the diff's note says it; None for status 0."""
    if end.get("stopped"):
        return f"was stopped at its limit of {end['stopped']}"
    if end.get("signal"):
        return f"ended by signal {end['signal']}"
    if end.get("status") not in (0, None):
        return f"ended with status {end['status']}"
    return None


def load_run(path):
    """A run's rows: from a record (.json), a transcript (.txt) or a program,
    run here."""
    path = pathlib.Path(path)
    if not path.exists():
        raise EditError(f"{path} does not exist; build it first")
    if path.suffix == ".json":
        return run_of_record(record_format.validate(json.loads(path.read_text(encoding="utf-8"))))
    if path.suffix == ".txt":
        transcript, note = path.read_text(encoding="utf-8"), None
    else:
        result = subprocess.run([str(path)], capture_output=True, check=False,
                                stdin=subprocess.DEVNULL)
        transcript = result.stdout.decode("latin-1")
        note = ending({"status": result.returncode if result.returncode >= 0 else None,
                       "signal": f"{-result.returncode}" if result.returncode < 0 else None})
    texts = [text for _, text in row_rule.of_transcript(transcript)]
    return texts, [None] * len(texts), note


def span(start, stop):
    """A hunk's range of rows, counted from 1, as a unified diff says it: an
    empty range by the row before it."""
    if stop - start == 1:
        return f"{start + 1}"
    return f"{start + 1 if stop > start else start},{stop - start}"


def hunks_of(base_rows, rows, context=1, fits=None):
    """The hunks of the change from `base_rows` to `rows`, each row a (text,
    object or None) pair, its object (identity, name), matched by text and
    identity, with `context` unchanged rows around each change, but for those
    at a hunk's edge from the first whose text `fits` refuses outwards: [(the
    baseline's range, the run's range, [(sign, text, object name or None)])]."""
    named = any(found for _, found in base_rows) and any(found for _, found in rows)
    base_keys, keys = ([(text, found[0] if found and named else None) for text, found in side]
                       for side in (base_rows, rows))
    base_rows, rows = ([(text, found[1] if found and named else None) for text, found in side]
                       for side in (base_rows, rows))
    hunks = []
    for group in align.matcher(base_keys, keys).get_grouped_opcodes(context):
        group = narrowed(group, base_rows, fits) if fits else group
        lines = []
        for tag, base_from, base_to, run_from, run_to in group:
            if tag == "equal":
                lines += [(" ",) + row for row in base_rows[base_from:base_to]]
                continue
            lines += [("-",) + row for row in base_rows[base_from:base_to]]
            lines += [("+",) + row for row in rows[run_from:run_to]]
        hunks.append((span(group[0][1], group[-1][2]), span(group[0][3], group[-1][4]), lines))
    return hunks


def narrowed(group, base_rows, fits):
    """The opcodes of a hunk, `group`, without the context rows at its two
    edges from the first that does not fit outwards."""
    group = [list(code) for code in group]
    first, last = group[0], group[-1]
    if first[0] == "equal":
        start = first[2]
        while start > first[1] and fits(base_rows[start - 1][0]):
            start -= 1
        first[3] += start - first[1]
        first[1] = start
    if last[0] == "equal":
        stop = last[1]
        while stop < last[2] and fits(base_rows[stop][0]):
            stop += 1
        last[4] -= last[2] - stop
        last[2] = stop
    return [code for code in group if code[0] != "equal" or code[2] > code[1]]


def change_of(baseline, run, fits=None):
    """(the run's change from the baseline: the width of the longest row text
    that is marked, and the hunks, as hunks_of gives them, with `fits`; the
    note on how the run ended, or None)."""
    base_texts, base_objects, _ = load_run(baseline)
    texts, objects, note = load_run(run)
    base_rows, rows = list(zip(base_texts, base_objects)), list(zip(texts, objects))
    named = any(base_objects) and any(objects)
    width = max([len(text) for text, found in base_rows + rows if found and named] or [0])
    return (width, hunks_of(base_rows, rows, fits=fits)), note


def unified(name, made, mark):
    """The change `made` (as change_of gives it) as a unified diff from
    "golden" to `name`, each marked row's text followed by `mark(object
    name)`; "" where nothing changed."""
    width, hunks = made
    if not hunks:
        return ""
    lines = ["--- golden\n", f"+++ {name}\n"]
    for base, run, rows in hunks:
        lines.append(f"@@ -{base} +{run} @@\n")
        lines += [sign + (f"{text:<{width}}  ← {mark(named)}" if named else text) + "\n"
                  for sign, text, named in rows]
    return "".join(lines)


def change(baseline, name, run):
    """(the unified diff from the baseline's rows to the run's, each marked row
    with its object's name, as the terminal shows it; the note on how the run
    ended, or None)."""
    made, note = change_of(baseline, run)
    return unified(name, made, lambda named: named), note


def document_part(baseline, name, run, fits=None):
    """What a document shows of the experiment `name`: its diff, each marked
    row with the label of its object, numbered in the order the objects first
    appear in the diff, and the list of the labels' objects after it. A
    context row whose text `fits` refuses is left out at a hunk's edge."""
    made, _ = change_of(baseline, run, fits)
    labels = {}
    for _, _, rows in made[1]:
        for _, _, named in rows:
            if named and named not in labels:
                labels[named] = f"[{len(labels) + 1}]"
    diff = unified(name, made, labels.get) or f"--- golden\n+++ {name}\n"
    listed = "\n".join(f"- {label} {named}" for named, label in labels.items())
    return f"```diff\n{diff}```" + (f"\n\n{listed}" if listed else "")
