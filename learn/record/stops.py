"""The probe's own breakpoints, which record where they stop and let the
program go on: at each write(2), and at the start of each constructor and
destructor of the program's own classes and where a constructor returns to.
Run inside gdb only."""
import pathlib
import re

import gdb  # pylint: disable=import-error

from learn.record import facts as facts_format
from learn.record.members import declared_name, special_member, split_scope


# The first three integer arguments of a call, a function's or a system
# call's alike, at its first instruction, by gdb's name of the architecture.
# Elsewhere the probe cannot read what write(2) writes.
ARGUMENT_REGISTERS = {"i386:x86-64": ("rdi", "rsi", "rdx"), "aarch64": ("x0", "x1", "x2")}


def copied_from(frame, this_type):
    """The object a copy or move constructor or assignment whose parameter
    has no name builds or assigns from, at its start: (address, "copy" or
    "move"), or None. Its second argument, the reference, is still where
    the call put it."""
    function = frame.function()
    registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
    if function is None or function.type is None or registers is None:
        return None
    parameters = [field for field in function.type.fields() if not field.artificial]
    if len(parameters) != 1 or parameters[0].type is None:
        return None
    reference = parameters[0].type.strip_typedefs()
    if reference.code not in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF) or \
            str(reference.target().strip_typedefs().unqualified()) != str(this_type):
        return None
    try:
        address = int(frame.read_register(registers[1]))
    except (gdb.error, ValueError):
        return None
    return address, "move" if reference.code == gdb.TYPE_CODE_RVALUE_REF else "copy"


class ProbeError(Exception):
    """Something the probe cannot go on from, with gdb's own words."""


def catch_writes(probe):
    """The number of a breakpoint at every write(2): at the C library's
    own function, which records each write where it stops and stops the
    run only past the limits of output, where it is found; else at the
    system call, which stops on entry and on return."""
    try:
        address = int(gdb.parse_and_eval("(long)&__libc_write"))
        return WriteStop(f"*{address:#x}", probe).number
    except (gdb.error, RuntimeError):
        gdb.execute("catch syscall write", to_string=True)
        return gdb.breakpoints()[-1].number


class WriteStop(gdb.Breakpoint):
    """The C library's write(2), at its first instruction: each write is
    recorded where it stops, and the run stops only past the limits of
    output, or where the write cannot be read."""

    def __init__(self, location, probe):
        super().__init__(location, internal=True)
        self.probe, self.error = probe, None

    def stop(self):
        try:
            return self.probe.written()
        except ProbeError as error:
            self.error = error
            return True

    def raise_error(self):
        if self.error is not None:
            raise self.error


class MemberStart(gdb.Breakpoint):
    """A constructor or destructor of the program's own classes, at its
    start: the probe records it there, and the program goes on."""

    def __init__(self, name, kind, members):
        super().__init__(function=name, internal=True)
        self.kind, self.members = kind, members

    def stop(self):
        self.members.started(self.kind)
        return False


class Completion(gdb.FinishBreakpoint):
    """Where a constructor returns to: its object is then complete. An
    exception that leaves the constructor never reaches it."""

    def __init__(self, frame, this, members):
        super().__init__(frame, internal=True)
        self.this, self.members = this, members

    def stop(self):
        self.members.completed(self.this)
        self.members.finished.append(self)
        return False

    def out_of_scope(self):
        pass


# A line that holds a goto statement.
GOTO = re.compile(r"^[^\"'/]*\bgoto\s+\w+\s*;")
# A line that holds a return statement, which leaves every block around it.
RETURN = re.compile(r"^[^\"'/]*\breturn\b[^;]*;")
# An unconditional jump, x86-64's or AArch64's: a goto's own code, where an
# `if` on its line jumps only on a condition.
JUMP = re.compile(r"^\s*(jmp|b)\s")


class JumpStop(gdb.Breakpoint):
    """A `goto` of the program's own, or a `return` out of a nested block:
    the destructors that run next are those of the blocks it leaves, though
    g++ puts their code on the closing brace of each, shared with the other
    ways out of it. Its depth, the count of the program's own frames, tells
    one call of a recursive function from another."""

    def __init__(self, location, probe):
        super().__init__(location, internal=True)
        self.probe = probe

    def stop(self):
        frame = gdb.newest_frame()
        this = self.probe.this_of(frame)
        sal = frame.find_sal()
        file, line = self.probe.files.place(sal.symtab, sal.line)
        self.probe.emit({"kind": "jump", "function": self.probe.function_facts(
            frame, this[1] if this else None)["name"], "file": file, "line": line,
            "depth": self.depth(frame)})
        return False

    def depth(self, frame):
        """How many frames of the program's own stand, `frame`'s too, as the
        probe's events list them: up to main."""
        count = 0
        while frame is not None:
            function = frame.function()
            if function is not None and self.probe.files.ours(frame.find_sal().symtab):
                count += 1
                if function.name.split("(")[0] == "main":
                    break
            frame = frame.older()
        return count


def follow_jumps(files, probe):
    """A breakpoint at each `goto` of the program's own source `files`."""
    for file in files:
        try:
            lines = pathlib.Path(file).read_text(encoding="utf-8", errors="replace").split("\n")
        except OSError:
            continue
        for number, text in enumerate(lines, 1):
            if GOTO.search(text):
                for address in jumps_on(file, number):
                    JumpStop(f"*{address:#x}", probe)
            elif RETURN.search(text):
                # A return that jumps leaves before the end of its block,
                # as `if (x) return 1;` does; the last statement of a
                # function's body falls through to its closing brace.
                for address in jumps_on(file, number):
                    JumpStop(f"*{address:#x}", probe)


