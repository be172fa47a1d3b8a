"""The probe: runs inside gdb, and only there, and gathers facts.

gdb starts the program with standard output unbuffered from its first
instruction (before static initialisation), so that every write(2) to it
leaves while its writer is still on the stack, and stops at each one, at each
throw and at each catch. At each stop the probe reads the frames of the
program's own sources and writes one event, a line of JSON, to the facts
file: what was written, the frames (function, its class and kind from gdb's
types, file and line, `this`, a move's source) and, for every object seen,
where it is: inside which object of an outer frame, which variable, or what
points at it. What these facts mean is worked out outside gdb
(learn/record/build.py), where it is tested without gdb.

The settings come as JSON in the file named by LEARN_PROBE_SETTINGS:
  facts        the file to write the events to, or the descriptor of a pipe
  stdout, stderr  where the program's output goes
  roots        the folders whose sources are the program's own
  lines        {"FILE:LINE": [FILE, LINE]}: lines that #line directives name,
               mapped to the lines of the sources as built
  time_limit   seconds before the run is stopped
  max_bytes, max_rows  how much output before the run is stopped
  limits       {"cpu": seconds, "memory": bytes of address space (null for
               a sanitizer's program, whose shadow takes terabytes), "file_size":
               bytes, "processes": how many the program may have at once, or
               null where /proc shows more than the run's own}

Every limit is enforced from outside the program, so that no signal mask or
handler of its own can defeat or notice it: its rlimits are set from gdb once
it is started, gdb stops it at the signals they raise before the program
sees them, and a watchdog kills it with SIGKILL at its time or its count of
processes.
"""
import ctypes
import json
import math
import os
import pathlib
import re
import resource
import shlex
import signal
import threading
import time

import gdb  # pylint: disable=import-error

# The first three integer arguments of a call, a function's or a system
# call's alike, at its first instruction, by gdb's name of the architecture.
# Elsewhere the probe cannot read what write(2) writes.
ARGUMENT_REGISTERS = {"i386:x86-64": ("rdi", "rsi", "rdx"), "aarch64": ("x0", "x1", "x2")}
STDOUT = 1
PR_SET_DUMPABLE = 4
# The signals that the program's limits raise, and the limit each shows.
LIMIT_SIGNALS = {"SIGXCPU": "cpu", "SIGXFSZ": "file size"}
# The signals by which a program that runs out of memory ends.
FATAL_SIGNALS = ("SIGABRT", "SIGSEGV", "SIGBUS")
# How often the watchdog looks at the clock and the processes, in seconds.
WATCH_PERIOD = 0.05


def in_the_runtime():
    """Whether a catch is the C++ runtime's own: where no handler takes an
    exception, __cxa_throw itself begins a catch before it calls
    std::terminate."""
    frame = gdb.newest_frame().older()
    while frame is not None:
        # AddressSanitizer's own __cxa_throw stands in front of the runtime's.
        name = frame.name() or ""
        if name.endswith(("__cxa_throw", "__cxa_rethrow")) or name == "std::terminate()":
            return True
        frame = frame.older()
    return False


class ProbeError(Exception):
    """Something the probe cannot go on from, with gdb's own words."""


def run(command):
    return gdb.execute(command, to_string=True)


def plain(value_type):
    return value_type.strip_typedefs().unqualified()


def split_scope(name):
    """'demo::Box<demo::D>::Inner' -> ['demo', 'Box<demo::D>', 'Inner']:
    the components of a qualified name, never split inside <> or ()."""
    parts, depth, start, index = [], 0, 0, 0
    while index < len(name):
        char = name[index]
        if char in "<(":
            depth += 1
        elif char in ">)":
            depth -= 1
        elif depth == 0 and name.startswith("::", index):
            parts.append(name[start:index])
            index += 2
            start = index
            continue
        index += 1
    parts.append(name[start:])
    return parts


