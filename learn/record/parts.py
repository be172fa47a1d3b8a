"""Where inside an object of the program's own class, or inside an array,
the probe finds an object that its type's layout does not place: one that
lives in a standard object among its parts (the value of an optional or
variant member, or of such a member's member), or one made in an array of
bytes."""
import gdb  # pylint: disable=import-error

from learn.record.frames import plain


def inner_path(value, address, descend, short):
    """Steps from `value` to the part of it whose storage holds `address`,
    and on through it as `descend(part)` finds the object there; None where
    no part holds it. Only the layout is read on the way down: a part is
    chosen by its offset, never by what its bytes hold. `short` names a
    base by its class."""
    value_type = plain(value.type)
    start = int(value.address)
    if value_type.code == gdb.TYPE_CODE_ARRAY:
        size = plain(value_type.target()).sizeof
        if size == 1:
            # An array of bytes that a placement new-expression made an object in.
            return [{"buffer": True}]
        if size == 0:
            return None
        index = (address - start) // size
        rest = descend(value[index])
        return None if rest is None else [{"index": index}] + rest
    if value_type.code != gdb.TYPE_CODE_STRUCT:
        return None
    for field in value_type.fields():
        if not laid_out(field):
            continue
        field_type = plain(field.type)
        field_start = start + field.bitpos // 8
        if not field_start <= address < field_start + max(field_type.sizeof, 1):
            continue
        if field.is_base_class:
            part, step = value.cast(field.type), {"base": short(str(field_type))}
        else:
            part, step = value[field.name], {"member": field.name}
        rest = descend(part)
        if rest is not None:
            return [step] + rest
    return None


def standard(value_type):
    """Whether a type is a class of the standard library's. An array's type
    is named by its element's ("std::optional<P> [2]"), and is none."""
    return value_type.code == gdb.TYPE_CODE_STRUCT and str(value_type).startswith("std::")


def held_by_element(array, descend, most):
    """Steps from an array of objects of a class to an object outside it
    that one of its first `most` elements holds (an element of a vector
    that is an array's element), as `descend(element)` finds it; None where
    none does."""
    if plain(plain(array.type).target()).code != gdb.TYPE_CODE_STRUCT:
        return None
    low, high = plain(array.type).range()
    for index in range(low, min(high + 1, low + most)):
        rest = descend(array[index])
        if rest is not None:
            return [{"index": index}] + rest
    return None


def laid_out(field):
    """Whether a field of a class has a place of its own in the class's
    layout: not made by the compiler (a vtable's pointer), and with an offset
    (a virtual base has none: the most derived object places it)."""
    return not field.artificial and getattr(field, "bitpos", None) is not None and \
        not (field.name or "").startswith("_vptr")
