#!/usr/bin/env python3
"""The record of a run: every row of a program's transcript tied to the
statement that caused it and to the objects it concerns.

Runs the program under gdb with standard output unbuffered, stops at every
write(2) to it and reads the call stack there: the innermost statement of the
driver's own code, the chain of operations from it to the write, and the object
each operation works on, with an identity (address and name) that holds for
the whole run. learn/RECORD.md describes the record. Needs gdb with Python;
the program must be built with -g -O0.

  record.py record PROGRAM --output FILE.json [--name NAME] [--source-root DIR]
  record.py markdown (--program PROGRAM | --record FILE.json)
  record.py update DOCUMENT... (--program PROGRAM | --record FILE.json)
  record.py check DOCUMENT... (--program PROGRAM | --record FILE.json)

update and check find each generated part (the row table and the lifetime
chart) in whichever of the documents marks its place, and check also holds
every sequence diagram of the documents against the run.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))
from refresh import COMMAND as REFRESH  # noqa: E402  pylint: disable=wrong-import-position


def short_name(function):
    """'demo::D::D(demo::D&&)' -> 'D(D&&)', '...::B::~B()' -> '~B()'."""
    name = function.replace("(anonymous namespace)::", "")
    # libstdc++ spells std::string one way, libc++ another.
    name = re.sub(r"std::(__cxx11::|__1::)?basic_string<char, std::(__1::)?char_traits<char>, "
                  r"std::(__1::)?allocator<char> ?>", "std::string", name)
    # Namespaces (lower case, as every one here is) go; classes stay.
    shorter = None
    while shorter != name:
        shorter, name = name, re.sub(r"(?<![\w:])(?!std::)[a-z_]\w*::", "", name)
    name = re.sub(r"([\w:]+) const&", r"const \1&", name)
    return re.sub(r"^(\w+)::(~?\1)\(", r"\2(", name)


def type_name(name):
    """'demo::D' -> 'D', '(anonymous namespace)::ExitSpacer' -> 'ExitSpacer'."""
    return re.sub(r"^.*::", "", name.split("<")[0]) + ("<" + name.split("<", 1)[1]
                                                       if "<" in name else "")


# -- inside gdb ---------------------------------------------------------------
# Only facts are gathered here; what they mean is worked out outside, where it
# can be tested without gdb.

def record_in_gdb(settings):
    import gdb  # pylint: disable=import-error,import-outside-toplevel

    roots = [pathlib.Path(root).resolve() for root in settings["roots"]]
    lines = settings["lines"]

    def place(symtab, line):
        """Where a line is in the sources as built, so that lines of an
        experiment's original and of its .edit file compare."""
        if symtab is None:
            return None, line
        found = lines.get(f"{pathlib.Path(symtab.fullname()).resolve()}:{line}")
        return tuple(found) if found else (symtab.fullname(), line)

    def run(command):
        return gdb.execute(command, to_string=True)

    run("set pagination off")
    run("set confirm off")
    run(f"starti > '{settings['stdout']}' 2> '{settings['stderr']}'")
    # Unbuffered from the program's first instruction, before its static
    # initialisation, every write to std::cout reaches the kernel while its
    # writer is still on the stack.
    entry = re.search(r"Entry point: (0x[0-9a-f]+)", run("info files")).group(1)
    run(f"tbreak *{entry}")
    run("continue")
    gdb.parse_and_eval("(int)setvbuf(*(void**)&stdout, 0, 2, 0)")
    run("catch syscall write")

    main = gdb.lookup_global_symbol("main")
    program = pathlib.Path(gdb.current_progspace().filename).resolve()
    maps = []

    def region(address):
        for line in maps:
            fields = line.split()
            low, high = (int(bound, 16) for bound in fields[0].split("-"))
            if low <= address < high:
                if fields[-1] == "[stack]":
                    return "stack"
                if fields[-1] == str(program):
                    return "static"
        return "heap"

    def ours(frame):
        sal = frame.find_sal()
        if sal.symtab is None or frame.function() is None:
            return None
        path = pathlib.Path(sal.symtab.fullname())
        # Libraries without their sources name files relative to nowhere.
        if not path.is_absolute() or not path.is_file():
            return None
        path = path.resolve()
        return str(path) if any(root in path.parents for root in roots) else None

    def plain(value_type):
        return value_type.strip_typedefs().unqualified()

    def key(address, value_type):
        return f"{address:#x}:{plain(value_type)}"

    def this_of(frame):
        try:
            this = frame.read_var("this")
        except ValueError:
            return None
        return int(this), plain(this.type.target())

    def subobjects(whole_type, offset, part_type, address):
        """The path of (address, type, role) from a whole to the part at
        `offset`, outermost first, or None."""
        for field in whole_type.fields():
            if field.artificial or not hasattr(field, "bitpos") or field.bitpos is None:
                continue
            field_type = plain(field.type)
            start = field.bitpos // 8
            if not start <= offset < start + max(field_type.sizeof, 1):
                continue
            role = "base" if field.is_base_class else f"member `{field.name}`"
            if field_type.code == gdb.TYPE_CODE_ARRAY:
                element = plain(field_type.target())
                index = (offset - start) // element.sizeof
                start += index * element.sizeof
                role, field_type = f"member `{field.name}[{index}]`", element
            step = (address - offset + start, field_type, role)
            if start == offset and str(field_type) == str(part_type):
                return [step]
            if field_type.code == gdb.TYPE_CODE_STRUCT:
                rest = subobjects(field_type, offset - start, part_type, address)
                if rest is not None:
                    return [step] + rest
        return None

    def variables(frame, function):
        """Names of the objects a frame's locals and arguments hold or refer to."""
        sal = frame.find_sal()
        names, block, here = [], frame.block(), place(sal.symtab, sal.line)
        while block is not None:
            for symbol in block:
                if not (symbol.is_variable or symbol.is_argument) or symbol.name == "this":
                    continue
                try:
                    value = symbol.value(frame)
                    storage = {"kind": "static"} if symbol.addr_class == gdb.SYMBOL_LOC_STATIC \
                        else {"kind": "frame", "function": function}
                    if value.type.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
                        # A reference parameter is only a name for the length of
                        # a call; a local one is bound once its declaration has run.
                        declared = place(symbol.symtab, symbol.line)
                        if symbol.is_argument or declared[0] != here[0] or \
                                declared[1] >= here[1]:
                            continue
                        target = value.referenced_value()
                        names.append({"key": key(int(target.address), target.type),
                                      "name": f"{function}'s `{symbol.name}`", "reference": True})
                    elif value.address is not None:
                        names.append({"key": key(int(value.address), value.type),
                                      "name": f"{function}'s `{symbol.name}`",
                                      "storage": storage})
                except (gdb.error, gdb.MemoryError, RuntimeError):
                    continue
            if block.function is not None:
                break
            block = block.superblock
        return names

    def globals_of(frame):
        names = []
        for block in (frame.block().static_block, frame.block().global_block):
            for symbol in block:
                if not symbol.is_variable or symbol.type is None:
                    continue
                try:
                    value = symbol.value()
                    if value.address is not None:
                        names.append({"key": key(int(value.address), value.type),
                                      "name": f"`{symbol.name.split('::')[-1]}`",
                                      "storage": {"kind": "static"}})
                except (gdb.error, gdb.MemoryError, RuntimeError, TypeError):
                    continue
        return names

    def moved_from(frame, this_type):
        """The object a move constructor is moving from, when gdb can name its
        parameter."""
        block = frame.block()
        while block is not None and block.function is None:
            block = block.superblock
        for symbol in block or []:
            if symbol.is_argument and symbol.name != "this" and \
                    symbol.type.code == gdb.TYPE_CODE_RVALUE_REF and \
                    str(plain(symbol.type.target())) == str(this_type):
                target = symbol.value(frame).referenced_value()
                return int(target.address), plain(target.type)
        return None

    stops = []
    gdb.events.stop.connect(stops.append)
    writes, entering = [], True
    while True:
        try:
            run("continue")
        except gdb.error:
            break
        if not gdb.selected_inferior().threads():
            break
        if isinstance(stops[-1], gdb.SignalEvent):
            continue  # an abort, say: the program goes on to end by it
        stop = gdb.newest_frame()
        entering = not entering  # each write stops twice: on entry and on return
        if not entering:
            continue
        registers = {"aarch64": ("x0", "x1", "x2")}.get(stop.architecture().name(),
                                                         ("rdi", "rsi", "rdx"))
        fd, buffer, size = (int(stop.read_register(r)) for r in registers)
        if fd != 1:
            continue
        data = bytes(gdb.selected_inferior().read_memory(buffer, size)).decode("latin-1")
        # Read at every write: the stack's mapping grows as the stack does.
        maps[:] = pathlib.Path(f"/proc/{gdb.selected_inferior().pid}/maps").read_text() \
            .splitlines()
        frames, objects, names = [], {}, []
        frame, operations = stop, []
        while frame is not None:
            path = ours(frame)
            if path is not None:
                function = short_name(frame.function().name)
                entry = {"function": frame.function().name, "file": path,
                         "line": frame.find_sal().line}
                this = this_of(frame)
                if this is not None:
                    address, this_type = this
                    entry["this"] = key(address, this_type)
                    objects.setdefault(entry["this"], {
                        "type": type_name(str(this_type)), "region": region(address)})
                    operations.append((address, this_type, entry["this"]))
                    source = moved_from(frame, this_type)
                    if source is not None:
                        entry["from"] = key(*source)
                        objects.setdefault(entry["from"], {
                            "type": type_name(str(source[1])), "region": region(source[0])})
                names += variables(frame, function.split("(")[0])
                names += globals_of(frame)
                frames.append(entry)
            frame = frame.older()
        # A part is named by its place in the nearest whole on the stack that
        # holds it: a base at its offset, a member by its field.
        for index, (address, this_type, inner) in enumerate(operations):
            for outer_address, outer_type, outer in operations[index + 1:]:
                offset = address - outer_address
                if outer == inner or not 0 <= offset < outer_type.sizeof:
                    continue
                path = subobjects(outer_type, offset, this_type, address)
                if path is None:
                    continue
                whole = outer
                for part_address, part_type, role in path:
                    part = key(part_address, part_type)
                    objects.setdefault(part, {"type": type_name(str(part_type)),
                                              "region": region(part_address)})
                    objects[part].update(whole=whole, role=role)
                    whole = part
                break
        writes.append({"data": data, "frames": frames, "objects": objects, "names": names})

    exit_code = gdb.convenience_variable("_exitcode")
    exit_signal = gdb.convenience_variable("_exitsignal")
    main_sal = main.symtab.fullname() if main is not None else None
    pathlib.Path(settings["output"]).write_text(json.dumps({
        "writes": writes,
        "main": {"file": main_sal, "line": main.line if main is not None else None},
        "exit": {"status": int(exit_code) if exit_code is not None else None,
                 "signal": int(exit_signal) if exit_signal is not None else None}}))


