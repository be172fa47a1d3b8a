#!/usr/bin/env python3
"""Ties every row of the demonstration's transcript to the source that wrote it.

Runs the program under gdb with standard output unbuffered, stops at every
write(2) to it, and reads the call stack there: the statement of main or makeD
that was executing (file, line and text), the chain of operations from it to
the write, and the object they were working on. Row numbers count the
transcript's newlines: the title is row 1, and the closing newlines are
row 21. Needs gdb with Python, on Linux with glibc (x86-64 or AArch64); the
program must be built with -g -O0.

  row_sources.py markdown PROGRAM        prints the README's generated parts
  row_sources.py update README PROGRAM   writes them into the README
  row_sources.py check README PROGRAM    fails unless the README agrees
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
LAST_ROW = 21  # the closing newlines: both belong to the last row


def short_name(function):
    """'demo::D::D(demo::D&&)' -> 'D(D&&)', '...::B::~B()' -> '~B()'."""
    name = function.replace("(anonymous namespace)::", "")
    # libstdc++ spells std::string one way, libc++ another.
    name = re.sub(r"std::(__cxx11::|__1::)?basic_string<char, std::(__1::)?char_traits<char>, "
                  r"std::(__1::)?allocator<char> ?>", "std::string", name)
    name = re.sub(r"\b(demo|utilities)::", "", name)
    name = re.sub(r"([\w:]+) const&", r"const \1&", name)
    return re.sub(r"^(\w+)::(~?\1)\(", r"\2(", name)


# -- inside gdb ---------------------------------------------------------------

def record_in_gdb(output):
    import gdb  # pylint: disable=import-error,import-outside-toplevel

    def run(command):
        return gdb.execute(command, to_string=True)

    run("set pagination off")
    run("set confirm off")
    run("break main")
    run("run > /dev/null")
    # Unbuffered, every write to std::cout reaches the kernel while its
    # writer is still on the stack.
    gdb.parse_and_eval("(int)setvbuf(*(void**)&stdout, 0, 2, 0)")
    run("delete")
    run("catch syscall write")

    def ours(frame):
        sal = frame.find_sal()
        if sal.symtab is None or frame.function() is None:
            return None
        path = pathlib.Path(sal.symtab.fullname())
        # Libraries without their sources name files relative to nowhere.
        if not path.is_absolute() or not path.is_file():
            return None
        path = path.resolve()
        return str(path.relative_to(ROOT)) if ROOT in path.parents else None

    def arguments(frame):
        registers = {"aarch64": ("x0", "x1", "x2")}.get(frame.architecture().name(),
                                                           ("rdi", "rsi", "rdx"))
        return [int(frame.read_register(r)) for r in registers]

    def variable_addresses(frame):
        names = {}
        for frame_name, owner in (("main", "main's"), ("makeD", "makeD's")):
            if short_name(frame.function().name).startswith(frame_name + "("):
                for variable in ("d", "u"):
                    try:
                        names[int(frame.read_var(variable).address)] = f"{owner} `{variable}`"
                    except ValueError:
                        pass
        return names

    rows, newlines, entering = [], 0, True
    while True:
        try:
            run("continue")
        except gdb.error:
            break
        if not gdb.selected_inferior().threads():
            break
        entering = not entering  # each write stops twice: on entry and on return
        if entering:
            continue
        frame = gdb.newest_frame()
        fd, buffer, size = arguments(frame)
        if fd != 1:
            continue
        data = bytes(gdb.selected_inferior().read_memory(buffer, size)).decode("latin-1")
        stack, names = [], {}
        while frame is not None:
            path = ours(frame)
            if path is not None:
                stack.append((frame, path))
                names.update(variable_addresses(frame))
            frame = frame.older()
        # The cause is the innermost statement of main or makeD; after main has
        # returned, the outermost of our frames (a global's destructor).
        drivers = [i for i, (f, _) in enumerate(stack)
                   if short_name(f.function().name).split("(")[0] in ("main", "makeD")]
        cause = drivers[0] if drivers else len(stack) - 1
        frame, path = stack[cause]
        line = frame.find_sal().line
        statement = (ROOT / path).read_text().splitlines()[line - 1].strip()
        chain, target = [], ""
        for inner, _ in reversed(stack[:cause + (0 if drivers else 1)]):
            name = short_name(inner.function().name)
            # The one tracing function and the heading's private helpers are
            # how every line is written, not why.
            if name.startswith("showOperation(") or "(anonymous namespace)" in \
                    inner.function().name and name.startswith("writeBytes("):
                continue
            chain.append(name)
            if not target:
                try:
                    this = int(inner.read_var("this"))
                    target = names.get(this, "`exitSpacer`" if "ExitSpacer" in name else "")
                except ValueError:
                    pass
        for index, byte in enumerate(data):
            if byte != "\n":
                continue
            newlines += 1
            row = min(newlines, LAST_ROW)
            if rows and rows[-1]["row"] == row:
                continue
            rest = data[index + 1:].split("\n")[0]
            rows.append({"row": row, "text": rest, "file": path, "line": line,
                         "statement": statement, "chain": chain, "object": target})
        if rows and data and "\n" not in data:
            rows[-1]["text"] += data  # the rest of a line written in parts
    pathlib.Path(output).write_text(json.dumps(rows, indent=1))


# -- outside gdb --------------------------------------------------------------

def record(program):
    with tempfile.TemporaryDirectory() as work:
        output = pathlib.Path(work) / "rows.json"
        gdb = os.environ.get("GDB", "gdb")
        result = subprocess.run(
            [gdb, "-q", "-batch", "-nx", "-x", __file__, "--args", program],
            env={**os.environ, "ROW_SOURCES_OUTPUT": str(output)},
            capture_output=True, text=True, check=False)
        if not output.exists():
            sys.exit(f"gdb recorded nothing:\n{result.stdout}{result.stderr}")
        return json.loads(output.read_text())


def source_of(row):
    return f"`{row['file']}:{row['line']}` `{row['statement']}`"


def rows_table(rows):
    lines = ["| Row | Line | Object | Source | Operations |", "|---|---|---|---|---|"]
    for row in rows:
        text = f"`{row['text'].strip()}`" if row["text"].strip() else "(empty)"
        chain = " → ".join(f"`{name}`" for name in row["chain"]) or "the statement itself"
        lines.append(f"| {row['row']} | {text} | {row['object'] or '—'} | {source_of(row)} "
                     f"| {chain} |")
    return "\n".join(lines) + "\n"


PARTS = {"C": "C", "B": "B part", "D": "D", "U": "U"}


def lifetimes_chart(rows):
    """A Mermaid gantt chart of every traced object, from the row where its
    constructor traces to the row where its destructor does; exitSpacer from
    row 0 (static initialisation) to row 21."""
    born, died, order = {}, {}, []
    for row in rows:
        if not row["chain"] or not row["object"]:
            continue
        operation = row["chain"][-1]
        match = re.match(r"(~?)(\w+)\(", operation)
        if match is None or match.group(2) not in PARTS and match.group(2) != "ExitSpacer":
            continue
        key = (row["object"], match.group(2))
        if key not in order:
            order.append(key)
        (died if match.group(1) else born)[key] = row["row"]
    lines = ["gantt", "  title Lifetimes, by row of the transcript", "  dateFormat H",
             "  axisFormat %-H", "  tickInterval 2hour", "  todayMarker off"]
    sections = []
    for owner, _ in order:
        if owner not in sections:
            sections.append(owner)
    for owner in sections:
        lines.append(f"  section {owner.replace('`', '')}")
        keys = sorted((k for k in order if k[0] == owner), key=lambda k: born.get(k, 0))
        for key in keys:
            start, end = born.get(key, 0), died[key]
            label = f"{PARTS.get(key[1], key[1])}, rows {start}–{end}"
            lines.append(f"    {label} : {start}, {end}")
    return "```mermaid\n" + "\n".join(lines) + "\n```\n"


def generated(rows):
    return {"rows": rows_table(rows), "lifetimes": lifetimes_chart(rows)}


def section(readme, name):
    match = re.search(rf"<!-- generated: {name} -->\n(.*?)<!-- end: {name} -->", readme, re.S)
    return match.group(1) if match else None


def row_numbers(cell):
    """'4–6' -> [4, 5, 6]; '13' -> [13]."""
    bounds = [int(n) for n in re.split(r"[–-]", cell.strip())]
    return list(range(bounds[0], bounds[-1] + 1))


def check(readme_path, program):
    rows = {row["row"]: row for row in record(program)}
    readme = pathlib.Path(readme_path).read_text()
    failures = []
    for name, text in generated(list(rows.values())).items():
        if section(readme, name) != text:
            failures.append(f"the generated part '{name}' differs; it should read:\n{text}")
    # The hand-written table of causes names rows and their sources.
    table = re.search(r"\| Row \| Lines \| Source \| Why .*?\n\n", readme, re.S)
    if table is None:
        failures.append("no table of causes (| Row | Lines | Source | Why |)")
    else:
        for line in table.group(0).strip().splitlines()[2:]:
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            for number in row_numbers(cells[0]):
                if number not in rows:
                    failures.append(f"row {number} is not in the transcript")
                elif source_of(rows[number]) != cells[2]:
                    failures.append(f"row {number}: the table says {cells[2]}, "
                                    f"but it comes from {source_of(rows[number])}")
            shown = re.findall(r"`([^`]*)`", cells[1])
            if shown and shown != [rows[n]["text"].strip() for n in row_numbers(cells[0])]:
                failures.append(f"rows {cells[0]}: the table shows {shown}")
    # The picture of the run names every row once, in order.
    for block in re.findall(r"```mermaid\n(sequenceDiagram.*?|%%.*?\nsequenceDiagram.*?)```",
                            readme, re.S):
        named = [n for first, last in re.findall(r"\brows? (\d+)(?:–(\d+))?", block)
                 for n in row_numbers(f"{first}–{last or first}")]
        if named != sorted(rows):
            failures.append(f"the sequence diagram names rows {named}, not each row once in order")
    for failure in failures:
        print("FAIL", failure)
    print(f"README rows: {'ok' if not failures else f'{len(failures)} disagreements'}")
    return 1 if failures else 0


def update(readme_path, program):
    readme = pathlib.Path(readme_path).read_text()
    for name, text in generated(record(program)).items():
        if section(readme, name) is None:
            sys.exit(f"{readme_path} has no generated part '{name}'")
        readme = re.sub(rf"(<!-- generated: {name} -->\n).*?(<!-- end: {name} -->)",
                        lambda match, text=text: match.group(1) + text + match.group(2),
                        readme, flags=re.S)
    pathlib.Path(readme_path).write_text(readme)
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "update":
        return update(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "markdown":
        for name, text in generated(record(argv[2])).items():
            print(f"<!-- generated: {name} -->\n{text}<!-- end: {name} -->\n")
        return 0
    if len(argv) == 4 and argv[1] == "check":
        return check(argv[2], argv[3])
    sys.exit(__doc__)


if "ROW_SOURCES_OUTPUT" in os.environ and "gdb" in sys.modules:
    record_in_gdb(os.environ["ROW_SOURCES_OUTPUT"])
elif __name__ == "__main__":
    sys.exit(main(sys.argv))
