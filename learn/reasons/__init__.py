"""Why each row of a record comes where it does: the rule of the language
that puts it there, applied when a record is shown, never stored in it, and
the demonstration's own prose on its own run (see prose.py).

  explain(record) -> [reason of each row, in order]
  a reason: {"rule": its name, "text": Markdown, "section": "[class.dtor]" or
             None, "url": a page of a C++ reference that explains it, or None}
  unused(record) -> [(statement, key)] of reasons.json that no row uses
"""
from learn.record import format as record_format
from learn.record.shapes import Reason, Record

from . import prose, rules
from .facts import Facts


def explain(record: Record, statements: dict[str, dict[str, str]] | None = None) -> list[Reason]:
    """The reason of each of `record`'s rows, in order; `statements` is the
    program's prose (by default reasons.json's for the demonstration's own
    run, and none for any other)."""
    record_format.validate(record)
    if statements is None:
        statements = prose.load() if prose.of_demonstration(record) else {}
    facts = Facts(record)
    reasons: list[Reason] = []
    for row in record["rows"]:
        rule, text = rules.apply(row, facts)
        found = prose.key_of(row, facts.objects, statements)
        if found:
            text += " " + statements[found[0]][found[1]]
        section, url = rules.RULES[rule]
        reasons.append({"rule": rule, "text": text, "section": section, "url": url})
    return reasons


def unused(record, statements=None):
    """The keys of the program's prose that give no row of `record` its text."""
    record_format.validate(record)
    return prose.unused(record, prose.load() if statements is None else statements)
