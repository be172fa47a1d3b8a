"""The guide's lifetime chart: a Mermaid gantt chart of every object whose
life a record shows, from the row after which it is alive to the row at which
it dies, grouped by the outermost whole."""
import json

from learn.record import format as record_format
from learn.record import naming
from learn.record.shapes import Object, Record

# Laid out at one width and scaled to the column, so that a phone's column
# shrinks it whole instead of pushing labels out of their bars and over the
# section names; its text is large enough to stay over 8 px at a phone's
# 368 px. Dark text on pale bars reads at about 12:1, where Mermaid's default
# white on light blue reads at 2.95:1.
THEME = {"gantt": {"useWidth": 800, "useMaxWidth": True, "barHeight": 34, "barGap": 8,
                   "fontSize": 18, "sectionFontSize": 18, "leftPadding": 120,
                   "rightPadding": 24},
         "themeVariables": {"taskTextColor": "#1f2328", "taskTextOutsideColor": "#1f2328",
                            "taskTextDarkColor": "#1f2328", "taskBkgColor": "#cfe1ff",
                            "taskBorderColor": "#3b6fd1"},
         "themeCSS": ".grid .tick text { font-size: 18px; } .titleText { font-size: 22px; }"}


def plain(text: str) -> str:
    """`text` fit for a gantt line: no backticks, and no colon, which would end
    a task's label (a nested class's `Engine::Part` keeps a look-alike)."""
    return text.replace("`", "").replace(":", "\u2236")


def label(entry: Object) -> str:
    role = entry["role"] or {}
    if "base" in role:
        return f"{entry['type']} part"
    if "member" in role:
        return f"{entry['type']} member {role['member']}"
    return entry["type"]


def lifetimes_chart(record: Record) -> str:
    """The chart as a fenced Mermaid block. Its axis counts rows as seconds
    from 0, which a gantt chart can show at any length; Mermaid reads a bar's
    start and end in milliseconds (dateFormat x) but not in seconds."""
    record_format.validate(record)
    last = record["rows"][-1]["row"] if record["rows"] else 0
    lines = [f"%%{{init: {json.dumps(THEME)}}}%%", "gantt",
             "  title Lifetimes, by row of the transcript", "  dateFormat x",
             "  axisFormat %s", "  tickInterval 2second", "  todayMarker off"]
    # Each object that lived, with the row after which it is alive.
    alive = [(entry, entry["born"]) for entry in record["objects"] if entry["born"] is not None]
    roots: list[Object] = []
    for entry, _ in alive:
        root = record_format.root_of(record, entry)
        if root["id"] not in [seen["id"] for seen in roots]:
            roots.append(root)
    for root in roots:
        unfinished = root["construction"] and not root["construction"]["completed"]
        lines.append(f"  section {plain(naming.name_of(record, root['id'], root['born'] or 0))}"
                     + (", never finished" if unfinished else ""))
        members = [(entry, born) for entry, born in alive
                   if record_format.root_of(record, entry)["id"] == root["id"]]
        for entry, born in sorted(members, key=lambda member: member[1]):
            end = entry["died"] if entry["died"] is not None else last
            lines.append(f"    {plain(label(entry))}, rows {born}–{end} : "
                         f"{born * 1000}, {end * 1000}")
    return "```mermaid\n" + "\n".join(lines) + "\n```\n"