# -- outside gdb: from the facts to the record --------------------------------

def split_rows(writes):
    """[(row, text, index of the write that opened it)]: each newline opens a
    row, except the last byte of the output when it is a newline, which closes
    the last row. Text before the first newline is row 0, listed only if some
    write put text there."""
    output = "".join(write["data"] for write in writes)
    rows, row, position = [], 0, 0
    for index, write in enumerate(writes):
        for byte in write["data"]:
            position += 1
            if byte == "\n":
                if position == len(output):
                    break
                row += 1
                rows.append([row, "", index])
            elif rows and rows[-1][0] == row:
                rows[-1][1] += byte
            else:
                rows.append([row, byte, index])
    return [tuple(entry) for entry in rows]


class Sources:
    """The files a record points at, relative to its source root. An
    experiment's copy carries a manifest that maps each line gdb reports (in
    the original or in the .edit file, by #line) back to the copy's own."""

    def __init__(self, source_root):
        self.root = pathlib.Path(source_root).resolve()
        manifest = self.root / "experiment.json"
        self.files, self.origins = {}, {}
        if manifest.is_file():
            for path, entry in json.loads(manifest.read_text())["files"].items():
                self.files[path] = entry["text"]
                for line, (origin, origin_line) in enumerate(entry["origins"], 1):
                    self.origins[(str(pathlib.Path(origin).resolve()), origin_line)] = (path, line)

    def place(self, file, line):
        """(path relative to the source root, line) of a line gdb reports."""
        if (file, line) in self.origins:
            return self.origins[(file, line)]
        path = pathlib.Path(file)
        try:
            relative = str(path.relative_to(self.root))
        except ValueError:
            relative = os.path.relpath(path, ROOT)
        if relative not in self.files and path.is_file():
            self.files[relative] = path.read_text()
        return relative, line

    def statement(self, path, line):
        lines = self.files.get(path, "").splitlines()
        return lines[line - 1].strip() if 0 < line <= len(lines) else ""


