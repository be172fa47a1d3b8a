"""What the probe reads under gdb of where an object is, beyond its
variables: the frame whose storage holds a place on the stack, the block of
a frame's function, the virtual bases of a class, the exception object
being thrown, the standard library's function whose frame holds a local,
and the names the compiler and its runtime give to a
range-for's range and to an array's operator new and delete."""
import re

import gdb  # pylint: disable=import-error

from learn.record.stops import ARGUMENT_REGISTERS


def exception_object():
    """The exception object's address, __cxa_throw's first argument, or None."""
    frame = gdb.newest_frame()
    registers = ARGUMENT_REGISTERS.get(frame.architecture().name())
    if registers is None or not (frame.name() or "").endswith("__cxa_throw"):
        return None
    return int(frame.read_register(registers[0]))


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