def jumps_on(file, line):
    """The addresses of the unconditional jumps in the code of `line`."""
    try:
        _, places = gdb.decode_line(f"{file}:{line}")
    except (gdb.error, RuntimeError):
        return []
    found = []
    for place in places or ():
        if place.symtab is None or place.line != line:
            continue
        architecture = gdb.selected_inferior().architecture()
        for entry in place.symtab.linetable().line(line) or ():
            end = gdb.find_pc_line(entry.pc).last
            if end is None:
                continue
            found += [instruction["addr"] for instruction in
                      architecture.disassemble(entry.pc, end)
                      if JUMP.match(instruction["asm"])]
    return sorted(set(found))


class Members:
    """The constructors and destructors of the program's own classes, each
    stopped at where it starts and a constructor where it returns to, so
    that an object that writes nothing is followed too. Each records its
    event there, and the program goes on."""

    def __init__(self, probe):
        self.probe = probe
        self.followed = set()  # (address, type) of each object seen constructed, not destroyed
        # Completions that have stopped: a breakpoint that lets the program
        # go on is not deleted by gdb, and one cannot delete itself, but
        # each left costs every stop after it.
        self.finished = []

    def follow(self):
        """A breakpoint at the start of each, found from the program's own
        functions as gdb lists them."""
        listed = gdb.execute("info functions -n", to_string=True)
        ours, found, files = False, [], []
        for line in listed.splitlines():
            if line.startswith("File "):
                # A file named relative to where it was compiled may be ours;
                # an absolute one is ours only under our roots.
                file = line[len("File "):].rstrip(":")
                ours = not pathlib.Path(file).is_absolute() or self.probe.files.ours_path(file)
                if self.probe.files.ours_path(file):
                    files.append(file)
                continue
            name = declared_name(line.split(":", 1)[-1]) if ours and line.strip() else None
            if special_member(name):
                found.append((name, special_member(name)))
        # An object of a class whose destructor is trivial has none to stop
        # at: it is followed from its construction, and its end is seen only
        # where another object reuses its storage.
        for name, kind in found:
            try:
                start = MemberStart(name, kind, self)
            except (gdb.error, RuntimeError):
                continue
            if not any(self.probe.files.ours_path(location.fullname)
                       for location in start.locations):
                start.delete()
        follow_jumps(files, self.probe)

    def started(self, kind):
        """At a constructor's start, its object, function and frame; at a
        destructor's, its object, and where it was never seen built, the
        frames and where it is."""
        for completion in self.finished:
            if completion.is_valid():
                completion.delete()
        self.finished.clear()
        frame = gdb.newest_frame()
        this = self.probe.this_of(frame)
        if this is None:
            return
        facts = self.probe.function_facts(frame, this[1])
        if facts["deleting"] or facts["kind"] != {"assignment": "member"}.get(kind, kind):
            return
        key = (this[0], str(this[1]))
        if kind == "assignment":
            named = self.probe.source_of(frame, this[1])
            source = (named[0], named[2]) if named else copied_from(frame, this[1])
            self.probe.emit({"kind": "assign", "this": self.probe.reference(*this),
                             "source": facts_format.moved(self.probe.reference(source[0], this[1]),
                                                         source[1]) if source else None})
            return
        if kind == "constructor":
            named = self.probe.source_of(frame, this[1])
            source = (named[0], named[2]) if named else copied_from(frame, this[1])
            self.probe.emit({"kind": "construct", "this": self.probe.reference(*this),
                             "function": facts, "frame": int(frame.read_register("sp")),
                             "source": facts_format.moved(self.probe.reference(source[0], this[1]),
                                                         source[1]) if source else None})
            self.followed.add(key)
            Completion(frame, this, self)
            return
        if key in self.followed and not self.moved_out(key):
            self.followed.discard(key)
            self.probe.located.pop(key, None)
            self.probe.unnamed.pop(key, None)
            self.probe.emit({"kind": "destroy", "this": self.probe.reference(*this)})
            return
        self.followed.discard(key)
        self.probe.places.stop_this = None
        frames = self.probe.frames()
        self.probe.emit({"kind": "destroy", "this": self.probe.reference(*this),
                         "frames": [each for each, _, _, _ in frames],
                         "objects": self.probe.objects(frames)})
        self.probe.forget_destroyed(frames)

    def moved_out(self, key):
        """Whether an object known as a local of a function other than main
        outlives that function's call, as a returned object the caller's
        variable now holds does: then where it is is read again (and
        forgotten)."""
        known = self.probe.located.get(key) or {}
        variable = known.get("variable")
        if not variable or variable["storage"] != "automatic" or \
                variable["function"] in (None, "main"):
            return False
        running = [split_scope(entry["function"]["name"].split("(")[0])[-1]
                   for entry, _, _, _ in self.probe.frames()]
        if running.count(variable["function"]) >= variable["call"]:
            return False
        self.probe.located.pop(key, None)
        return True

    def completed(self, this):
        """A constructor has returned: where its object is, unless a write
        during its construction has said so already."""
        key = (this[0], str(this[1]))
        event = {"kind": "constructed", "this": self.probe.reference(*this)}
        if key not in self.probe.located and key not in self.probe.unnamed:
            self.probe.places.stop_this = None
            frames = self.probe.frames()
            outer = [each for _, _, each, _ in reversed(frames) if each is not None]
            place = self.probe.where(this[0], this[1], frames, outer)
            event.update(frames=[each for each, _, _, _ in frames],
                         objects=[{"address": this[0], "type": str(this[1]), **place}])
        self.probe.emit(event)