def operation_kind(frame):
    """'constructor', 'destructor' or 'member' for a frame with `this`."""
    name = short_name(frame["function"]).split("(")[0]
    cls = frame["this"].split(":", 1)[1].split("::")[-1].split("<")[0]
    if name == f"~{cls}":
        return "destructor"
    return "constructor" if name == cls else "member"


def qualified(frame):
    name = short_name(frame["function"])
    if "this" not in frame:
        return name
    cls = type_name(frame["this"].split(":", 1)[1])
    return f"{cls}::{name}" if not name.startswith(f"{cls}::") else name


def cause_of(frames, main_file):
    """(index of the cause frame, the chain's frames outermost first): the
    cause is the innermost frame of a free function in main's file; when
    there is none (before or after main) the outermost frame of ours, which
    then also belongs to the chain."""
    drivers = [i for i, frame in enumerate(frames)
               if "this" not in frame and frame["place"][0] == main_file]
    if drivers:
        cause, inner = drivers[0], frames[:drivers[0]]
    else:
        cause, inner = len(frames) - 1, frames
    # Operations of objects, and the function the statement itself calls; the
    # helpers that they call to write are how a line is written, not why.
    chain = [frame for i, frame in enumerate(inner)
             if "this" in frame or i == len(inner) - 1 and i != cause]
    return cause, list(reversed(chain))


