"""The names a structured binding declaration gives to the members of its
own unnamed variable, read from the program's variables. Run inside gdb
only."""
import gdb  # pylint: disable=import-error

from learn.record.frames import plain


def bound_members(address, target_type, candidates):
    """The names a structured binding declaration gives to members of the
    object at `address`, its own unnamed variable: g++ gives each as a
    variable of the member's class at the member's place, and no two
    complete objects of automatic storage overlap. Each as (address, type,
    facts), once its declaration has run; `candidates` are the frames'
    variables, as (symbol, facts, frame, whole)."""
    found = []
    for symbol, facts, frame, whole in candidates:
        if not whole or facts["storage"] != "automatic" or \
                plain(symbol.type).code != gdb.TYPE_CODE_STRUCT:
            continue
        try:
            value = symbol.value(frame)
        except (gdb.error, RuntimeError):
            continue
        if value.address is None:
            continue
        start, member_type = int(value.address), plain(value.type)
        if address <= start and start + member_type.sizeof <= address + target_type.sizeof and \
                (start, str(member_type)) != (address, str(plain(target_type))):
            found.append((start, str(member_type), {**facts, "path": []}))
    return found
