"""What the probe works out from the names and numbers gdb gives, without
gdb, so that it is tested without it: the parts of a qualified name, which
functions are a class's own constructors and destructors, and whether three
pointers can be a vector's."""
import re

# The most bytes of storage a vector is believed to hold: past it, its
# pointers are taken to be bytes that hold no vector.
MAX_STORAGE = 1 << 32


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


def declared_name(declaration):
    """'Note &Note::operator=(Note const&);' -> 'Note::operator=(Note const&)',
    'void Box<D>::Box();' -> 'Box<D>::Box()': a function's name and
    parameters, from a declaration as gdb lists it."""
    text = declaration.strip().rstrip(";")
    depth, start = 0, 0
    for index, char in enumerate(text):
        if char in "<[":
            depth += 1
        elif char in ">]":
            depth -= 1
        elif char == "(" and depth == 0 and not text[:index].endswith("operator"):
            return text[start:] if text.endswith(")") else None
        elif char in " &*" and depth == 0:
            start = index + 1
    return None


def special_member(name):
    """'constructor', 'destructor' or 'assignment' where `name`, as
    declared_name gives it, is a class's own constructor, destructor or
    assignment operator; else None."""
    scopes = split_scope(name.split("(")[0]) if name else []
    if len(scopes) < 2:
        return None
    own, last = (re.sub(r"<.*", "", scope) for scope in scopes[-2:])
    if last == own:
        return "constructor"
    if last == "~" + own:
        return "destructor"
    if last == "operator=":
        return "assignment"
    return None


def class_of(name):
    """'Box<D>::Box(const Box<D>&)' -> 'Box<D>'."""
    return "::".join(split_scope(name.split("(")[0])[:-1])


def vector_bounds(low, used, high, size):
    """Whether three pointers can be a vector's of elements of `size` bytes:
    in order, whole elements apart, and of a size memory can hold."""
    return size > 0 and low <= used <= high and high - low <= MAX_STORAGE and \
        (high - low) % size == 0 and (used - low) % size == 0


# gdb's text of a std::function's manager, whose template argument is the
# type of its target: "0x... <std::_Function_handler<int (), Pace>::_M_manager(...)>".
HANDLER = re.compile(r"_Function_handler<.*?\)\s*,\s*(.+?)\s*>::_M_manager")


def holds_target(manager, type_name):
    """Whether a std::function whose manager gdb shows as `manager` has a
    target of type `type_name` (gdb's name of a closure's class is
    "struct {...}", the manager's names its lambda)."""
    found = HANDLER.search(manager)
    if found is None:
        return False
    held = found.group(1)
    return held == type_name or ("<lambda" in held or "{lambda" in held) and "{...}" in type_name


def owns_step(type_name):
    """The step from a smart pointer of type `type_name` to what it owns: a
    `std::shared_ptr` shares it with any others, and the last of them
    destroys it, where a `std::unique_ptr` owns it alone."""
    if type_name.startswith("std::shared_ptr<"):
        return {"pointee": "owns", "shared": True}
    return {"pointee": "owns"}


# A key that names a map's element: a number, a character, a truth value,
# an enumerator or a string, as gdb prints them.
KEY = re.compile(r'-?\d+|\d+ \'(?:[^\'\\]|\\.)+\'|true|false|[A-Za-z_][\w:]*|"(?:[^"\\]|\\.)*"')


def key_text(printed):
    """The text of a map's key, as gdb prints it, where it is short and
    plain enough to name an element by: a map holds one element of each
    key at a time, which keeps it while the element lives, whatever else
    the map gains or loses; None for any other key."""
    if len(printed) > 32 or not KEY.fullmatch(printed):
        return None
    # A char is printed with its code first: "65 'A'".
    return printed.split(" ", 1)[1] if re.fullmatch(r"\d+ '.*'", printed) else printed


def walked(path):
    """Whether a path reaches an element that the probe finds by walking its
    container's printer (a list's, a set's, a deque's): one whose index
    changes as the container gains or loses others, and that a list's
    `splice` hands to another list, with no write of its own."""
    return any("element" in step and "storage" not in step and "key" not in step
               for step in path)


def asked_again(path, moving):
    """Whether an object last seen at the end of `path` is asked where it
    is at a stop that does not work on it: what a variable's own smart
    pointer owned, which `release`, a move or `reset` hands on, and, where
    the stop works on another walked element (`moving`), a walked element."""
    return [step.get("pointee") for step in path] == ["owns"] or moving and walked(path)