class Names:
    """C++ names as a learner reads them: without namespaces, which gdb's
    types tell from classes, and with std::string for the standard string."""

    STRING = re.compile(r"std::(?:__cxx11::|__1::)?basic_string<char, std::(?:__1::)?"
                        r"char_traits<char>, std::(?:__1::)?allocator<char> ?>")
    ANONYMOUS = "(anonymous namespace)::"
    # A run of scopes, each a plain name: a template's arguments are
    # shortened on their own, and the template itself is kept.
    QUALIFIED = re.compile(r"(?<![\w:>])(?:[A-Za-z_]\w*::)+")

    def __init__(self):
        self.is_class, self.shortened = {}, {}

    def scope_is_class(self, scope):
        if scope not in self.is_class:
            try:
                self.is_class[scope] = gdb.lookup_type(scope).code != gdb.TYPE_CODE_NAMESPACE
            except gdb.error:
                self.is_class[scope] = False
        return self.is_class[scope]

    def short(self, text):
        """`text` with each namespace qualifier dropped, classes kept:
        'demo::Outer::Inner::f(demo::D&&)' -> 'Outer::Inner::f(D&&)'."""
        if text not in self.shortened:
            self.shortened[text] = self.shorten(text)
        return self.shortened[text]

    def shorten(self, text):
        text = self.STRING.sub("std::string", text.replace(self.ANONYMOUS, "__anonymous::"))

        def drop(match):
            scopes = split_scope(match.group(0)[:-2])
            if scopes[0] == "std":
                return match.group(0)
            kept = []
            for index, each in enumerate(scopes):
                scope = "::".join(scopes[:index + 1]).replace("__anonymous::", self.ANONYMOUS)
                if kept or self.scope_is_class(scope):
                    kept.append(each)
            return "".join(scope + "::" for scope in kept)

        text = self.QUALIFIED.sub(drop, text).replace("__anonymous::", "")
        return re.sub(r"([\w:<>]+) const&", r"const \1&", text)


class Files:
    """The program's own source files, and where a line gdb names is in the
    sources as built."""

    def __init__(self, roots, lines):
        self.roots = [pathlib.Path(root).resolve() for root in roots]
        self.lines = lines
        self.resolved, self.own = {}, {}

    def place(self, symtab, line):
        """(file, line) in the sources as built, through the #line map."""
        if symtab is None:
            return None, line
        name = symtab.fullname()
        if name not in self.resolved:
            self.resolved[name] = str(pathlib.Path(name).resolve())
        full = self.resolved[name]
        found = self.lines.get(f"{full}:{line}")
        return tuple(found) if found else (full, line)

    def ours(self, symtab):
        if symtab is None:
            return False
        name = symtab.fullname()
        if name not in self.own:
            path = pathlib.Path(name)
            # Libraries without their sources name files relative to nowhere.
            self.own[name] = path.is_absolute() and path.is_file() and any(
                root in path.resolve().parents for root in self.roots)
        return self.own[name]