def source_of(frame, chain, seen, objects):
    """The object a move or copy constructor's frame builds from: its
    parameter where gdb can read it; else, for a part built by its whole's
    constructor, the same part of the whole's source."""
    if "from" in frame:
        return seen[frame["from"]]
    if operation_kind(frame) != "constructor" or "(" not in frame["function"] or \
            frame["function"].endswith("()"):
        return None
    part = seen[frame["this"]]
    outer = [f for f in chain if "this" in f and part["whole"] is not None and
             seen[f["this"]]["id"] == part["whole"]]
    whole_source = source_of(outer[0], chain, seen, objects) if outer else None
    if whole_source is None:
        return None
    return next((entry for entry in objects if entry["whole"] == whole_source["id"] and
                 entry["role"] == part["role"]), None)


def build_record(raw, name, sources):
    writes = raw["writes"]
    main_file = sources.place(raw["main"]["file"], raw["main"]["line"])[0] \
        if raw["main"]["file"] else None
    for write in writes:
        for frame in write["frames"]:
            frame["place"] = sources.place(frame["file"], frame["line"])

    # Identities: an object is its (address, type) from the first operation
    # that sees it until its destructor has run; after that, the same place
    # seen by a constructor is a new object.
    objects, current = [], {}

    def identify(write, object_key, row, creating):
        entry = current.get(object_key)
        if entry is None or entry["died"] is not None and creating:
            facts = write["objects"][object_key]
            entry = {"id": len(objects) + 1, "type": facts["type"], "name": None,
                     "address": object_key.split(":")[0], "storage": None, "whole": None,
                     "role": None, "born": None, "died": None, "moved_from_at": None,
                     "first_seen": row, "_key": object_key, "_region": facts["region"],
                     "_names": [], "_references": [], "_cause": None}
            objects.append(entry)
            current[object_key] = entry
        return entry

    split = split_rows(writes)
    first_row_of_write = {}
    for row, _, index in split:
        first_row_of_write.setdefault(index, row)
    rows = []
    for index, write in enumerate(writes):
        row_here = first_row_of_write.get(index)
        if row_here is None:  # a write within a row: its bytes belong to an earlier row
            row_here = max([r for r, _, i in split if i < index] or [0])
        frames = write["frames"]
        if not frames:  # written by code none of whose sources are at hand
            rows += [{"row": row, "text": text, "file": None, "line": None, "statement": "",
                      "function": None, "chain": [], "running": None, "object": None,
                      "moved_from": None} for row, text, opened_by in split if opened_by == index]
            continue
        cause, chain = cause_of(frames, main_file)
        # Outermost first, so that a whole is listed before its parts.
        seen = {}
        for frame in reversed(frames):
            for field in ("this", "from"):
                if field in frame:
                    creating = field == "this" and operation_kind(frame) == "constructor"
                    seen[frame[field]] = identify(write, frame[field], row_here, creating)
        for object_key, facts in write["objects"].items():
            if object_key not in seen and "whole" in facts:
                seen[object_key] = identify(write, object_key, row_here, True)
        for object_key, facts in write["objects"].items():
            entry = seen[object_key]
            if "whole" in facts and facts["whole"] in seen and entry["whole"] is None:
                entry["whole"], entry["role"] = seen[facts["whole"]]["id"], facts["role"]
            if entry["_cause"] is None:
                entry["_cause"] = short_name(frames[cause]["function"]).split("(")[0]
        for named in write["names"]:
            entry = current.get(named["key"])
            if entry is None or entry["died"] is not None:
                continue
            bucket = entry["_references"] if named.get("reference") else entry["_names"]
            if all(known["name"] != named["name"] for known in bucket):
                bucket.append(named)
        innermost = next((frame for frame in reversed(chain) if "this" in frame), None)
        target = seen[innermost["this"]] if innermost else None
        moved = source_of(innermost, chain, seen, objects) if innermost else None
        for frame in chain:
            source = source_of(frame, chain, seen, objects) if "this" in frame else None
            if source is not None and source["moved_from_at"] is None:
                source["moved_from_at"] = row_here
        for row, text, opened_by in split:
            if opened_by != index:
                continue
            place = frames[cause]["place"]
            rows.append({"row": row, "text": text, "file": place[0], "line": place[1],
                         "statement": sources.statement(*place),
                         "function": short_name(frames[cause]["function"]).split("(")[0],
                         "chain": [short_name(frame["function"]) for frame in chain],
                         "running": qualified(chain[-1]) if chain else None,
                         "object": target["id"] if target else None,
                         "moved_from": moved["id"] if moved else None})
        # The innermost operation itself writing: its object is born or dies here.
        if target is not None and innermost is chain[-1]:
            kind = operation_kind(innermost)
            if kind == "constructor" and target["born"] is None:
                target["born"] = row_here
            elif kind == "destructor" and target["died"] is None:
                target["died"] = row_here

    name_objects(objects)
    for entry in objects:
        if entry["born"] is None and entry["storage"]["kind"] == "static":
            entry["born"] = 0  # built before main, by a constructor that does not trace
    for entry in rows:
        entry["alive"] = [o["id"] for o in objects if o["born"] is not None and
                          o["born"] <= entry["row"] and (o["died"] is None or
                                                         o["died"] > entry["row"])]
    for entry in objects:
        for private in [field for field in entry if field.startswith("_")]:
            del entry[private]
    record = {"format": 1, "program": name,
              "transcript": "".join(write["data"] for write in writes),
              "exit": raw["exit"], "sources": {}, "objects": objects, "rows": rows}
    for entry in rows:
        if entry["file"] in sources.files:
            record["sources"][entry["file"]] = sources.files[entry["file"]]
    import reasons  # pylint: disable=import-outside-toplevel
    for entry in rows:
        entry["why"] = reasons.why(entry, record)
    return record


