"""Which function and block hold an automatic object at a row: the
places that hold it, each from a row on, as a returned object moves from the
callee's local to its caller's variable."""
import functools
import re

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


def move_on_return(scopes, rows):
    """Moves each later scope of `scopes` to the first row its function's
    own statement writes after the earlier one began: an object that a
    callee returns belongs to its caller once the call has returned, though
    the record may see it there only later, at its destruction. While the
    callee runs, the rows are its own or those of what it calls; a callee
    that calls its caller's function again is not told apart."""
    for earlier, later in zip(scopes, scopes[1:]):
        later["from"] = next((row["row"] for row in rows
                              if earlier["from"] < row["row"] < later["from"] and
                              row["function"] == later["function"]), later["from"])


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
