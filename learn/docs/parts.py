"""The documents' generated parts, each in whichever document marks its place
with <!-- generated: NAME --> and <!-- end: NAME -->, and the check of every
document against a record: its generated parts current, its hand-drawn
sequence diagrams and its prose's names and rows true to the run, and the
program's own prose for the reasons all used."""
import pathlib

from learn import reasons
from learn.errors import CANNOT_RUN, LearnError
from learn.experiment import edit

from . import chart, markdown, names, row_list, sequence
from .refresh import COMMAND as REFRESH

EXPERIMENTS = pathlib.Path(__file__).resolve().parents[1] / "experiments"
DROP_IN = pathlib.Path(__file__).resolve().parents[1] / "tests" / "other-d.edit"


def edit_grammar(_record):
    """The table of the .edit file's forms of line, from their one list."""
    lines = ["| Line | Meaning |", "|---|---|"]
    lines += [f"| `{form}` | {meaning} |" for form, meaning in edit.GRAMMAR]
    return "\n".join(lines) + "\n"


def drop_in_example(_record):
    """The learner's drop-in experiment that the tests record, shown whole."""
    return "```text\n" + DROP_IN.read_text(encoding="utf-8") + "```\n"


MAKERS = {"rows": row_list.rows_list, "lifetimes": chart.lifetimes_chart,
          "edit-grammar": edit_grammar, "drop-in-example": drop_in_example}


class DocsError(LearnError):
    """Documents or pages that cannot be made, updated, checked or tested as
    asked: the check could not happen, which is not a check that failed."""

    status = CANNOT_RUN


def read(paths):
    documents = {}
    for path in paths:
        try:
            documents[str(path)] = pathlib.Path(path).read_text(encoding="utf-8")
        except OSError as error:
            raise DocsError(f"cannot read {path}: {error.strerror}") from error
    return documents


def quotes():
    """The texts that prose may quote code from whole besides the record's
    sources: the experiments' .edit files."""
    return [path.read_text(encoding="utf-8") for path in sorted(EXPERIMENTS.glob("*.edit"))]


def homes(documents, name):
    """The documents that mark the place of the generated part NAME."""
    return [path for path, text in documents.items()
            if markdown.generated(text, name) is not None]


def update(documents, record):
    """`documents` ({path: text}) with every generated part made from `record`."""
    updated = dict(documents)
    for name, make in MAKERS.items():
        places = homes(updated, name)
        if len(places) != 1:
            raise DocsError(f"the generated part '{name}' is marked in {len(places)} of "
                            f"{', '.join(documents)}, not in one")
        updated[places[0]] = markdown.replace_generated(updated[places[0]], name, make(record))
    return updated


def stale(path, name, shown, made):
    shown, made = shown.splitlines(), made.splitlines()
    first = next((index for index in range(max(len(shown), len(made)))
                  if shown[index:index + 1] != made[index:index + 1]), 0)
    return (f"{path}: the generated part '{name}' is not what the record makes; refresh every "
            f"generated part with: {REFRESH} (the document has {shown[first:first + 1]}, the "
            f"record makes {made[first:first + 1]})")


def check(documents, record, quoted=(), statements=None):
    """Every disagreement of `documents` ({path: text}) with `record`, one line
    each; `statements` is the program's prose for the reasons (reasons.json's
    by default)."""
    found = []
    for name, make in MAKERS.items():
        places = homes(documents, name)
        if len(places) != 1:
            found.append(f"the generated part '{name}' is marked in {len(places)} of "
                         f"{', '.join(documents)}, not in one")
            continue
        shown, made = markdown.generated(documents[places[0]], name), make(record)
        if shown != made:
            found.append(stale(places[0], name, shown, made))
    for statement, key in reasons.unused(record, statements):
        found.append(f"learn/reasons/reasons.json gives {key!r} of {statement!r} a sentence, but "
                     "no row of the run has them: key it by the statement and operation it is "
                     "for now")
    for path, text in documents.items():
        hand = [f"{failure}; the diagram is drawn by hand: correct it in {path}"
                for diagram in markdown.sequence_diagrams(markdown.hand_written(text))
                for failure in sequence.failures(diagram, record)]
        hand += [f"{failure}; the prose is written by hand: correct it"
                 for failure in names.failures(path, text, record, quoted)]
        found += hand
    return found
