"""The probe: runs inside gdb, and only there, and gathers facts.

gdb starts the program with standard output unbuffered from its first
instruction (before static initialisation), so that every write(2) to it
leaves while its writer is still on the stack, and stops at each one, at each
throw and at each catch. At each stop the probe reads the frames of the
program's own sources and writes one event, a line of JSON, to the facts file
(a write that only goes on with a row an earlier one began is kept for its
bytes alone): what was written, the frames (function, its class and kind from
gdb's types, file and line, `this`, a move's source) and, for every object
seen, where it is: inside which object of an outer frame, which variable, or
what points at it. It also stops where each constructor and destructor of the
program's own classes starts, and where a constructor returns to, so that an
object is followed whether or not it writes (learn/record/stops.py). What
these facts mean is worked out outside gdb (learn/record/build.py), where it
is tested without gdb.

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
import itertools
import json
import os
import pathlib
import re
import shlex
import signal
import sys
import threading

import gdb  # pylint: disable=import-error

# Run by gdb as a script: the tools' own modules are those of the project.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2]))
# pylint: disable=wrong-import-position
from learn.record import facts as facts_format
from learn.record.frames import (ARRAY_FUNCTIONS, RANGE, TUPLE_BINDING, binds_into,
                                 braces_around, call_numbers, code_lines, exception_object,
                                 frame_at, function_block, handled_type, in_the_runtime,
                                 lasting, library_holding, line_of, memory_region, owning,
                                 plain, rethrown_by_own_code, still_stands, through_owned,
                                 thrown_type, virtual_bases)
from learn.record.bindings import bound_members
from learn.record.closures import special_kind
from learn.record.guard import FATAL_SIGNALS, LIMIT_SIGNALS, Guard
from learn.record.members import (asked_again, holds_target, key_text, owns_step, split_scope,
                                  vector_bounds, walked)
from learn.record.output import Output
from learn.record.parts import held_by_element, inner_path, laid_out, standard
from learn.record.stops import (ARGUMENT_REGISTERS, Members, ProbeError,
                                WriteStop, catch_writes)
from learn.record.scopes import function_name
from learn.record.symbols import Files, Names

STDOUT = 1
PR_SET_DUMPABLE = 4
# The standard types whose objects hold others outside themselves, read
# when they are a member of a class of the program's own.
HOLDERS = ("std::vector<", "std::unique_ptr<", "std::shared_ptr<", "std::map<", "std::multimap<",
           "std::set<", "std::multiset<", "std::unordered_map<", "std::unordered_set<",
           "std::deque<", "std::list<", "std::__cxx11::list<", "std::forward_list<",
           "std::function<")
# What one stop reads of a standard object through its printer, whatever its
# bytes say: the children of a list or a map beyond these go unread.
CHILDREN = 64


def run(command):
    return gdb.execute(command, to_string=True)


class Places:
    """Where an object is, from gdb's types and the program's variables:
    inside which whole, in which variable and by which steps, reached by
    which pointer, in which frame or region of memory. What does not change
    while the program runs is read once."""

    def __init__(self, files, names):
        self.files, self.names = files, names
        self.blocks = {}       # a block -> its variables
        self.spans = {}        # a block -> its lines
        self.texts = {}        # a source file -> its text
        self.globals = {}      # a file -> its variables of static storage
        self.by_value = {}     # (function, class) -> whether it takes the class by value
        # a function's start -> ({line: addresses it calls}, {line: "new[]", "delete[]"})
        self.calls = {}
        self.stop_this = None  # at this stop, the `this` of every frame, once asked
        self.holders = {}      # a class -> its members that may hold objects outside it

    def path_in(self, value_type, offset, target_type, complete=True):
        """The steps from an object of `value_type` to the subobject of
        `target_type` at `offset` in it, or None. A base class's part is not
        a complete object (`complete` false): its virtual bases are not its
        own, and its type's size, which counts them, spans the derived
        class's members too."""
        value_type = plain(value_type)
        if offset == 0 and str(value_type) == str(target_type):
            return []
        if value_type.code == gdb.TYPE_CODE_ARRAY:
            element = plain(value_type.target())
            if element.sizeof == 1 and element.code != gdb.TYPE_CODE_STRUCT and \
                    plain(target_type).code == gdb.TYPE_CODE_STRUCT:
                # An array of bytes that a placement new-expression made an object in.
                return [{"buffer": True}]
            index = offset // max(element.sizeof, 1)
            rest = self.path_in(element, offset - index * element.sizeof, target_type) \
                if element.sizeof else None
            return None if rest is None else [{"index": index}] + rest
        if value_type.code != gdb.TYPE_CODE_STRUCT:
            return None
        if str(value_type).startswith("std::array<"):
            # Its elements are its own, and indexed as a built-in array's are.
            elements = next((field for field in value_type.fields()
                             if field.name == "_M_elems"), None)
            if elements is None or plain(elements.type).code != gdb.TYPE_CODE_ARRAY:
                return None
            return self.path_in(elements.type, offset - elements.bitpos // 8, target_type) \
                if offset >= elements.bitpos // 8 else None
        if str(value_type).startswith("std::"):
            return None
        for field in value_type.fields():
            if not laid_out(field):
                continue
            start = field.bitpos // 8
            field_type = plain(field.type)
            if not start <= offset < start + max(field_type.sizeof, 1):
                continue
            step = {"base": self.names.short(str(field_type))} if field.is_base_class \
                else {"member": field.name}
            rest = self.path_in(field_type, offset - start, target_type,
                                complete=not field.is_base_class)
            if rest is not None:
                return [step] + rest
        # A virtual base has no offset in the type: the most derived object
        # places it, and holds one subobject of that class, at its own place.
        for field in value_type.fields() if complete else ():
            if field.is_base_class and getattr(field, "bitpos", None) is None and \
                    str(plain(field.type)) == str(target_type):
                return [{"base": self.names.short(str(plain(field.type))), "virtual": True}]
        return None

    def children_paths(self, value, address, target_type, depth=0, whole=True):
        """Steps from `value` to the object at `address`: by the layout of
        its type; into a vector's storage by its three pointers; through
        gdb's printers of the standard library's other types, a few children
        at most: the value of an optional, what a smart pointer owns. Where
        `whole` is false the value's bytes may not hold an object yet, and
        only its layout is used."""
        if depth > 3:
            return None
        value_type = plain(value.type)
        if value_type.code == gdb.TYPE_CODE_PTR:
            pointee = plain(value_type.target())
            # A pointer to a base at the object's own address points at the object.
            points = whole and int(value) == address and (
                str(pointee) == str(target_type) or
                self.path_in(target_type, 0, pointee) is not None)
            return [{"pointee": "points"}] if points else None
        within = False
        if value.address is not None:
            start = int(value.address)
            within = start <= address < start + value_type.sizeof
            if within:
                path = self.path_in(value_type, address - start, target_type)
                if path is not None:
                    return path
        if within and not standard(value_type):
            return inner_path(value, address, lambda part: self.children_paths(
                part, address, target_type, depth, whole), self.names.short)
        if value_type.code == gdb.TYPE_CODE_ARRAY and whole:
            return held_by_element(value, lambda part: self.children_paths(
                part, address, target_type, depth + 1), CHILDREN)
        if value_type.code != gdb.TYPE_CODE_STRUCT:
            return None
        if not str(value_type).startswith("std::"):
            return self.member_path(value, address, target_type, depth) if whole else None
        # Inside a standard type's own storage, as an optional's value is,
        # even while its printer does not show it (before the optional is
        # engaged, or after).
        fallback = [{"within": True}] if within else None
        if not whole:
            return fallback
        return self.standard_path(value, address, target_type, depth) or fallback

    def member_path(self, value, address, target_type, depth):
        """Steps from an object of the program's own class to the object at
        `address` outside it, held by one of its members: an element of a
        vector member, what a smart pointer member owns."""
        for field in self.holding_members(plain(value.type)):
            try:
                held = value.cast(field.type) if field.is_base_class else value[field.name]
                rest = self.children_paths(held, address, target_type, depth + 1)
            except (gdb.error, gdb.MemoryError, RuntimeError):
                continue
            if rest is not None and not (rest and "pointee" in rest[0] and
                                         rest[0]["pointee"] == "points"):
                step = {"base": self.names.short(str(plain(field.type)))} \
                    if field.is_base_class else {"member": field.name}
                return [step] + rest
        return None

    def holding_members(self, value_type):
        """The fields of a class that may hold objects outside it: its vectors
        and smart pointers, and its bases and members of its own classes (a
        base's members are the class's too), read once."""
        key = str(value_type)
        if key not in self.holders:
            self.holders[key] = [
                field for field in value_type.fields()
                if field.name and not field.artificial and
                getattr(field, "bitpos", None) is not None and
                plain(field.type).code == gdb.TYPE_CODE_STRUCT and
                (str(plain(field.type)).startswith(HOLDERS) or
                 not str(plain(field.type)).startswith("std::"))]
        return self.holders[key]

    def standard_path(self, value, address, target_type, depth):
        """Steps from a standard library object to the object at `address`
        in what it holds, or None."""
        if str(plain(value.type)).startswith("std::vector<"):
            return self.element_path(value, address, target_type, depth)
        if str(plain(value.type)).startswith("std::function<"):
            # Its target, where it is not kept in the std::function's own storage.
            try:
                held = int(value["_M_functor"]["_M_unused"]["_M_object"]) == address and \
                    holds_target(str(value["_M_manager"]), str(target_type))
            except (gdb.error, gdb.MemoryError, RuntimeError):
                return None
            return [{"pointee": "target"}] if held else None
        try:
            printer = gdb.default_visualizer(value)
            children = list(itertools.islice(printer.children(), CHILDREN)) \
                if printer and hasattr(printer, "children") else []
            # A map's printer gives each element's key and mapped value as
            # two children in turn; the element itself is their pair.
            pairs = hasattr(printer, "display_hint") and printer.display_hint() == "map"
            # A std::pair's two children are its members.
            members = str(plain(value.type)).startswith("std::pair<")
        except (gdb.error, gdb.MemoryError, RuntimeError, TypeError, ValueError):
            return None
        for index, (label, child) in enumerate(children):
            if not isinstance(child, gdb.Value):
                continue
            rest = self.children_paths(child, address, target_type, depth + 1)
            if rest is None:
                rest = through_owned(self, value, child, address, target_type, depth + 1)
            if rest is None:
                continue
            # A smart pointer owns what it points to, a weak_ptr nothing, a pair or a map none.
            if rest and "pointee" in rest[0] and not (pairs or members):
                return None if "weak_ptr<" in str(value.type) else \
                    [owns_step(str(plain(value.type)))] + rest[1:]
            # By its place among the children, not by its label: a tuple's
            # printer numbers its elements from 1.
            step = {"value": True} if "contained value" in label else \
                {"element": index // 2, "pair": ("first", "second")[index % 2]} if pairs else \
                {"pair": ("first", "second")[index]} if members and index < 2 else \
                {"element": index}
            key = key_text(str(children[index - index % 2][1])) if pairs and \
                str(plain(value.type)).startswith(("std::map<", "std::unordered_map<")) else None
            return [{**step, "key": key} if key is not None else step] + rest
        return None

    def element_path(self, vector, address, target_type, depth):
        """Steps from a std::vector to the object at `address` in its
        storage, [_M_start, _M_end_of_storage): an element, or one being
        built or destroyed at its end. The storage is named by its start,
        since a vector that grows moves its elements to new storage. None
        where the pointers are not those of a vector at all, as a vector's
        bytes before its declaration has run are not."""
        try:
            impl = vector["_M_impl"]
            start, finish, end = (impl[field] for field in
                                  ("_M_start", "_M_finish", "_M_end_of_storage"))
            element = plain(plain(start.type).target())
            low, used, high = int(start), int(finish), int(end)
        except (gdb.error, gdb.MemoryError, RuntimeError, TypeError, ValueError):
            return None
        size = element.sizeof
        if not vector_bounds(low, used, high, size):
            return None
        if low <= address < high:
            indices = [(address - low) // size]
        elif str(element).startswith(HOLDERS) or element.code == gdb.TYPE_CODE_STRUCT and \
                not str(element).startswith("std::") and self.holding_members(element):
            # Held outside the storage, by an element: the first few are asked.
            indices = range(min((used - low) // size, CHILDREN))
        else:
            return None
        for index in indices:
            try:
                rest = self.children_paths((start + index).dereference(), address, target_type,
                                           depth + 1)
            except (gdb.error, gdb.MemoryError, RuntimeError):
                continue
            if rest is not None:
                return [{"element": index, "storage": low}] + rest
        return None

    def block_lines(self, block):
        """[first, last] line of a block, in the sources as built: from its
        opening brace to its closing one, found in the source around one of
        its variables' declarations. Its code alone does not say: a switch's
        body's code begins at its first case's, and a block's at its first
        statement's."""
        key = (block.start, block.end)
        if key not in self.spans:
            self.spans[key] = next(
                (span for span in (braces_around(symbol, self.files, self.texts)
                                   for symbol in block) if span is not None),
                None) or code_lines(block, self.files)
        return self.spans[key]

    def block_variables(self, block, function):
        """The variables a block declares, as (symbol, facts), read once."""
        key = (block.start, block.end, function)
        if key not in self.blocks:
            found = []
            for symbol in block:
                if not (symbol.is_variable or symbol.is_argument) or symbol.name == "this" or \
                        symbol.type is None or \
                        symbol.name.startswith("__") and symbol.name != RANGE:
                    continue
                facts = {"variable": symbol.name, "function": function,
                         "storage": lasting(symbol) or
                         ("parameter" if symbol.is_argument else "automatic"),
                         # A range-for's range is bound on the for's own line.
                         "declared": self.files.place(symbol.symtab, symbol.line or
                                                      gdb.find_pc_line(block.start).line),
                         "block": self.block_lines(block),
                         "body": block.function is not None}
                reference = symbol.type.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF)
                bound = TUPLE_BINDING.match(str(symbol.type))
                if reference and bound:
                    facts["binding"] = self.names.short(bound.group(1).strip())
                found.append((symbol, facts, reference))
            self.blocks[key] = found
        return self.blocks[key]

    def variables(self, frame, function, call=1):
        """Each variable of `frame` in scope there whose lifetime may have
        begun, as (symbol, facts, whole): `whole` is false for one whose
        declaration is the statement running, whose bytes may hold nothing
        yet. A block's symbols include the variables declared further down
        it, and at a loop's next turn its body's variables from the last
        turn: those are left out until the line of their declaration."""
        sal = frame.find_sal()
        here = self.files.place(sal.symtab, sal.line)
        found, block = [], frame.block()
        while block is not None:
            for symbol, facts, reference in self.block_variables(block, function):
                declared = facts["declared"]
                facts = {**facts, "declared": declared[1], "call": call}
                whole = True
                if reference:
                    # A reference names its object once its declaration has
                    # run; a reference parameter is only a way to reach one.
                    if symbol.is_argument or declared[0] != here[0] or declared[1] >= here[1]:
                        continue
                    facts["storage"] = "reference"
                elif facts["storage"] == "automatic":
                    if declared[0] != here[0] or declared[1] == here[1]:
                        whole = False
                    elif declared[1] > here[1]:
                        continue
                found.append((symbol, facts, whole))
            if block.function is not None:
                break
            block = block.superblock
        return found

    def building(self, address):
        """Whether a function of any frame, the library's too, runs on the
        object at `address`, as a vector's constructor runs on its variable
        while its declaration does."""
        if self.stop_this is None:
            self.stop_this, frame = set(), gdb.newest_frame()
            while frame is not None:
                try:
                    self.stop_this.add(int(frame.read_var("this")))
                except (ValueError, gdb.error, RuntimeError):
                    pass
                frame = frame.older()
        return address in self.stop_this

    def global_variables(self, frame):
        """The variables of static storage of the frame's file, as
        (symbol, facts)."""
        block = frame.block()
        file = frame.find_sal().symtab.filename
        if file not in self.globals:
            self.globals[file] = [
                (symbol, {"variable": split_scope(symbol.name)[-1], "function": None,
                          "storage": lasting(symbol) or "static", "declared": symbol.line,
                          "block": None,
                          "body": False, "call": 1})
                for scope in (block.static_block, block.global_block) for symbol in scope
                if symbol.is_variable and symbol.type is not None and
                not symbol.name.startswith("_")]
        return self.globals[file]

    def calls_by_value(self, frame, target_type):
        """Whether the statement `frame` is at calls a function that takes a
        `target_type` by value: an unnamed object it makes may then be that
        parameter rather than a temporary."""
        sal = frame.find_sal()
        block = function_block(frame)
        if sal.symtab is None or block is None:
            return False
        return any(self.takes_by_value(target, target_type)
                   for target in self._calls_of(frame, block).get(sal.line, ()))

    def _calls_of(self, frame, block):
        """{line: [address of each function it calls]} of a function, read
        once from its instructions: every address an instruction names,
        under the line the instruction is on (compilers do not always mark
        a call as the start of a statement, so the line table alone misses
        some)."""
        if block.start not in self.calls:
            calls, arrays = {}, {}
            for instruction in frame.architecture().disassemble(block.start, block.end - 1):
                targets = [int(found, 16) for found in re.findall(r"0x[0-9a-f]+",
                                                                   instruction["asm"])]
                if targets:
                    line = gdb.find_pc_line(instruction["addr"]).line
                    calls.setdefault(line, []).extend(targets)
                    arrays.setdefault(line, set()).update(
                        name for name, pattern in ARRAY_FUNCTIONS
                        if pattern.search(instruction["asm"]))
            self.calls[block.start] = calls, arrays
        return self.calls[block.start][0]

    def array_operations(self, frame):
        """Which of "new[]", "delete[]" and "new" the statement `frame` is at calls."""
        block, sal = function_block(frame), frame.find_sal()
        if sal.symtab is None or block is None:
            return []
        self._calls_of(frame, block)
        return sorted(self.calls[block.start][1].get(sal.line, ()))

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
        for (_, frame, _, _), call in zip(frames, call_numbers(frames)):
            function = function_name(self.names.short(frame.function().name))
            for symbol, facts, _ in self.variables(frame, function, call):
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
        candidates = frame_variables(self, frames)
        for _, frame, _, _ in frames:
            candidates += [(symbol, facts, None, True)
                           for symbol, facts in self.global_variables(frame)]
        found = []
        for symbol, facts, frame, whole in candidates:
            try:
                value = symbol.value(frame) if frame is not None else symbol.value()
                if facts["storage"] == "reference":
                    value = value.referenced_value()
                if not whole and value.address is not None:
                    whole = self.building(int(value.address))
                path = self.children_paths(value, address, target_type, whole=whole)
                if path is None and binds_into(facts, value, address,
                                               self.names.short(str(target_type)),
                                               target_type.sizeof):
                    path = []
            except (gdb.error, gdb.MemoryError, RuntimeError, TypeError, ValueError):
                continue
            if path is None:
                continue
            indirect = facts["storage"] == "reference" or any("pointee" in step for step in path)
            if not indirect:
                return {**facts, "path": path}
            found.append({**facts, "path": path})
        # Only a reference or a pointer reaches it: not its own variable. A
        # range-for's range holds its elements; the loop's reference one. A
        # smart pointer that owns it says more than a pointer that points to
        # it, which may be one left dangling at its address.
        found.sort(key=lambda facts: (facts["variable"] != RANGE, not owning(facts["path"])))
        return found[0] if found else None

    def inside(self, address, target_type, outer):
        """The nearest object of an outer frame that holds the object at
        `address`, and the steps from it: ((address, type), steps), or None."""
        for outer_address, outer_type in reversed(outer):
            offset = address - outer_address
            if not 0 <= offset < outer_type.sizeof:
                continue
            path = self.path_in(outer_type, offset, target_type)
            if not path and str(target_type) in virtual_bases(outer_type):
                # A virtual base's virtual base: the one subobject of its class.
                path = [{"base": self.names.short(str(target_type)), "virtual": True}]
            # An object made in an array of bytes of it is no subobject of it.
            if path and not any("buffer" in step for step in path):
                return (outer_address, outer_type), path
        return None

    def frame_holding(self, address):
        """The function of ours whose frame holds a place on the stack: the
        stack grows down, so a frame's storage runs from its own stack
        pointer up to its caller's. A place in a frame of the library's is
        counted to the nearest frame of ours outside it."""
        frame = frame_at(address)
        while frame is not None:
            if frame.function() is not None and self.files.ours(frame.find_sal().symtab):
                return function_name(self.names.short(frame.function().name))
            frame = frame.older()
        return None


def frame_variables(places, frames):
    """(symbol, facts, frame, whole) of each variable of our frames, in
    scope there and whose lifetime may have begun (see Places.variables)."""
    found = []
    for (_, frame, _, _), call in zip(frames, call_numbers(frames)):
        function = function_name(places.names.short(frame.function().name))
        found += [(symbol, facts, frame, whole)
                  for symbol, facts, whole in places.variables(frame, function, call)]
    return found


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
        self.output = Output(settings["max_rows"], settings["max_bytes"])
        self.writing = False  # whether the last event was a write
        self.guard = Guard(settings)

    def emit(self, event):
        self.writing = event["kind"] in facts_format.OUTPUT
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
            if rest.startswith("~") or special_kind(name) == "destructor":
                facts["kind"] = "destructor"
                # The deleting destructor calls the complete one, which does
                # the destroying: one operation, not two.
                facts["deleting"] = linkage.endswith("D0Ev")
            elif rest.split("(")[0] == own or special_kind(name) == "constructor":
                facts["kind"] = "constructor"
            else:
                facts["kind"] = "member"
        return facts

    def source_of(self, frame, this_type):
        """The object a move or copy constructor builds from, or an
        assignment assigns from, where its parameter has a name: (address,
        type, "move" or "copy")."""
        block = function_block(frame)
        for symbol in block or []:
            if symbol.is_argument and symbol.name != "this" and symbol.type is not None and \
                    symbol.type.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF) and \
                    str(plain(symbol.type.target())) == str(this_type):
                target = symbol.value(frame).referenced_value()
                kind = "move" if symbol.type.code == gdb.TYPE_CODE_RVALUE_REF else "copy"
                return int(target.address), plain(target.type), kind
        return None

    def reference(self, address, value_type):
        return facts_format.reference(address, str(value_type), value_type.sizeof,
                                      self.names.short(str(value_type)))

    def frames(self):
        """Our frames, innermost first: each as (facts, gdb frame, `this` as
        (address, gdb type) or None, a move's source the same way or None)."""
        found, frame, via = [], gdb.newest_frame(), None
        while frame is not None:
            function = frame.function()
            # A frame without debugging information is none of ours.
            sal = frame.find_sal() if function is not None else None
            if sal is not None and self.files.ours(sal.symtab):
                if found:  # the library's function that this frame called to reach the last
                    found[-1][0]["via"] = via
                via, this = None, self.this_of(frame)
                facts = self.function_facts(frame, this[1] if this else None)
                source = self.source_of(frame, this[1]) \
                    if this and (facts["kind"] == "constructor" or
                                 "::operator=(" in facts["name"]) else None
                # The constructor of ours that this frame calls, if any, or
                # reaches through the library's (a pair's, of a braced list).
                builds = bool(found) and found[-1][0]["function"]["kind"] == "constructor"
                file, line = self.files.place(sal.symtab, line_of(frame) if builds else sal.line)
                # A constructor's frame tells one call from another: an
                # exception may leave it, and a second call at the same
                # place builds another object.
                entry = {"function": facts, "file": file, "line": line,
                         "frame": int(frame.read_register("sp"))
                         if facts["kind"] == "constructor" else None,
                         "this": self.reference(*this) if this else None,
                         "source": facts_format.moved(self.reference(*source[:2]), source[2])
                         if source else None,
                         "arrays": [] if this else self.places.array_operations(frame),
                         "via": None}
                found.append((entry, frame, this, source))
                if function.name.split("(")[0] == "main":
                    break  # what calls main is the C library's
            elif function is not None:
                via = self.names.short(function.name)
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
        if key in self.located and still_stands(self.located[key], frames, self.names):
            return self.located[key]
        facts = {"inside": None, "variable": None, "region": None}
        found = self.places.inside(address, target_type, outer)
        if found:
            facts["inside"] = {"object": self.reference(*found[0]), "path": found[1]}
        else:
            facts["variable"] = self.places.locate(address, target_type, frames)
        if facts["inside"] is None and facts["variable"] is None:
            facts["region"] = memory_region(address)
            facts["by_value"] = any(self.places.calls_by_value(frame, target_type)
                                    for _, frame, _, _ in frames)
            if facts["region"] == "stack":
                facts["frame"] = self.places.frame_holding(address)
                facts["library"] = library_holding(address, self.files, self.names)
            self.unnamed[key] = target_type
        else:
            if facts["variable"] is not None and self.indirect(facts["variable"]):
                facts["region"] = memory_region(address)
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
                continue
            bound = bound_members(key[0], target_type, frame_variables(self.places, frames))
            named += [{"address": start, "type": type_name, "variable": facts}
                      for start, type_name, facts in bound]
            if bound:
                del self.unnamed[key]
        return named

    def _handed_on(self, frames, objects):
        """New places of objects that a smart pointer variable owned when
        last seen, where it no longer does, while no frame works on them:
        `release` lets one go to a pointer, a move or `reset` hands it on;
        and of the walked elements of containers, where one is worked on."""
        named, seen = [], {(found["address"], found["type"]) for found in objects}
        moving = any(found["variable"] and walked(found["variable"]["path"]) for found in objects)
        for key, facts in list(self.located.items()):
            variable = facts["variable"]
            if key in seen or variable is None or not asked_again(variable["path"], moving):
                continue
            try:
                where = self.places.locate(key[0], gdb.lookup_type(key[1]), frames)
            except gdb.error:
                continue
            if where is not None and where != variable:
                named.append({"address": key[0], "type": key[1], "variable": where})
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
        self.places.stop_this = None
        frames = self.frames()
        event = {"kind": kind, "frames": [entry for entry, _, _, _ in frames], **facts}
        if kind in ("write", "throw"):
            # At a throw, where each constructor it may leave is working.
            event["objects"] = self.objects(frames)
            if self.unnamed and frames:
                event["names"] = self.names_of_unnamed(frames)
            if kind == "write" and frames:
                handed = self._handed_on(frames, event["objects"])
                if handed:
                    event["names"] = event.get("names", []) + handed
            event["parameters"] = self.places.parameters(frames)
        self.emit(event)
        if kind == "write":
            self.forget_destroyed(frames)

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
        # Before the libraries are loaded, only the program's own functions
        # are listed: quick to look through.
        Members(self).follow()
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
        try:
            gdb.Breakpoint("*__cxa_rethrow", internal=True)
            catches[gdb.breakpoints()[-1].number] = "rethrow"
        except (gdb.error, RuntimeError):
            run("catch rethrow")
            catches[gdb.breakpoints()[-1].number] = "rethrow"
        run("catch catch")
        catches[gdb.breakpoints()[-1].number] = "catch"
        catches[catch_writes(self)] = "write"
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
        if what in ("throw", "rethrow", "catch"):
            self.exception_stop(what)
            return None
        if isinstance(stop.breakpoints[0], WriteStop):
            stop.breakpoints[0].raise_error()
            return "output"
        entering[0] = not entering[0]  # a system call stops on entry and on return
        return "output" if entering[0] and self.written() else None

    def exception_stop(self, what):
        if what == "throw":
            thrown = thrown_type(self.names)
            self.guard.allocation_failed |= thrown == "std::bad_alloc"
            self.event(what, exception=thrown, thrown=exception_object())
        elif what == "rethrow" and rethrown_by_own_code(self.files):
            self.event("throw", exception=handled_type(self.names), thrown=None, rethrow=True)
        elif what == "catch":
            self.event(what, exception=None)

    def written(self):
        """Records a write(2) the program is entering, if it is to standard
        output; returns whether the output is now past its limits."""
        architecture = gdb.selected_inferior().architecture().name()
        registers = ARGUMENT_REGISTERS.get(architecture)
        if registers is None:
            raise ProbeError(f"cannot read the arguments of write(2) on {architecture}")
        # Read as registers, not through a frame: a write that goes on with
        # a row reads no frame at all, and making the newest costs more than
        # the rest of such a stop.
        fd, buffer, size = (int(gdb.parse_and_eval(f"${register}")) for register in registers)
        if fd != STDOUT or size == 0:
            return False
        # The bytes as written, one character each: the record reads them as UTF-8.
        data = bytes(gdb.selected_inferior().read_memory(buffer, size)).decode("latin-1")
        kept = self.output.within(data)
        if kept is None:
            return True
        if self.writing and self.output.continues_row(kept):
            # Nothing has happened since the write before, and the row's
            # frames are its first write's: a row written a piece at a time
            # costs one reading of the stack.
            self.emit({"kind": "more", "data": kept})
        else:
            self.event("write", data=kept)
        return self.output.add(kept, data)

def main():
    settings = json.loads(pathlib.Path(os.environ["LEARN_PROBE_SETTINGS"]).read_text(
        encoding="utf-8"))
    # A line at a time, so that a gdb killed at a limit leaves what it saw.
    with open(settings["facts"], "w", encoding="utf-8", buffering=1) as facts:
        run_probe(Probe(settings, facts))


def run_probe(probe):
    try:
        main_symbol = gdb.lookup_global_symbol("main")
        # Through the #line map, as every frame's place is: an experiment's
        # main is in its copy, wherever the copied original lies.
        place = None if main_symbol is None else \
            probe.files.place(main_symbol.symtab, main_symbol.line)
        probe.emit({"kind": "start", "main": None if place is None else
                    {"file": place[0], "line": place[1]}})
        probe.record()
    except (ProbeError, gdb.error) as error:
        probe.emit({"kind": "error", "message": str(error)})


if "LEARN_PROBE_SETTINGS" in os.environ:
    main()
