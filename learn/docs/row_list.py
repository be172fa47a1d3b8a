"""The list of rows (docs/rows.md): one item per row of a record, with its line, its
object, its statement (with the calls in between) and its reason, laid out to
be read in a phone's column: a table of five columns cannot be, so each row is
a list item of short lines, and the reason wraps under them."""
from learn import reasons
from learn.record import format as record_format
from learn.record import naming
from learn.record.shapes import Reason, Record, Row


def code(text):
    """`text` as inline code, whatever backticks it holds."""
    return f"`{text}`" if "`" not in text else f"`` {text} ``"


def shown_line(text):
    """A row's text as the list shows it: a run of one character, such as the
    title's underline, as that character and its count, so that no code span
    is wider than a phone's column."""
    text = text.strip()
    if not text:
        return "(empty)"
    if len(text) > 8 and len(set(text)) == 1:
        return f"{code(text[0])} × {len(text)}"
    return code(text)


def source_of(row: Row) -> str:
    chain = " → ".join(code(name) for name in row["chain"])
    if row["statement"] is None:
        source = "no statement of the program's own"
    else:
        place = f"{row['file']}:{row['line']}"
        source = f"{code(row['statement'])} at {code(place)}"
    return source + (f", via {chain}" if chain else "")


def why(reason: Reason) -> str:
    link = f" ([cppreference]({reason['url']}))" if reason["url"] else ""
    return reason["text"] + link


def rows_list(record: Record) -> str:
    """The Markdown list of `record`'s rows."""
    record_format.validate(record)
    names = naming.Names(record)
    items = []
    for row, reason in zip(record["rows"], reasons.explain(record)):
        lines = [f"- **Row {row['row']}**: {shown_line(row['text'])}"]
        if row["object"] is not None:
            lines.append(f"  Object: {names.of(row['object'], row['row'])}")
        lines.append(f"  Source: {source_of(row)}")
        lines.append(f"  Why: {why(reason)}")
        items.append("\\\n".join(lines))
    return "\n\n".join(items) + "\n"