def name_objects(objects):
    """Gives every object its name and storage: a variable's where one holds
    it, a part's by its whole, the one a reference is bound to, and else a
    temporary's, numbered by type in order of appearance."""
    by_id = {entry["id"]: entry for entry in objects}
    counts = {}

    def resolve(entry):
        if entry["name"] is not None:
            return
        if entry["_names"]:
            entry["name"] = " = ".join(named["name"] for named in entry["_names"])
            entry["storage"] = entry["_names"][0]["storage"]
        elif entry["whole"] is not None:
            whole = by_id[entry["whole"]]
            resolve(whole)
            role = entry["role"]
            entry["name"] = f"{entry['type']} part of {whole['name']}" if role == "base" else \
                f"{role.split(' ', 1)[1]} of {whole['name']}"
            entry["storage"] = whole["storage"]
        else:
            kind = {"stack": "temporary", "static": "static", "heap": "heap"}[entry["_region"]]
            counts[(kind, entry["type"])] = counts.get((kind, entry["type"]), 0) + 1
            number = counts[(kind, entry["type"])]
            if entry["_references"]:
                entry["name"] = f"the `{entry['type']}` bound to " + \
                    " = ".join(named["name"] for named in entry["_references"])
            else:
                label = {"temporary": "temporary", "static": "static", "heap": "heap"}[kind]
                entry["name"] = f"{label} `{entry['type']}` #{number}"
            entry["storage"] = {"kind": kind} if kind != "temporary" else \
                {"kind": kind, "function": entry["_cause"]}

    for entry in objects:
        resolve(entry)


# -- running gdb --------------------------------------------------------------