class Places:
    """Where an object is, from gdb's types and the program's variables:
    inside which whole, in which variable and by which steps, reached by
    which pointer, in which frame or region of memory. What does not change
    while the program runs is read once."""

    def __init__(self, files, names):
        self.files, self.names = files, names
        self.blocks = {}       # a block -> its variables
        self.globals = {}      # a file -> its variables of static storage
        self.by_value = {}     # (function, class) -> whether it takes the class by value
        self.calls = {}        # a function's start -> {line: addresses it calls}

    def path_in(self, value_type, offset, target_type):
        """The steps from an object of `value_type` to the subobject of
        `target_type` at `offset` in it, or None."""
        value_type = plain(value_type)
        if offset == 0 and str(value_type) == str(target_type):
            return []
        if value_type.code == gdb.TYPE_CODE_ARRAY:
            element = plain(value_type.target())
            if element.sizeof == 0:
                return None
            index = offset // element.sizeof
            rest = self.path_in(element, offset - index * element.sizeof, target_type)
            return None if rest is None else [{"index": index}] + rest
        if value_type.code != gdb.TYPE_CODE_STRUCT or str(value_type).startswith("std::"):
            return None
        for field in value_type.fields():
            if field.artificial or getattr(field, "bitpos", None) is None or \
                    (field.name or "").startswith("_vptr"):
                continue
            start = field.bitpos // 8
            field_type = plain(field.type)
            if not start <= offset < start + max(field_type.sizeof, 1):
                continue
            step = {"base": self.names.short(str(field_type))} if field.is_base_class \
                else {"member": field.name}
            rest = self.path_in(field_type, offset - start, target_type)
            if rest is not None:
                return [step] + rest
        return None

    def children_paths(self, value, address, target_type, depth=0):
        """Steps from `value` to the object at `address`, through gdb's
        pretty-printers of the standard library's types: the elements of a
        vector, the value of an optional, what a smart pointer owns."""
        if depth > 3:
            return None
        value_type = plain(value.type)
        if value_type.code == gdb.TYPE_CODE_PTR:
            pointee = plain(value_type.target())
            # A pointer to a base at the object's own address points at the object.
            if int(value) == address and (str(pointee) == str(target_type) or
                                          self.path_in(target_type, 0, pointee) is not None):
                return [{"pointee": "points"}]
            return None
        within = False
        if value.address is not None:
            start = int(value.address)
            within = start <= address < start + value_type.sizeof
            if within:
                path = self.path_in(value_type, address - start, target_type)
                if path is not None:
                    return path
        if value_type.code != gdb.TYPE_CODE_STRUCT or not str(value_type).startswith("std::"):
            return None
        # Inside a standard type's own storage, as an optional's value is,
        # even while its printer does not show it (before the optional is
        # engaged, or after).
        fallback = [{"within": True}] if within else None
        try:
            printer = gdb.default_visualizer(value)
            children = list(printer.children()) if printer and hasattr(printer, "children") \
                else []
        except (gdb.error, gdb.MemoryError, RuntimeError, TypeError, ValueError):
            return fallback
        for index, (label, child) in enumerate(children[:4096]):
            if not isinstance(child, gdb.Value):
                continue
            rest = self.children_paths(child, address, target_type, depth + 1)
            if rest is None:
                continue
            if rest and "pointee" in rest[0]:
                return [{"pointee": "owns"}] + rest[1:]
            step = {"value": True} if "contained value" in label else \
                {"element": int(label.strip("[]")) if label.strip("[]").isdigit() else index}
            return [step] + rest
        return fallback

    def block_lines(self, block):
        """[first, last] line of a block, in the sources as built."""
        first = gdb.find_pc_line(block.start)
        last = gdb.find_pc_line(block.end - 1)
        return [self.files.place(first.symtab, first.line)[1],
                self.files.place(last.symtab, last.line)[1]]

    def block_variables(self, block, function):
        """The variables a block declares, as (symbol, facts), read once."""
        key = (block.start, block.end, function)
        if key not in self.blocks:
            found = []
            for symbol in block:
                if not (symbol.is_variable or symbol.is_argument) or symbol.name == "this" or \
                        symbol.type is None:
                    continue
                static = symbol.addr_class == gdb.SYMBOL_LOC_STATIC
                facts = {"variable": symbol.name, "function": function,
                         "storage": "static" if static else
                         "parameter" if symbol.is_argument else "automatic",
                         "declared": self.files.place(symbol.symtab, symbol.line),
                         "block": self.block_lines(block),
                         "body": block.function is not None}
                reference = symbol.type.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF)
                found.append((symbol, facts, reference))
            self.blocks[key] = found
        return self.blocks[key]

    def variables(self, frame, function):
        """Each variable of `frame` in scope there, as (symbol, facts)."""
        sal = frame.find_sal()
        here = self.files.place(sal.symtab, sal.line)
        found, block = [], frame.block()
        while block is not None:
            for symbol, facts, reference in self.block_variables(block, function):
                declared = facts["declared"]
                facts = {**facts, "declared": declared[1]}
                if reference:
                    # A reference names its object once its declaration has
                    # run; a reference parameter is only a way to reach one.
                    if symbol.is_argument or declared[0] != here[0] or declared[1] >= here[1]:
                        continue
                    facts["storage"] = "reference"
                found.append((symbol, facts))
            if block.function is not None:
                break
            block = block.superblock
        return found

    def global_variables(self, frame):
        """The variables of static storage of the frame's file, as
        (symbol, facts)."""
        block = frame.block()
        file = frame.find_sal().symtab.filename
        if file not in self.globals:
            self.globals[file] = [
                (symbol, {"variable": split_scope(symbol.name)[-1], "function": None,
                          "storage": "static", "declared": symbol.line, "block": None,
                          "body": False})
                for scope in (block.static_block, block.global_block) for symbol in scope
                if symbol.is_variable and symbol.type is not None and
                not symbol.name.startswith("_")]
        return self.globals[file]

    def calls_by_value(self, frame, target_type):
        """Whether the statement `frame` is at calls a function that takes a
        `target_type` by value: an unnamed object it makes may then be that
        parameter rather than a temporary."""
        sal = frame.find_sal()
        block = frame.block()
        while block is not None and block.function is None:
            block = block.superblock
        if sal.symtab is None or block is None:
            return False
        return any(self.takes_by_value(target, target_type)
                   for target in self.calls_of(frame, block).get(sal.line, ()))

    def calls_of(self, frame, block):
        """{line: [address of each function it calls]} of a function, read
        once from its instructions: every address an instruction names,
        under the line the instruction is on (compilers do not always mark
        a call as the start of a statement, so the line table alone misses
        some)."""
        if block.start not in self.calls:
            calls = {}
            for instruction in frame.architecture().disassemble(block.start, block.end - 1):
                targets = [int(found, 16) for found in re.findall(r"0x[0-9a-f]+",
                                                                   instruction["asm"])]
                if targets:
                    line = gdb.find_pc_line(instruction["addr"]).line
                    calls.setdefault(line, []).extend(targets)
            self.calls[block.start] = calls
        return self.calls[block.start]

    def takes_by_value(self, address, target_type):
        key = (address, str(target_type))
        if key not in self.by_value:
            self.by_value[key] = self.function_takes(address, target_type)
        return self.by_value[key]

    @staticmethod
    def function_takes(address, target_type):
        try:
            block = gdb.block_for_pc(address)
        except RuntimeError:
            return False
        function = block.function if block is not None else None
        if function is None or function.type is None or \
                int(function.value().address) != address:
            return False
        return any(field.type is not None and str(plain(field.type)) == str(target_type)
                   for field in function.type.fields())

    def parameters(self, frames):
        """Each parameter of a class type that our frames' functions take by
        value, where it is: one whose constructor writes nothing is first
        seen when it dies, after its function has returned."""
        found = []
        for _, frame, _, _ in frames:
            function = split_scope(self.names.short(frame.function().name).split("(")[0])[-1]
            for symbol, facts in self.variables(frame, function):
                if facts["storage"] != "parameter" or \
                        plain(symbol.type).code != gdb.TYPE_CODE_STRUCT:
                    continue
                try:
                    value = symbol.value(frame)
                except (gdb.error, gdb.MemoryError, RuntimeError):
                    continue
                if value.address is not None:
                    found.append({"address": int(value.address), "type": str(plain(value.type)),
                                  "variable": {**facts, "path": []}})
        return found

    def locate(self, address, target_type, frames):
        """Where the object at `address` is, from the variables of our frames
        and their files' globals: the variable and the steps from it, or None."""
        candidates = []
        for _, frame, _, _ in frames:
            function = split_scope(self.names.short(frame.function().name).split("(")[0])[-1]
            candidates += [(symbol, facts, frame)
                           for symbol, facts in self.variables(frame, function)]
        for _, frame, _, _ in frames:
            candidates += [(symbol, facts, None)
                           for symbol, facts in self.global_variables(frame)]
        found = []
        for symbol, facts, frame in candidates:
            try:
                value = symbol.value(frame) if frame is not None else symbol.value()
                if facts["storage"] == "reference":
                    value = value.referenced_value()
                path = self.children_paths(value, address, target_type)
            except (gdb.error, gdb.MemoryError, RuntimeError, TypeError, ValueError):
                continue
            if path is None:
                continue
            indirect = facts["storage"] == "reference" or any("pointee" in step for step in path)
            if not indirect:
                return {**facts, "path": path}
            found.append({**facts, "path": path})
        # Only a reference or a pointer reaches it: the variable is not its own.
        return found[0] if found else None

    def inside(self, address, target_type, outer):
        """The nearest object of an outer frame that holds the object at
        `address`, and the steps from it: ((address, type), steps), or None."""
        for outer_address, outer_type in reversed(outer):
            offset = address - outer_address
            if not 0 <= offset < outer_type.sizeof:
                continue
            path = self.path_in(outer_type, offset, target_type)
            if path:
                return (outer_address, outer_type), path
        return None

    def frame_holding(self, address):
        """The function of ours whose frame holds a place on the stack: the
        stack grows down, so a frame's storage runs from its own stack
        pointer up to its caller's. A place in a frame of the library's is
        counted to the nearest frame of ours outside it."""
        frame, holder = gdb.newest_frame(), None
        while frame is not None:
            older = frame.older()
            low = int(frame.read_register("sp"))
            high = int(older.read_register("sp")) if older is not None else None
            if holder is None and low <= address and (high is None or address < high):
                holder = frame
            if holder is not None and frame.function() is not None and \
                    self.files.ours(frame.find_sal().symtab):
                return self.names.short(frame.function().name).split("(")[0].split("::")[-1]
            frame = older
        return None

    def region(self, address):
        maps = pathlib.Path(f"/proc/{gdb.selected_inferior().pid}/maps").read_text(
            encoding="utf-8")
        program = str(pathlib.Path(gdb.current_progspace().filename).resolve())
        for line in maps.splitlines():
            fields = line.split()
            low, high = (int(bound, 16) for bound in fields[0].split("-"))
            if low <= address < high:
                if fields[-1] == "[stack]":
                    return "stack"
                if fields[-1] == program:
                    return "static"
        return "heap"


