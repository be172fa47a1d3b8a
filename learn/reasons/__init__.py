"""Why each row of a record comes where it does: the rule of the language
that puts it there, applied when a record is shown, never stored in it.

  explain(record) -> [reason of each row, in order]
  a reason: {"rule": its name, "text": Markdown, "section": "[class.dtor]" or
             None, "url": a page of a C++ reference that explains it, or None}
"""


def explain(record):
    """The reason of each of `record`'s rows, in order."""
    return [{"rule": "unknown", "text": "The record does not say which rule puts this row here.",
             "section": None, "url": None} for _ in record["rows"]]
