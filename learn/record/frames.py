"""What the probe reads under gdb of where an object is, beyond its
variables: the frame whose storage holds a place on the stack and the line
it is at, the block of a frame's function and the braces of a block, the
type of an exception, the virtual bases of a class, the exception object
being thrown, the standard library's function whose frame holds a local,
the names the compiler and its runtime give to a range-for's range and to an
array's operator new and delete, which call of its function each frame is,
and whether the variable that gave an object its place still holds it."""
import pathlib
import re

import gdb  # pylint: disable=import-error

from learn.record.scopes import declared_block, function_name
from learn.record.stops import ARGUMENT_REGISTERS


def rethrown_by_own_code(files):
    """Whether the program's own `throw;` called __cxa_rethrow, not the
    runtime's std::terminate, which rethrows to tell what it ends on."""
    caller = gdb.newest_frame().older()
    while caller is not None and (caller.name() or "").endswith("__cxa_rethrow"):
        caller = caller.older()  # AddressSanitizer's own stands in front
    return caller is not None and caller.function() is not None and \
        files.ours(caller.find_sal().symtab)


def exception_object():
    """The exception object's address, __cxa_throw's first argument, or None."""
    frame = gdb.newest_frame()
    registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
    if registers is None or not (frame.name() or "").endswith("__cxa_throw"):
        return None
    return int(frame.read_register(registers[0]))


def lasting(symbol):
    """"static" or "thread" for a variable of static or thread storage
    duration, else None. gdb reads a `thread_local`'s address by a
    computation that needs no frame (the thread's own storage), an automatic
    variable's by one that needs its frame."""
    if symbol.addr_class == gdb.SYMBOL_LOC_STATIC:
        return "static"
    if symbol.addr_class == gdb.SYMBOL_LOC_COMPUTED and not symbol.needs_frame:
        return "thread"
    return None


# g++'s reference to a range-for's range; its other names only reach into it.
RANGE = "__for_range"
# The type g++ gives a name a structured binding declares for an element of a
# tuple-like type E: a reference to std::tuple_element<I, E>::type.
TUPLE_BINDING = re.compile(r"std::tuple_element<\d+, (.*)>::type *&&?$")
# The Itanium C++ ABI's names of every operator new[] and operator delete[],
# and of operator new, which tells a statement that also makes a single object.
ARRAY_FUNCTIONS = (("new[]", re.compile(r"<_Zna[mj]")), ("delete[]", re.compile(r"<_Zda")),
                   ("new", re.compile(r"<_Znw[mj]")))


def plain(value_type):
    return value_type.strip_typedefs().unqualified()


def function_block(frame):
    """The block of the function `frame` is in, or None."""
    block = frame.block()
    while block is not None and block.function is None:
        block = block.superblock
    return block


# Instructions that may end the straight run of code from a call (x86-64's
# and AArch64's returns and jumps): past one, the code that follows in memory
# may not be what runs next.
LEAVES = re.compile(r"^\s*(ret|j[a-z]+|b|b\.[a-z]+|br|bx|blr|cbn?z|tbn?z|hlt|ud2)\b")


def line_of(frame):
    """The line of the statement whose call of a constructor `frame` is
    at. g++ gives the code that builds a braced list's elements the line of
    the function's closing brace, though the statement that follows it in
    the same straight run of code is the one they belong to; a call from the
    closing brace itself runs on to a jump or the function's return first."""
    sal = frame.find_sal()
    block = function_block(frame)
    if block is None or sal.symtab is None or frame.pc() >= block.end:
        return sal.line
    closing = gdb.find_pc_line(block.end - 1).line
    if sal.line != closing:
        return sal.line
    architecture, address = frame.architecture(), frame.pc()
    for instruction in architecture.disassemble(address, block.end - 1, 64):
        if LEAVES.match(instruction["asm"]):
            break
        line = gdb.find_pc_line(instruction["addr"]).line
        if line != closing:
            return line if 0 < line < closing else sal.line
    return sal.line


def virtual_bases(value_type):
    """The names of the virtual bases of `value_type`, direct or not."""
    found = set()
    for field in plain(value_type).fields():
        if field.is_base_class:
            if getattr(field, "bitpos", None) is None:
                found.add(str(plain(field.type)))
            found |= virtual_bases(field.type)
    return found


def frame_at(address):
    """The frame whose storage (its stack pointer up to its caller's) holds a place, or None."""
    frame = gdb.newest_frame()
    while frame is not None:
        older = frame.older()
        low = int(frame.read_register("sp"))
        high = int(older.read_register("sp")) if older is not None else None
        if low <= address and (high is None or address < high):
            return frame
        frame = older
    return None


def library_holding(address, files, names):
    """The function of the standard library whose own frame holds a place
    on the stack, as std::swap's holds its local ('std::swap'), or None;
    `files` tells the program's own sources, `names` shortens a name."""
    frame = frame_at(address)
    if frame is None or frame.function() is None or files.ours(frame.find_sal().symtab):
        return None
    name = names.short(frame.function().name).split("(")[0]
    return re.sub(r"<.*>$", "", name) if name.startswith("std::") else None


