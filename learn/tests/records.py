"""Small records for the tests, of the record's own format: give the fields a
case is about, and every other field has its plain value."""
import re

from learn.record import format as record_format
from learn.record import naming


def check_phrases(test, text, has, lacks):
    """Fails `test` unless `text` has every phrase of `has` and none of `lacks`."""
    for phrase in has:
        test.assertIn(phrase, text)
    for phrase in lacks:
        test.assertNotIn(phrase, text)


VARIABLE = re.compile(r"(?:(\w+)'s (static |parameter |thread_local )?)?`(\w+)(?:\[(\d+)\])?`$")
PHRASES = [(re.compile(r"element (\d+) of (.+)$"), lambda found: {"element": int(found)}),
           (re.compile(r"the `\w+` that (.+) owns$"), lambda _: {"pointee": "owns"}),
           (re.compile(r"the `\w+` in (.+)$"), lambda _: {"within": True})]
COUNTED = re.compile(r"(temporary|unnamed|heap|static) `\w+` #(\d+)$")


def place_of(name, storage="automatic"):
    """The record's place of a test's object named `name`, of the few forms
    the tests name their objects by: "f's `p`", "f's static `once`", "`g`",
    "makeD's `two[1]`", "f's thread_local `t`", "element 0 of main's `v`", "the `D` that main's `p`
    owns", "the `D` in main's `maybe`", "heap `D` #1", "the `D` that
    `std::swap` makes", "the exception object `D`", "the temporary `D` bound
    to main's `r`"."""
    for pattern, step in PHRASES:
        found = pattern.match(name)
        if found:
            place = place_of(found.groups()[-1], storage)
            return {**place, "path": place["path"] + [step(found.group(1))]}
    found = COUNTED.match(name)
    if found:
        return {"kind": "counted", "label": found.group(1), "number": int(found.group(2))}
    found = re.match(r"the `\w+` that `([\w:]+)` makes$", name)
    if found:
        return {"kind": "library", "function": found.group(1), "number": 1}
    if name.startswith("the exception object "):
        return {"kind": "exception", "number": 1}
    found = re.match(r"the temporary `\w+` bound to (.+)$", name)
    if found:
        return {"kind": "bound", "to": [place_of(found.group(1), "reference")]}
    found = VARIABLE.match(name)
    if found is None:
        raise ValueError(f"a test's object named {name!r}, of no form place_of knows")
    function, qualifier, variable, index = found.groups()
    qualifier = (qualifier or "").strip()
    return {"kind": "variable", "variable": variable, "function": function,
            "storage": {"thread_local": "thread"}.get(qualifier, qualifier) or storage,
            "call": 1, "block": None,
            "path": [{"index": int(index)}] if index else []}


def places_of(name, whole=None, role=None):
    """The places of a test's object named `name`, from row 0: a part's by
    its whole and role."""
    if whole is not None:
        step = {"base": role["base"]} if "base" in role else {"member": role["member"]}
        return [{"from": 0, "kind": "part", "whole": whole, "path": [step]}]
    return [{"from": 0, **place_of(name)}]


def an_object(number, name, **fields):
    """Object `number` named `name`: a D, automatic in main, unless `fields`
    say otherwise."""
    entry = {"id": number, "type": "D",
             "places": places_of(name, fields.get("whole"), fields.get("role")),
             "storage": {"kind": "automatic", "function": "main", "block": None,
                         "bound_to": None, "owned_by": None, "owner": None},
             "whole": None, "role": None, "construction": None, "destruction": None,
             "born": None, "died": None, "moves": []}
    entry.update(fields)
    return entry


def a_row(number, text, **fields):
    """Row `number` reading `text`, written by main's `f();`, unless `fields`
    say otherwise."""
    row = {"row": number, "text": text, "file": "main.cpp", "line": 1, "statement": "f();",
           "function": "main", "phase": "main", "chain": [], "running": None, "object": None,
           "moved_from": None, "unwinding": None, "writes": 1, "alive": []}
    row.update(fields)
    return row


def a_record(objects=(), rows=(), **fields):
    """A valid record of `objects` and `rows`, its transcript made of the rows."""
    rows = list(rows)
    made = {"format": record_format.FORMAT, "program": "test",
            "transcript": "".join(f"\n{row['text']}" for row in rows) + "\n",
            "exit": {"status": 0, "signal": None, "stopped": None}, "stderr": "",
            "sources": {"main.cpp": "f();\n"}, "changes": None, "objects": list(objects),
            "exceptions": [], "rows": rows}
    made.update(fields)
    return record_format.validate(made)


def name_at(record, entry, row=None):
    """`entry`'s name at `row`; by default, at the row its first place is
    from, as it is first named."""
    return naming.name_of(record, entry["id"], entry["places"][0]["from"] if row is None else row)
