"""Small records for the tests, of the record's own format: give the fields a
case is about, and every other field has its plain value."""
from learn.record import format as record_format


def check_phrases(test, text, has, lacks):
    """Fails `test` unless `text` has every phrase of `has` and none of `lacks`."""
    for phrase in has:
        test.assertIn(phrase, text)
    for phrase in lacks:
        test.assertNotIn(phrase, text)


def an_object(number, name, **fields):
    """Object `number` named `name`: a D, automatic in main, unless `fields`
    say otherwise."""
    entry = {"id": number, "type": "D", "name": name,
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
           "moved_from": None, "unwinding": None, "alive": []}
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