class Guard:
    """The program's limits, enforced from outside it: rlimits that gdb
    sees the signals of first, and a watchdog that kills it."""

    def __init__(self, settings):
        self.settings = settings
        self.pid = None
        # Why the watchdog ended the run, set before it kills the program.
        self.ended = None
        self.allocation_failed = False

    def limit(self, pid):
        """The program's own limits, lower than gdb's: a soft limit of CPU
        raises SIGXCPU, which gdb stops at, and the hard one a second later
        kills it; a file grown past its limit raises SIGXFSZ."""
        self.pid = pid
        limits = self.settings["limits"]
        cpu = math.ceil(limits["cpu"])
        wanted = [(resource.RLIMIT_CPU, cpu, cpu + 1),
                  (resource.RLIMIT_FSIZE, limits["file_size"], limits["file_size"]),
                  (resource.RLIMIT_CORE, 0, 0)]
        if limits["memory"] is not None:
            wanted.append((resource.RLIMIT_AS, limits["memory"], limits["memory"]))
        for which, soft, hard in wanted:
            _, ceiling = resource.prlimit(pid, which)
            if ceiling != resource.RLIM_INFINITY:
                soft, hard = min(soft, ceiling), min(hard, ceiling)
            resource.prlimit(pid, which, (soft, hard))

    def watch(self, done):
        """Ends the run at its time, and when the program has as many
        processes as it may: a fork bomb is ended, not left to spin."""
        deadline = time.monotonic() + self.settings["time_limit"]
        processes = self.settings["limits"]["processes"]
        ours = lineage()
        while not done.wait(min(WATCH_PERIOD, max(0.0, deadline - time.monotonic()))):
            if time.monotonic() >= deadline:
                self.end_by("time")
                return
            if processes is not None and tasks_besides(ours) >= processes:
                self.end_by("processes")
                return

    def end_by(self, why):
        self.ended = why
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def out_of_memory(self):
        """Whether a program ending by a signal ran out of its address
        space: an allocation failed, or it came near its limit."""
        if self.allocation_failed:
            return True
        try:
            status = pathlib.Path(f"/proc/{self.pid}/status").read_text(encoding="utf-8")
        except OSError:
            return False
        peak = re.search(r"VmPeak:\s+(\d+) kB", status)
        return peak is not None and self.settings["limits"]["memory"] is not None and \
            int(peak.group(1)) * 1024 >= self.settings["limits"]["memory"] * 0.9