def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def record(program, name=None, source_root=None):
    gdb = os.environ.get("GDB") or shutil.which("gdb")
    if not gdb or not pathlib.Path(gdb).is_file():
        fail("record.py: gdb is not installed; the record needs gdb with Python "
             "(Debian: apt-get install gdb)")
    program = pathlib.Path(program)
    if not program.is_file():
        fail(f"record.py: {program} does not exist; build it first "
             "(cmake --build build --target record)")
    source_root = pathlib.Path(source_root or ROOT).resolve()
    sources = Sources(source_root)
    # An experiment's lines are named (by #line) in its originals and its .edit
    # file, and the library it links is built from the project's own sources.
    roots = sorted({str(source_root), str(ROOT)} | {str(pathlib.Path(origin).parent)
                                                    for origin, _ in sources.origins})
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        settings = {"output": str(work / "raw.json"), "stdout": str(work / "stdout"),
                    "stderr": str(work / "stderr"), "roots": roots,
                    "lines": {f"{origin}:{line}": place
                              for (origin, line), place in sources.origins.items()}}
        (work / "settings.json").write_text(json.dumps(settings))
        # In a build under AddressSanitizer, the run is recorded as the
        # program's own: without LeakSanitizer, which cannot work under a
        # debugger and would end the run with status 1 and a message of its
        # own, and with each frame on the stack, where a check of returns
        # after use would move it to the heap. The last setting of an option
        # wins.
        sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0",
                                           "detect_stack_use_after_return=0"]))
        result = subprocess.run(
            [gdb, "-q", "-batch", "-nx", "-x", __file__, "--args", str(program.resolve())],
            env={**os.environ, "RECORD_SETTINGS": str(work / "settings.json"),
                 "ASAN_OPTIONS": sanitizer},
            capture_output=True, text=True, check=False)
        if not (work / "raw.json").exists():
            last = (result.stderr.strip() or result.stdout.strip()).splitlines()[-1:] or ["?"]
            fail(f"record.py: gdb recorded nothing from {program}: {last[0]}")
        raw = json.loads((work / "raw.json").read_text())
        stdout = (work / "stdout").read_bytes().decode("latin-1")
        raw["stderr"] = (work / "stderr").read_bytes().decode("latin-1")
    record_ = build_record(raw, name or program.name, sources)
    record_["stderr"] = raw["stderr"]
    if stdout != record_["transcript"]:
        fail(f"record.py: the writes gdb saw are not {program}'s output")
    return record_


# -- the documents' generated parts -------------------------------------------

def load(arguments):
    if arguments.record:
        path = pathlib.Path(arguments.record)
        if not path.is_file():
            fail(f"record.py: no record {path}; make it with cmake --build build --target record")
        return json.loads(path.read_text())
    if not arguments.program:
        fail("record.py: give a --program PROGRAM or a --record FILE.json")
    return record(arguments.program)


def code(text):
    return f"`{text}`" if "`" not in text else f"`` {text} ``"


def shown_line(text):
    """A row's text as the table shows it: a run of one character, such as the
    title's underline, as that character and its count, so that it cannot
    widen the table beyond a column."""
    text = text.strip()
    if not text:
        return "(empty)"
    if len(text) > 8 and len(set(text)) == 1:
        return f"{code(text[0])} × {len(text)}"
    return code(text)


def rows_table(record_):
    by_id = {entry["id"]: entry for entry in record_["objects"]}
    lines = ["| Row | Line | Object | Source | Why it comes here |", "|---|---|---|---|---|"]
    for row in record_["rows"]:
        chain = " → ".join(code(name) for name in row["chain"])
        source = f"{code(row['file'] + ':' + str(row['line']))} {code(row['statement'])}" + \
            (f", via {chain}" if chain else "")
        target = by_id[row["object"]]["name"] if row["object"] else "—"
        lines.append(f"| {row['row']} | {shown_line(row['text'])} | {target} | {source} "
                     f"| {row['why']} |")
    return "\n".join(lines) + "\n"


def roots_of(record_):
    by_id = {entry["id"]: entry for entry in record_["objects"]}

    def root(entry):
        return root(by_id[entry["whole"]]) if entry["whole"] else entry

    return by_id, root


