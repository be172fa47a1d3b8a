"""Which function and block hold an automatic object at a row: the
places that hold it, each from a row on, as a returned object moves from the
callee's local to its caller's variable."""
import functools
import re

from . import facts as facts_format
from .members import split_scope


def function_name(name):
    """A function's own name, as a place names its function by: 'D::useU(U&)'
    -> 'useU', 'makeD()' -> 'makeD'; a lambda's or a functor's function call
    operator, 'main::{lambda(T*)#1}::operator()(T*) const' -> 'operator()'."""
    if "::operator()(" in name or name.startswith("operator()("):
        return "operator()"
    return split_scope(name.split("(")[0])[-1]


def scope_at(scopes, row):
    """The place of `scopes` ((first row seen, place), in order) in force at `row`."""
    return next((place for since, place in reversed(scopes) if since <= row),
                scopes[0][1] if scopes else None)


def move_on_return(scopes, rows, stacks=None):
    """Moves each later scope of `scopes` to the first row after the earlier
    one began at which the callee's call has returned, as the rows' `stacks`
    show (see `call_running`): an object that a callee returns belongs to
    its caller once the call has returned, though the record may see it
    there only later, at its destruction. Without the stacks, to the first
    row its caller's own statement writes; a callee that calls its caller's
    function again is not told apart then."""
    for earlier, later in zip(scopes, scopes[1:]):
        running = call_running(stacks or {}, earlier["from"], earlier["function"],
                               later["function"])
        later["from"] = next((row["row"] for row in rows
                              if earlier["from"] < row["row"] < later["from"] and
                              (row["function"] == later["function"] if running is None
                               else not running(row["row"]))), later["from"])


def call_running(stacks, since, callee, caller):
    """Whether the call of `callee` from `caller` that stood at row `since`
    still runs at a row, by {row: ((function, line), ...) of its frames,
    outermost first}: while it does, the frames outside it stand at the
    lines they stood at, and the callee's is still there. A later call
    from another line is another; one from the same line, as a loop's, is
    not told apart. None where the row `since` shows no such call."""
    stack = stacks.get(since, ())
    depth = next((index for index in range(1, len(stack))
                  if function_name(stack[index][0]) == callee and
                  function_name(stack[index - 1][0]) == caller), None)
    if depth is None:
        return None
    return lambda row: stacks.get(row, ())[:depth] == stack[:depth] and \
        len(stacks.get(row, ())) > depth and stacks[row][depth][0] == stack[depth][0]


# A declaration in a statement's own parentheses ('for (T x; ...)', 'if (T x
# = ...)') belongs to that statement's scope, not to the braces around it.
CONDITION = re.compile(r"\b(?:for|if|while|switch|catch)\s*\(")


@functools.lru_cache(maxsize=16)
def brace_pairs(text):
    """((opening offset, closing offset), ...) of the braces of C++ source
    `text`, past comments and string and character literals: read once for
    all the blocks of a file."""
    pairs, opened, index = [], [], 0
    while index < len(text):
        char = text[index]
        if text.startswith("//", index):
            index = text.find("\n", index)
            index = len(text) if index < 0 else index
        elif text.startswith("/*", index):
            index = text.find("*/", index + 2)
            index = len(text) if index < 0 else index + 2
            continue
        elif char == 'R' and text.startswith('R"', index) and \
                not (index and (text[index - 1].isalnum() or text[index - 1] == "_")):
            raw = re.match(r'R"([^()\\\s]{0,16})\(', text[index:])
            if raw:
                end = text.find(f'){raw.group(1)}"', index)
                index = len(text) if end < 0 else end + len(raw.group(1)) + 1
        elif char in "\"'" and not (char == "'" and index and text[index - 1].isalnum()):
            # A ' after a digit or a letter separates digits (1'000).
            index += 1
            while index < len(text) and text[index] not in (char, "\n"):
                index += 2 if text[index] == "\\" else 1
        elif char == "{":
            opened.append(index)
        elif char == "}" and opened:
            pairs.append((opened.pop(), index))
        index += 1
    return tuple(pairs)


def declared_block(text, line, variable):
    """[first, last] lines (from 1) of the innermost braces of `text` around
    the declaration of `variable` on `line`, or None where it is not found
    there or is declared in a statement's parentheses."""
    lines = text.split("\n")
    if not 0 < line <= len(lines):
        return None
    found = re.search(rf"(?<![\w.]){re.escape(variable)}\b", lines[line - 1])
    if found is None or CONDITION.search(lines[line - 1][:found.start()]):
        return None
    at = sum(len(each) + 1 for each in lines[:line - 1]) + found.start()
    around = [(opening, closing) for opening, closing in brace_pairs(text)
              if opening < at < closing]
    if not around:
        return None
    opening, closing = max(around)
    return [text.count("\n", 0, opening) + 1, text.count("\n", 0, closing) + 1]


def jumped_from(jump, cause, event):
    """Whether the `goto` or `return` ran in the call of `cause`'s frame,
    which its depth tells from another call of the same function."""
    return cause["function"]["name"] == jump["function"] and \
        jump.get("depth", 0) in (0, len(event["frames"]) - event["frames"].index(cause))


def jumps_of(events):
    """{index of a write: the `goto` that ran before it} for the writes
    between a `goto` and the next event that is neither a write nor a
    destructor's start: those of the destructors of the blocks it leaves."""
    jumps, jump, index = {}, None, -1
    for event in events:
        if event["kind"] in facts_format.OUTPUT:
            index += 1
            if jump is not None:
                jumps[index] = jump
        elif event["kind"] != "destroy":
            jump = event if event["kind"] == "jump" else None
    return jumps


def held_outside(place):
    """Whether `place` reaches out of its variable's own storage, as a vector
    member's element does, or what a pointer member owns: the variable's
    block does not end such an object. What an array's element holds is
    destroyed with the element, on the line g++ gives the array's cleanup."""
    path = place["path"]
    return not (path and "index" in path[0]) and \
        any(set(step) - {"index", "member", "base", "virtual"} for step in path)