class Probe:
    """The run under gdb: at each stop, the frames and the objects they work
    on, written as one event."""

    def __init__(self, settings, facts):
        self.settings = settings
        self.names = Names()
        self.files = Files(settings["roots"], settings["lines"])
        self.places = Places(self.files, self.names)
        self.functions = {}    # (function, class) -> its facts, read once
        self.located = {}      # (address, type) -> where, for named objects alive
        self.unnamed = {}      # (address, type) -> type, for unnamed objects alive
        self.facts = facts
        self.bytes = self.newlines = 0
        self.row_zero = False
        self.guard = Guard(settings)

    def emit(self, event):
        self.facts.write(json.dumps(event) + "\n")

    # -- frames ---------------------------------------------------------------

    def this_of(self, frame):
        try:
            this = frame.read_var("this")
        except ValueError:
            return None
        target = plain(this.type.target())
        return int(this), target

    def function_facts(self, frame, this_type):
        symbol = frame.function()
        key = (symbol.linkage_name or symbol.name, str(this_type))
        if key not in self.functions:
            self.functions[key] = self.read_function_facts(symbol, this_type)
        return self.functions[key]

    def read_function_facts(self, symbol, this_type):
        name = symbol.name
        linkage = symbol.linkage_name or ""
        facts = {"name": self.names.short(name), "kind": "function", "class": None,
                 "deleting": False,
                 # Reserved names (__tcf_0, _GLOBAL__sub_I_...) are the
                 # implementation's, never a statement of the program.
                 "artificial": bool(re.match(r"_[_A-Z]", split_scope(name.split("(")[0])[-1]))}
        if this_type is not None:
            tag = str(this_type)
            facts["class"] = self.names.short(tag)
            rest = name[len(tag) + 2:] if name.startswith(tag + "::") else ""
            own = re.sub(r"<.*", "", split_scope(tag)[-1])
            if rest.startswith("~"):
                facts["kind"] = "destructor"
                # The deleting destructor calls the complete one, which does
                # the destroying: one operation, not two.
                facts["deleting"] = linkage.endswith("D0Ev")
            elif rest.split("(")[0] == own:
                facts["kind"] = "constructor"
            else:
                facts["kind"] = "member"
        return facts

    def source_of(self, frame, this_type):
        """The object a move or copy constructor builds from, where its
        parameter has a name: (address, type)."""
        block = frame.block()
        while block is not None and block.function is None:
            block = block.superblock
        for symbol in block or []:
            if symbol.is_argument and symbol.name != "this" and symbol.type is not None and \
                    symbol.type.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF) and \
                    str(plain(symbol.type.target())) == str(this_type):
                target = symbol.value(frame).referenced_value()
                kind = "move" if symbol.type.code == gdb.TYPE_CODE_RVALUE_REF else "copy"
                return int(target.address), plain(target.type), kind
        return None

    def reference(self, address, value_type):
        return {"address": address, "type": str(value_type), "size": value_type.sizeof,
                "class": self.names.short(str(value_type))}

    def frames(self):
        """Our frames, innermost first: each as (facts, gdb frame, `this` as
        (address, gdb type) or None, a move's source the same way or None)."""
        found, frame = [], gdb.newest_frame()
        while frame is not None:
            sal = frame.find_sal()
            if frame.function() is not None and self.files.ours(sal.symtab):
                this = self.this_of(frame)
                facts = self.function_facts(frame, this[1] if this else None)
                source = self.source_of(frame, this[1]) \
                    if this and facts["kind"] == "constructor" else None
                file, line = self.files.place(sal.symtab, sal.line)
                # A constructor's frame tells one call from another: an
                # exception may leave it, and a second call at the same
                # place builds another object.
                entry = {"function": facts, "file": file, "line": line,
                         "frame": int(frame.read_register("sp"))
                         if facts["kind"] == "constructor" else None,
                         "this": self.reference(*this) if this else None,
                         "source": {**self.reference(*source[:2]), "kind": source[2]}
                         if source else None}
                found.append((entry, frame, this, source))
            frame = frame.older()
        return found

    # -- where an object is -------------------------------------------------------

    def objects(self, frames):
        """Where each object the frames work on is, outermost first."""
        seen, outer = {}, []
        for _, _, this, source in reversed(frames):
            for found in (source and source[:2], this):
                if found is not None and (found[0], str(found[1])) not in seen:
                    seen[(found[0], str(found[1]))] = self.where(found[0], found[1], frames, outer)
            if this is not None:
                outer.append(this)
        return [{"address": address, "type": type_name, **facts}
                for (address, type_name), facts in seen.items()]

    def where(self, address, target_type, frames, outer):
        """An object's place: inside an object of an outer frame, or in a
        variable, or neither, and then in which region of memory."""
        key = (address, str(target_type))
        if key in self.located:
            return self.located[key]
        facts = {"inside": None, "variable": None, "region": None}
        found = self.places.inside(address, target_type, outer)
        if found:
            facts["inside"] = {"object": self.reference(*found[0]), "path": found[1]}
        else:
            facts["variable"] = self.places.locate(address, target_type, frames)
        if facts["inside"] is None and facts["variable"] is None:
            facts["region"] = self.places.region(address)
            facts["by_value"] = any(self.places.calls_by_value(frame, target_type)
                                    for _, frame, _, _ in frames)
            if facts["region"] == "stack":
                facts["frame"] = self.places.frame_holding(address)
            self.unnamed[key] = target_type
        else:
            if facts["variable"] is not None and self.indirect(facts["variable"]):
                facts["region"] = self.places.region(address)
            self.located[key] = facts
        return facts

    @staticmethod
    def indirect(variable):
        """Whether a variable reaches the object through a reference, a
        pointer or a container's storage, which may be anywhere."""
        return variable["storage"] == "reference" or \
            any("pointee" in step or "element" in step for step in variable["path"])

    def names_of_unnamed(self, frames):
        """Names that variables now give to objects seen before without one:
        a parameter once its function runs, a reference once it is bound, a
        pointer once it is assigned."""
        named = []
        for key, target_type in list(self.unnamed.items()):
            where = self.places.locate(key[0], target_type, frames)
            if where is not None:
                named.append({"address": key[0], "type": key[1], "variable": where})
                del self.unnamed[key]
                self.located[key] = {"inside": None, "variable": where, "region": None}
        return named

    def forget_destroyed(self, frames):
        """Once its destructor runs, a place may hold another object."""
        for entry, _, _, _ in frames:
            if entry["function"]["kind"] == "destructor" and entry["this"]:
                key = (entry["this"]["address"], entry["this"]["type"])
                self.located.pop(key, None)
                self.unnamed.pop(key, None)

    # -- the run -----------------------------------------------------------------

    def event(self, kind, **facts):
        frames = self.frames()
        event = {"kind": kind, "frames": [entry for entry, _, _, _ in frames], **facts}
        if kind == "write":
            event["objects"] = self.objects(frames)
            if self.unnamed and frames:
                event["names"] = self.names_of_unnamed(frames)
            event["parameters"] = self.places.parameters(frames)
        self.emit(event)
        if kind == "write":
            self.forget_destroyed(frames)

    def exception_type(self):
        """The type being thrown, from the type_info that __cxa_throw is
        given, demangled by gdb; None where it cannot be read."""
        frame = gdb.newest_frame()
        registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
        # AddressSanitizer stands its own __cxa_throw in front of the runtime's.
        if registers is None or not (frame.name() or "").endswith("__cxa_throw"):
            return None
        try:
            info = int(frame.read_register(registers[1]))
            pointer = gdb.lookup_type("char").pointer()
            # A type_info is its virtual table's address, then its mangled name.
            name_at = gdb.Value(info + pointer.sizeof).cast(pointer.pointer()).dereference()
            mangled = name_at.string()
            said = run(f"demangle -l c++ -- _ZTS{mangled.lstrip('*')}").strip()
        except (gdb.error, gdb.MemoryError, UnicodeDecodeError):
            return None
        prefix = "typeinfo name for "
        return self.names.short(said[len(prefix):]) if said.startswith(prefix) else None

    def start(self):
        settings = self.settings
        run("set pagination off")
        run("set confirm off")
        # Names are read from types, but gdb's language follows the frame,
        # and is C inside the C library.
        run("set language c++")
        # The program may not attach to gdb, nor read its memory, nor get
        # any of its descriptors, the facts' pipe among them.
        ctypes.CDLL(None).prctl(PR_SET_DUMPABLE, 0, 0, 0, 0)
        for descriptor in os.listdir("/proc/self/fd"):
            if int(descriptor) > 2:
                try:
                    os.set_inheritable(int(descriptor), False)
                except OSError:
                    pass  # the listing's own, closed since
        # The signals of the program's limits stop it before it sees them.
        run("handle SIGXCPU SIGXFSZ stop print nopass")
        # The shell that starts the program reads the redirections.
        run(f"starti > {shlex.quote(settings['stdout'])} 2> {shlex.quote(settings['stderr'])} "
            "< /dev/null")
        self.guard.limit(gdb.selected_inferior().pid)
        entry = re.search(r"Entry point: (0x[0-9a-f]+)", run("info files"))
        if entry is None:
            raise ProbeError("gdb shows no entry point of the program")
        run(f"tbreak *{entry.group(1)}")
        run("continue")
        # Unbuffered from the first instruction on, so that each write leaves
        # while its writer is on the stack.
        gdb.parse_and_eval("(int)setvbuf(*(void**)&stdout, 0, 2, 0)")
        catches = {}
        # At its first instruction __cxa_throw holds the thrown type's
        # type_info in its second argument; `catch throw` stops later.
        try:
            gdb.Breakpoint("*__cxa_throw", internal=True)
            catches[gdb.breakpoints()[-1].number] = "throw"
        except (gdb.error, RuntimeError):
            run("catch throw")
            catches[gdb.breakpoints()[-1].number] = "throw"
        for what in ("syscall write", "catch"):
            run(f"catch {what}")
            catches[gdb.breakpoints()[-1].number] = what.split()[-1]
        return catches

    def stop_run(self, why):
        try:
            run("kill")
        except gdb.error:
            pass  # the watchdog's SIGKILL ended it already
        self.emit({"kind": "end", "status": None, "signal": None, "stopped": why})

    def record(self):
        catches = self.start()
        done = threading.Event()
        watchdog = threading.Thread(target=self.guard.watch, args=(done,), daemon=True)
        watchdog.start()
        try:
            stopped = self.follow(catches)
        finally:
            done.set()
            watchdog.join()
        if stopped:
            self.stop_run(stopped)
            return
        status = gdb.convenience_variable("_exitcode")
        signal_number = gdb.convenience_variable("_exitsignal")
        self.emit({"kind": "end", "status": None if status is None else int(status),
                   "signal": None if signal_number is None else
                   signal.Signals(int(signal_number)).name, "stopped": None})

    def follow(self, catches):
        """Runs the program to its end, an event at each stop; returns why
        the run was stopped ("time", "output"), or None where it ended."""
        stops = []
        gdb.events.stop.connect(stops.append)
        entering = [False]
        while True:
            try:
                run("continue")
            except gdb.error as error:
                if gdb.selected_inferior().threads() and not self.guard.ended:
                    raise ProbeError(str(error)) from None
                return self.guard.ended
            if not gdb.selected_inferior().threads():
                return self.guard.ended
            try:
                stopped = self.stopped_at(stops[-1], catches, entering)
            except gdb.error:
                # The watchdog may kill the program while a stop is read.
                if self.guard.ended:
                    return self.guard.ended
                raise
            if stopped:
                return stopped

    def stopped_at(self, stop, catches, entering):
        """Records a stop; returns the limit it shows the run is at, if any."""
        if self.guard.ended:
            return self.guard.ended
        if isinstance(stop, gdb.SignalEvent):
            # A crash, say, goes on to end the program, unless the signal
            # is one of its limits'.
            if stop.stop_signal in FATAL_SIGNALS and self.guard.out_of_memory():
                return "memory"
            return LIMIT_SIGNALS.get(stop.stop_signal)
        if not isinstance(stop, gdb.BreakpointEvent):
            return None
        what = catches.get(stop.breakpoints[0].number)
        if what == "catch" and in_the_runtime():
            return None  # no handler: the runtime takes it on its way to std::terminate
        if what in ("throw", "catch"):
            thrown = self.exception_type() if what == "throw" else None
            self.guard.allocation_failed |= thrown == "std::bad_alloc"
            self.event(what, exception=thrown)
            return None
        entering[0] = not entering[0]  # a system call stops on entry and on return
        return "output" if entering[0] and self.written() else None

    def written(self):
        """Records a write(2) the program is entering, if it is to standard
        output; returns whether the output is now past its limits."""
        frame = gdb.newest_frame()
        registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
        if registers is None:
            raise ProbeError(f"cannot read the arguments of write(2) on "
                             f"{frame.architecture().name()}")
        fd, buffer, size = (int(frame.read_register(r)) for r in registers)
        if fd != STDOUT or size == 0:
            return False
        # The bytes as written, one character each: the record reads them as UTF-8.
        data = bytes(gdb.selected_inferior().read_memory(buffer, size)).decode("latin-1")
        if self.bytes == 0:
            self.row_zero = not data.startswith("\n")
        # The newline that closes the last row kept (an empty row 0 is no
        # row); whatever comes after it is past the limit.
        limit = self.settings["max_rows"] + (0 if self.row_zero else 1)
        if self.newlines >= limit:
            return True
        cut = -1
        for _ in range(limit - self.newlines):
            cut = data.find("\n", cut + 1)
            if cut < 0:
                break
        kept = data if cut < 0 else data[:cut + 1]
        self.event("write", data=kept)
        self.bytes += len(kept)
        self.newlines += kept.count("\n")
        return len(kept) < len(data) or self.bytes > self.settings["max_bytes"]



