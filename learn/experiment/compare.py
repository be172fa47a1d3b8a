"""What an experiment changes: its run's rows against the program's, as a
unified diff by row, each row marked with the object it concerns where both
runs are records, so that a row that reads the same but is another object's
shows as changed."""
import difflib
import json
import pathlib
import re
import subprocess

from learn.record import format as record_format
from learn.record import rows as row_rule

from .edit import EditError


# A document's diff of an experiment: a ```diff block whose "+++ NAME" line
# names it. The guide's blocks are what make an experiment one of the
# documents'.
DIFF_BLOCK = re.compile(r"```diff\n(.*?)```", re.S)


def label_of(block):
    """The experiment a diff block is of, or None."""
    label = re.search(r"^\+\+\+ (\S+)", block, re.M)
    return label.group(1) if label else None


def run_of_record(record):
    """(texts of the rows, the name of each row's object or None, how the
    program ended if not with status 0, or None)."""
    names = {entry["id"]: entry["name"] for entry in record["objects"]}
    texts = [row["text"] for row in record["rows"]]
    objects = [names.get(row["object"]) for row in record["rows"]]
    return texts, objects, ending(record["exit"])


def ending(end):
    """How a run ended, as the diff's note says it; None for status 0."""
    if end.get("stopped"):
        return f"was stopped at its limit of {'time' if end['stopped'] == 'time' else 'output'}"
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


def marked(texts, names, width):
    return [(f"{text:<{width}}  ← {name}" if name else text) + "\n"
            for text, name in zip(texts, names)]


def change(baseline, name, run):
    """(the unified diff from the baseline's rows to the run's, the note on
    how the run ended or None)."""
    base_texts, base_names, _ = load_run(baseline)
    texts, names, note = load_run(run)
    if not any(base_names) or not any(names):
        base_names, names = [None] * len(base_texts), [None] * len(texts)
    width = max([len(text) for text, named in zip(base_texts + texts, base_names + names)
                 if named] or [0])
    diff = "".join(difflib.unified_diff(marked(base_texts, base_names, width),
                                        marked(texts, names, width), "golden", name, n=1))
    return diff, note