def lifetimes_chart(record_):
    """A Mermaid gantt chart of every object whose life the transcript shows,
    from the row where its constructor traces to the row where its destructor
    does. Its axis counts rows as seconds from 0, which a gantt chart can
    show at any length; Mermaid reads a bar's start and end in milliseconds
    (dateFormat x) but not in seconds."""
    by_id, root = roots_of(record_)
    last = record_["rows"][-1]["row"] if record_["rows"] else 0
    # Laid out at one width and scaled to the column, so that a phone's
    # column shrinks it whole instead of pushing labels out of their bars and
    # over the section names; its text is large enough to stay over 8 px at
    # a phone's 368 px. Dark text on pale bars reads at about 12:1, where
    # Mermaid's default white on light blue reads at 2.95:1.
    theme = {"gantt": {"useWidth": 800, "useMaxWidth": True, "barHeight": 34, "barGap": 8,
                       "fontSize": 18, "sectionFontSize": 18, "leftPadding": 120,
                       "rightPadding": 24},
             "themeVariables": {"taskTextColor": "#1f2328", "taskTextOutsideColor": "#1f2328",
                                "taskTextDarkColor": "#1f2328", "taskBkgColor": "#cfe1ff",
                                "taskBorderColor": "#3b6fd1"},
             "themeCSS": ".grid .tick text { font-size: 18px; } .titleText { font-size: 22px; }"}
    lines = [f"%%{{init: {json.dumps(theme)}}}%%",
             "gantt", "  title Lifetimes, by row of the transcript", "  dateFormat x",
             "  axisFormat %s", "  tickInterval 2second", "  todayMarker off"]
    sections = []
    for entry in record_["objects"]:
        if entry["born"] is not None and root(entry)["id"] not in sections:
            sections.append(root(entry)["id"])
    for section_id in sections:
        lines.append(f"  section {by_id[section_id]['name'].replace('`', '')}")
        members = [entry for entry in record_["objects"]
                   if entry["born"] is not None and root(entry)["id"] == section_id]
        for entry in sorted(members, key=lambda entry: entry["born"]):
            end = entry["died"] if entry["died"] is not None else last
            role = entry["role"] or ""
            label = entry["type"] if not role else \
                f"{entry['type']} part" if role == "base" else \
                f"{entry['type']} member {role.split(' ', 1)[1].replace('`', '')}"
            lines.append(f"    {label}, rows {entry['born']}–{end} : "
                         f"{entry['born'] * 1000}, {end * 1000}")
    return "```mermaid\n" + "\n".join(lines) + "\n```\n"


def generated(record_):
    return {"rows": rows_table(record_), "lifetimes": lifetimes_chart(record_)}


def section(readme, name):
    match = re.search(rf"<!-- generated: {name} -->\n(.*?)<!-- end: {name} -->", readme, re.S)
    return match.group(1) if match else None


def row_numbers(first, last):
    return list(range(int(first), int(last or first) + 1))


def sequence_failures(block, record_):
    """What a sequence diagram claims against the run: each row named once
    and in order, and each participant created and destroyed at rows where
    one and the same object of the record is built and dies."""
    failures = []
    rows = {row["row"]: row for row in record_["rows"]}
    by_id, root = roots_of(record_)

    def numbers(text):
        return [n for first, last in re.findall(r"\brows? (\d+)(?:–(\d+))?", text)
                for n in row_numbers(first, last)]

    named = numbers(block)
    if named != sorted(rows):
        missing = sorted(set(rows) - set(named))
        extra = sorted(set(named) - set(rows))
        twice = sorted({n for n in named if named.count(n) > 1})
        faults = [f"{label} {found}" for label, found in
                  (("leaves out", missing), ("names rows the run has not:", extra),
                   ("names more than once", twice)) if found]
        failures.append(f"the sequence diagram names rows {named}, not each row of the run "
                        f"({min(rows, default=0)}–{max(rows, default=0)}) once in order: "
                        f"it {'; it '.join(faults) if faults else 'names them out of order'}")
    lines = block.splitlines() + [""]
    participants = {}
    for index, line in enumerate(lines[:-1]):
        match = re.match(r"\s*(create participant|destroy) (\w+)", line)
        if match is None:
            continue
        participant, dies = match.group(2), match.group(1) == "destroy"
        event, operation = ("dies", "~") if dies else ("is built", "")
        claimed = numbers(lines[index + 1])
        if not claimed:
            continue  # a function's lifeline, not an object's
        objects = {root(by_id[rows[n]["object"]])["id"] for n in claimed
                   if n in rows and rows[n]["object"]}
        # Each of its rows is an operation of that object or of its parts, of the kind claimed.
        wrong = [n for n in claimed if n not in rows or not rows[n]["object"] or not re.match(
            rf"(\w+)::{operation}\1\(", rows[n]["running"] or "")]
        if len(objects) != 1 or wrong:
            failures.append(f"the sequence diagram's `{participant}` {event} at rows {claimed}, "
                            "which are not where one object of the run " +
                            ("dies" if dies else "is built"))
            continue
        (whole,) = objects
        if participants.setdefault(participant, whole) != whole:
            failures.append(f"the sequence diagram's `{participant}` is built as "
                            f"{by_id[participants[participant]]['name']} but dies as "
                            f"{by_id[whole]['name']}")
    return failures