def lineage():
    """gdb's process and those above it in the run's namespace."""
    found, pid = set(), os.getpid()
    while pid > 0 and pid not in found:
        found.add(pid)
        try:
            stat = pathlib.Path(f"/proc/{pid}/stat").read_text(encoding="utf-8")
        except OSError:
            break
        pid = int(stat.rsplit(")", 1)[1].split()[1])
    return found


def tasks_besides(ours):
    """The processes and threads that /proc shows, but for those of `ours`."""
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in ours:
            try:
                count += len(os.listdir(f"/proc/{entry}/task"))
            except OSError:
                continue
    return count


def main():
    settings = json.loads(pathlib.Path(os.environ["LEARN_PROBE_SETTINGS"]).read_text(
        encoding="utf-8"))
    # A line at a time, so that a gdb killed at a limit leaves what it saw.
    with open(settings["facts"], "w", encoding="utf-8", buffering=1) as facts:
        run_probe(Probe(settings, facts))


def run_probe(probe):
    try:
        main_symbol = gdb.lookup_global_symbol("main")
        probe.emit({"kind": "start", "main": None if main_symbol is None else
                    {"file": str(pathlib.Path(main_symbol.symtab.fullname()).resolve()),
                     "line": main_symbol.line}})
        probe.record()
    except (ProbeError, gdb.error) as error:
        probe.emit({"kind": "error", "message": str(error)})


if "LEARN_PROBE_SETTINGS" in os.environ:
    main()
