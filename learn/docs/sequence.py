"""The check of a hand-drawn Mermaid sequence diagram against a record: each
row named once and in order, and each participant that is created and
destroyed built and destroyed at rows where one and the same object is."""
import re

from learn.record import format as record_format
from learn.record import naming

NUMBERS = re.compile(r"\brows? (\d+)(?:–(\d+))?")
LIFE = re.compile(r"\s*(create participant|destroy) (\w+)")


def numbers(text):
    """The row numbers a label names: "row 7", "rows 4–6"."""
    return [number for first, last in NUMBERS.findall(text)
            for number in range(int(first), int(last or first) + 1)]


def failures(block, record):
    """What the diagram `block` claims that the run `record` does not bear out."""
    rows = {row["row"]: row for row in record["rows"]}
    return order_failures(numbers(block), rows) + life_failures(block, record, rows)


def order_failures(named, rows):
    """That the diagram names each row of the run once, in order."""
    if named == sorted(rows):
        return []
    missing = sorted(set(rows) - set(named))
    extra = sorted(set(named) - set(rows))
    twice = sorted({number for number in named if named.count(number) > 1})
    faults = [f"{label} {listed}" for label, listed in
              (("leaves out", missing), ("names rows the run has not:", extra),
               ("names more than once", twice)) if listed]
    return [f"the sequence diagram names rows {named}, not each row of the run "
            f"({min(rows, default=0)}–{max(rows, default=0)}) once in order: it "
            + ("; it ".join(faults) if faults else "names them out of order")]


def life_failures(block, record, rows):
    """That each participant created and destroyed is one object of the run,
    built and dying at the rows the diagram gives."""
    found = []
    objects = record_format.by_id(record)
    lines = block.splitlines() + [""]
    participants = {}
    for index, line in enumerate(lines[:-1]):
        match = LIFE.match(line)
        claimed = numbers(lines[index + 1]) if match else []
        if not claimed:
            continue  # no lifeline, or a function's, not an object's
        participant, dies = match.group(2), match.group(1) == "destroy"
        kind = "destructor" if dies else "constructor"
        wrong = [number for number in claimed if number not in rows
                 or rows[number]["object"] is None or rows[number]["running"] is None
                 or rows[number]["running"]["kind"] != kind]
        roots = {record_format.root_of(record, objects[rows[number]["object"]])["id"]
                 for number in claimed if number not in wrong}
        if wrong or len(roots) != 1:
            found.append(f"the sequence diagram's `{participant}` "
                         f"{'dies' if dies else 'is built'} at rows {claimed}, which are not "
                         f"where one object of the run {'dies' if dies else 'is built'}")
            continue
        (root,) = roots
        if participants.setdefault(participant, root) != root:
            found.append(f"the sequence diagram's `{participant}` is built as "
                         f"{naming.name_of(record, participants[participant], claimed[0])} "
                         f"but dies as {naming.name_of(record, root, claimed[0])}")
    return found
