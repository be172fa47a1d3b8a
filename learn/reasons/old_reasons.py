"""Why each row of a record comes where it does, from reasons.json: the
reason of the row's statement and operation (and object) where the program
has one, and otherwise the reason for its kind of operation."""
import json
import pathlib
import re

REASONS = json.loads((pathlib.Path(__file__).resolve().parent / "reasons.json").read_text())


def kind(row, record):
    """The kind of operation that wrote `row`, a key of reasons.json's 'kinds'."""
    if not row["chain"]:
        return "write"
    running = row["running"] or ""
    objects = {entry["id"]: entry for entry in record["objects"]}
    target = objects.get(row["object"])
    if target is None:
        return "call"
    match = re.match(r"(\w+)::(~?)(\w+)\((.*)\)", running)
    if match is None or match.group(3) != match.group(1):
        return "use"
    part = " of a part" if target["whole"] is not None else ""
    if match.group(2):
        if part:
            whole = objects.get(target["whole"])
            unfinished = whole is not None and whole.get("born") is None and \
                whole.get("died") is None
            return "destruction of a part of an unfinished whole" if unfinished \
                else "destruction of a part"
        storage = target["storage"]["kind"]
        if storage == "frame":
            return "destruction of a moved-from local" if target["moved_from_at"] is not None \
                else "destruction of a local"
        return {"temporary": "destruction of a temporary", "static": "destruction of a static",
                "heap": "destruction on the heap"}.get(storage, "destruction")
    argument = match.group(4).replace(" ", "")
    if argument == "":
        return "default construction" + part
    if argument == f"{match.group(1)}&&":
        return "move construction" + part
    if argument in (f"const{match.group(1)}&", f"{match.group(1)}const&"):
        return "copy construction" + part
    return "construction"


def statement_key(row, record):
    """The (statement, operation) key of reasons.json's 'statements' that gives
    `row` its reason, or None where its kind of operation does."""
    objects = {entry["id"]: entry for entry in record["objects"]}
    target = objects.get(row["object"])
    by_statement = REASONS["statements"].get(row["statement"], {})
    operation = row["running"] or "write"
    for key in ([f"{operation} @ {target['name']}"] if target else []) + [operation]:
        if key in by_statement:
            return row["statement"], key
    return None


def unused(record):
    """The keys of reasons.json's 'statements' that give no row of `record` its
    reason: left behind by a change of the program, such as a renamed variable."""
    used = {statement_key(row, record) for row in record["rows"]}
    return [(statement, key) for statement, operations in REASONS["statements"].items()
            for key in operations if (statement, key) not in used]


def why(row, record):
    """The reason for `row` of `record` (see RECORD.md), as one Markdown sentence or more."""
    objects = {entry["id"]: entry for entry in record["objects"]}
    target = objects.get(row["object"])
    source = objects.get(row.get("moved_from"))
    found = statement_key(row, record)
    text = REASONS["statements"][found[0]][found[1]] if found else \
        REASONS["kinds"][kind(row, record)]
    whole = objects.get(target["whole"]) if target and target["whole"] else None
    values = {"object": target["name"] if target else "the object",
              "whole": whole["name"] if whole else "its whole",
              "function": row["function"] or "",
              "running": row["running"] or "",
              "source": source["name"] if source else "another object",
              "moved_at": target["moved_from_at"] if target else ""}
    return text.format(**values)