def braces_around(symbol, files, texts):
    """[first, last] lines, in the sources as built, of the braces around
    a variable's declaration, or None; `texts` keeps each file's text read."""
    if not symbol.is_variable or symbol.name.startswith("__") or not symbol.line or \
            symbol.symtab is None:
        return None
    name = symbol.symtab.fullname()
    if name not in texts:
        try:
            texts[name] = pathlib.Path(name).read_text(encoding="utf-8", errors="replace")
        except OSError:
            texts[name] = ""
    span = declared_block(texts[name], symbol.line, symbol.name)
    return span and [files.place(symbol.symtab, line)[1] for line in span]


def code_lines(block, files):
    """[first, last] line of a block's code, in the sources as built."""
    first = gdb.find_pc_line(block.start)
    last = gdb.find_pc_line(block.end - 1)
    return [files.place(first.symtab, first.line)[1], files.place(last.symtab, last.line)[1]]


def type_named(info, names):
    """The type that the type_info at `info` names, demangled by gdb and
    shortened by `names`, or None."""
    try:
        pointer = gdb.lookup_type("char").pointer()
        # A type_info is its virtual table's address, then its mangled name.
        name_at = gdb.Value(info + pointer.sizeof).cast(pointer.pointer()).dereference()
        mangled = name_at.string()
        said = gdb.execute(f"demangle -l c++ -- _ZTS{mangled.lstrip('*')}",
                           to_string=True).strip()
    except (gdb.error, gdb.MemoryError, UnicodeDecodeError):
        return None
    prefix = "typeinfo name for "
    return names.short(said[len(prefix):]) if said.startswith(prefix) else None


def thrown_type(names):
    """The type being thrown, from the type_info that __cxa_throw is
    given, or None where it cannot be read."""
    frame = gdb.newest_frame()
    registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
    # AddressSanitizer stands its own __cxa_throw in front of the runtime's.
    if registers is None or not (frame.name() or "").endswith("__cxa_throw"):
        return None
    return type_named(int(frame.read_register(registers[1])), names)


def handled_type(names):
    """The type of the exception being handled, as `throw;` rethrows it,
    from the C++ runtime's own answer; None where it cannot be read."""
    try:
        info = int(gdb.parse_and_eval("(long)__cxa_current_exception_type()"))
    except (gdb.error, RuntimeError):
        return None
    return type_named(info, names) if info else None


def call_numbers(frames):
    """Which call of its function each frame is, 1 for the outermost:
    a recursive function's frames each hold their own locals."""
    numbers, seen = [], {}
    for _, frame, _, _ in reversed(frames):
        key = frame.function().linkage_name or frame.function().name
        seen[key] = seen.get(key, 0) + 1
        numbers.append(seen[key])
    return list(reversed(numbers))


def owning(path):
    """Whether the steps of a place go through a smart pointer that owns the object."""
    return any(step.get("pointee") == "owns" for step in path)


def still_stands(facts, frames, names):
    """Whether the variable that gave an object its place is in a frame that
    runs and still holds it: a local returned by the named return value
    optimisation is not, nor, once moved from, a smart pointer, nor a
    pointer, which a smart pointer may take the object from or give it to,
    nor a container, whose move or swap hands its storage to another."""
    variable = facts["variable"]
    if variable is not None and any("pointee" in step or "element" in step
                                    for step in variable["path"]):
        return False  # a move, `release`, `reset` or `swap` hands it on to another
    if variable is None or variable["storage"] not in ("automatic", "parameter"):
        return True
    running = {(function_name(names.short(frame.function().name)), call)
               for (_, frame, _, _), call in zip(frames, call_numbers(frames))}
    return (variable["function"], variable.get("call", 1)) in running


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


def binds_into(facts, value, address, type_name, size):
    """Whether a name that a structured binding declaration of a tuple-like
    type declares refers into the object at `address`, of that type: the
    declaration's own variable, which `get` was given."""
    return facts.get("binding") == type_name and value.address is not None and \
        0 <= int(value.address) - address < size


def through_owned(places, smart, pointer, address, target_type, depth):
    """Steps from the smart pointer `smart`, whose pointer is `pointer`, to
    the object at `address` that a member of the object it owns holds, as a
    list's node owns the next; the first step is the pointee's, as a
    pointer's to the object itself is. None where it holds none. A weak_ptr
    is asked too: the caller knows it owns nothing."""
    if not str(plain(smart.type)).startswith(("std::unique_ptr<", "std::shared_ptr<")) or \
            plain(pointer.type).code != gdb.TYPE_CODE_PTR:
        return None
    try:
        pointee = plain(pointer.type.target())
        if int(pointer) == 0 or pointee.code != gdb.TYPE_CODE_STRUCT or \
                str(pointee).startswith("std::"):
            return None
        rest = places.member_path(pointer.dereference(), address, target_type, depth)
    except (gdb.error, gdb.MemoryError, RuntimeError):
        return None
    return None if rest is None else [{"pointee": "points"}] + rest


def memory_region(address):
    """Which of the program's memory holds `address`: "stack", "static" (its
    own image) or "heap" (anything else)."""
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