def read_documents(paths):
    return {path: pathlib.Path(path).read_text() for path in paths}


def homes(documents, name):
    """The documents that mark the place of the generated part NAME."""
    return [path for path, text in documents.items() if section(text, name) is not None]


def check(paths, record_):
    documents = read_documents(paths)
    failures = 0
    for name, made in generated(record_).items():
        places = homes(documents, name)
        if len(places) != 1:
            failures += 1
            print(f"FAIL the generated part '{name}' is marked in {len(places)} of "
                  f"{', '.join(paths)}, not in one")
            continue
        (path,) = places
        shown = section(documents[path], name)
        if shown == made:
            continue
        failures += 1
        shown, made = shown.splitlines(), made.splitlines()
        first = next((i for i, pair in enumerate(zip(shown + [""] * len(made),
                                                     made + [""] * len(shown)))
                      if pair[0] != pair[1]), 0)
        print(f"FAIL {path}: the generated part '{name}' is not what the program's record makes; "
              f"refresh every generated part with: {REFRESH}\n"
              f"  the document has: {shown[first:first + 1]}\n"
              f"  the record makes: {made[first:first + 1]}")
    import reasons  # pylint: disable=import-outside-toplevel
    for statement, key in reasons.unused(record_):
        failures += 1
        print(f"FAIL learn/reasons.json gives {key!r} of {statement!r} a reason, but no row of the "
              "program's run has them: key the reason by the statement and operation it is for now")
    for path, text in documents.items():
        for block in re.findall(r"```mermaid\n(sequenceDiagram.*?|%%.*?\nsequenceDiagram.*?)```",
                                text, re.S):
            for failure in sequence_failures(block, record_):
                failures += 1
                print(f"FAIL {failure}; the diagram is drawn by hand: correct it in {path}")
    print(f"generated parts and diagrams: {'ok' if not failures else f'{failures} disagreements'}")
    return 1 if failures else 0


def update(paths, record_):
    documents = read_documents(paths)
    for name, text in generated(record_).items():
        places = homes(documents, name)
        if len(places) != 1:
            fail(f"record.py: the generated part '{name}' is marked in {len(places)} of "
                 f"{', '.join(paths)}, not in one")
        documents[places[0]] = re.sub(
            rf"(<!-- generated: {name} -->\n).*?(<!-- end: {name} -->)",
            lambda match, text=text: match.group(1) + text + match.group(2),
            documents[places[0]], flags=re.S)
    for path, text in documents.items():
        if text != pathlib.Path(path).read_text():
            pathlib.Path(path).write_text(text)
    return 0


def main(argv):
    import argparse  # pylint: disable=import-outside-toplevel
    parser = argparse.ArgumentParser(prog="record.py", description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    make = commands.add_parser("record", help="record a run as JSON")
    make.add_argument("program")
    make.add_argument("--output", required=True)
    make.add_argument("--name", help="the program's name in the record")
    make.add_argument("--source-root", help="where the program's sources are")
    for command, wants_documents in (("markdown", False), ("update", True), ("check", True)):
        sub = commands.add_parser(command, help=f"{command} the documents' generated parts")
        if wants_documents:
            sub.add_argument("documents", nargs="+", metavar="DOCUMENT.md")
        sub.add_argument("--program", help="the program to record, in place of a --record")
        sub.add_argument("--record", help="a record made before, in place of a PROGRAM")
    arguments = parser.parse_args(argv[1:])
    if arguments.command == "record":
        record_ = record(arguments.program, arguments.name, arguments.source_root)
        output = pathlib.Path(arguments.output)
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(json.dumps(record_, indent=1) + "\n")
        return 0
    record_ = load(arguments)
    if arguments.command == "markdown":
        for name, text in generated(record_).items():
            print(f"<!-- generated: {name} -->\n{text}<!-- end: {name} -->\n")
        return 0
    if arguments.command == "update":
        return update(arguments.documents, record_)
    return check(arguments.documents, record_)


if "RECORD_SETTINGS" in os.environ and "gdb" in sys.modules:
    record_in_gdb(json.loads(pathlib.Path(os.environ["RECORD_SETTINGS"]).read_text()))
elif __name__ == "__main__":
    sys.exit(main(sys.argv))
