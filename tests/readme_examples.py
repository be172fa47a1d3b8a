#!/usr/bin/env python3
"""Makes, from a README's C++ examples, a program that runs them and checks
every result the README states, so that a promise there is tested like the
code it describes.

A result is stated by a C++ literal (a string, or a list of strings in
braces) written after the code that gives it: in a ```cpp block, as a
comment after the statement, on its last line, `CODE;  // RESULT`, or alone
on the line right after it, so that a long example still fits a narrow
screen; in the prose, as `CODE` is `RESULT`, `CODE`, which is `RESULT`, or
`CODE` writes `RESULT`. Prose may follow the literal after a comma or a
colon, and go on in comment lines of its own below it. The result is the
code's value or, for code that gives none, what it writes to std::cout
("writes" is for the reader). A statement may span lines: it begins after a
line that ends with `;`, `{` or `}`, or after a blank or comment line. Each
```cpp block is one of:

- a program, which defines main: it is run whole, and what it writes must be
  the ```text block that follows it, if one does;
- examples, which name utilities:: and run in order as one function body;
- declarations, which name nothing of utilities:: and so are the library's
  own: each, on one line or more up to its `;`, must declare the very
  function or object the library does.

A comment after code, or on the line after a statement, that states no
result this way is an error, so that no example is left unchecked by being
written another way.

  readme_examples.py README.md OUTPUT.cpp
"""
import argparse
import pathlib
import re
import sys

FENCE = re.compile(r"^ {0,3}```\s*(\w*)")
STRING = r'"(?:[^"\\\n]|\\.)*"'
LITERAL = re.compile(rf"(?:{STRING}(?:\s*{STRING})*|\{{\s*(?:{STRING}(?:\s*,\s*{STRING})*)?\s*\}})")
PROSE = re.compile(r"`([^`]+\([^`]*)`(?:,\s+which)?\s+(is|writes)\s+`([^`]+)`")
STATED_REST = re.compile(r"(?:$|[,:])")
DECLARED_NAME = re.compile(r"(\w+)\s*(?:\(|;$)")


class ExtractError(Exception):
    """An example that cannot be read as one, said in one line with its place."""


def blocks(lines):
    """Every fenced block: (language, number of its first line, its lines)."""
    found, open_block = [], None
    for number, line in enumerate(lines, 1):
        fence = FENCE.match(line)
        if open_block is None and fence:
            open_block = (fence.group(1), number + 1, [])
        elif open_block is not None and line.lstrip().startswith("```"):
            found.append(open_block)
            open_block = None
        elif open_block is not None:
            open_block[2].append(line)
    return found


def split_comment(line):
    """The code of a C++ line and its // comment (None if it has none)."""
    quote = None
    for index, char in enumerate(line):
        if quote:
            if char == "\\":
                continue
            if char == quote and line[index - 1] != "\\":
                quote = None
        elif char in "\"'":
            quote = char
        elif line.startswith("//", index):
            return line[:index], line[index + 2:]
    return line, None


def stated(text, where):
    """The C++ literal that `text` begins with, the rest being prose."""
    text = text.strip()
    if text.startswith("writes "):
        text = text[len("writes "):].lstrip()
    literal = LITERAL.match(text)
    if not literal or not STATED_REST.match(text[literal.end():]):
        raise ExtractError(f"{where}: the comment after the code states no result as a C++ "
                           f"literal (\"...\" or {{\"...\", ...}}): {text}")
    return literal.group(0)


def c_string(text):
    """`text` as a C++ string literal."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'"{escaped}"'


def check(place, code, literal):
    """The C++ statement that checks `code` against the stated `literal`."""
    return (f"::readme::expect({c_string(place)}, {c_string(code)}, "
            f"[&]() -> decltype(auto) {{ return {code}; }}, "
            f"::readme::Stated<std::decay_t<decltype({code})>>{{{literal}}});")


def body(path, first, lines):
    """The lines of a program or of examples, one for each of the README's, a
    statement whose result is stated turned into its check."""
    out = []
    # The lines of the statement that the line before ended, if it stated no result.
    start, unstated = 0, range(0)

    def checked(statement, comment, where):
        begin, end = statement.start, statement.stop - 1
        code = " ".join(split_comment(line)[0].strip() for line in lines[begin:end + 1])
        if not code.endswith(";"):
            raise ExtractError(f"{where}: a stated result must follow a statement: "
                               "CODE;  // RESULT, or the comment alone on the line after it")
        indent = lines[begin][:len(lines[begin]) - len(lines[begin].lstrip())]
        out[begin] = indent + check(f"{path}:{first + begin}", code[:-1].strip(),
                                    stated(comment, where))
        out[begin + 1:end + 1] = [""] * (end - begin)

    for index, line in enumerate(lines):
        code, comment = split_comment(line)
        out.append(line)
        where = f"{path}:{first + index}"
        if not code.strip():
            if comment is not None and unstated:
                checked(unstated, comment, where)
            start, unstated = index + 1, range(0)
            continue
        unstated = range(0)
        if comment is not None:
            checked(range(start, index + 1), comment, where)
        elif code.rstrip().endswith(";"):
            unstated = range(start, index + 1)
        if code.rstrip().endswith((";", "{", "}")):
            start = index + 1
    return out


def declarations(path, first, lines):
    """The names that a block of declarations declares, each with its first line."""
    names, pending = [], []
    for number, line in enumerate(lines + [""], first):
        if not line.strip():
            if pending:
                raise ExtractError(f"{path}:{pending[0][0]}: a declaration of the library "
                                   f"must end with ';': {' '.join(text for _, text in pending)}")
            continue
        pending.append((number, line.strip()))
        if not line.rstrip().endswith(";"):
            continue
        text = " ".join(part for _, part in pending)
        name = DECLARED_NAME.findall(text)
        if not name:
            raise ExtractError(f"{path}:{pending[0][0]}: not a declaration of the library: {text}")
        names.append((pending[0][0], name[-1] if text.startswith("extern ") else name[0]))
        pending = []
    return names


def prose_checks(path, text):
    """The checks of the results that the prose states, each with its #line."""
    out = []
    for match in PROSE.finditer(text):
        number = text.count("\n", 0, match.start()) + 1
        where = f"{path}:{number}"
        out += [f'#line {number} "{path}"',
                check(where, match.group(1), stated(match.group(3), where))]
    return out


def cpp_block(path, found, index):
    """The C++ of the cpp block found[index], and the call in main that runs
    it (None for declarations)."""
    _, first, block = found[index]
    text = "\n".join(block)
    line = f'#line {first} "{path}"'
    if re.search(r"\bint main\(\)", text):
        name = f"readme_program_{first}"
        renamed = [re.sub(r"\bint main\(\)", f"static void {name}()", row) for row in block]
        after = found[index + 1] if index + 1 < len(found) else None
        if after and after[0] == "text":
            shown = c_string("".join(row + "\n" for row in after[2]))
            call = f'::readme::expectOutput("{path}:{first}", {name}, {shown});'
        else:
            call = f"::readme::quietly({name});"
        return [line] + body(path, first, renamed) + [""], call
    if "utilities::" in text:
        name = f"readme_examples_{first}"
        return ([f"static void {name}() {{", line] + body(path, first, block) + ["}", ""],
                f"::readme::quietly({name});")
    out = ["namespace utilities {", line] + block + ["}  // namespace utilities"]
    # An overload instead of the library's own declaration makes the name
    # ambiguous here, and another type fails the redeclaration.
    for number, name in declarations(path, first, block):
        out += [f'#line {number} "{path}"',
                f"using readme_declared_{number} = decltype(utilities::{name});"]
    return out + [""], None


def program(readme):
    """The C++ program that checks every result `readme` states."""
    lines = readme.read_text(encoding="utf-8").split("\n")
    path = str(readme)
    found = blocks(lines)
    prose = list(lines)
    for _, first, block in found:
        prose[first - 2:first + len(block)] = [""] * (len(block) + 2)
    out = ["// Made by readme_examples.py from " + path + "; do not edit.",
           "#include <cstdint>", "#include <functional>", "#include <string>",
           "#include <type_traits>", "#include <vector>", "",
           '#include "readme_examples.h"', '#include "utilities/utilities.h"', ""]
    calls = []
    for index, (language, _, _) in enumerate(found):
        if language == "cpp":
            code, call = cpp_block(path, found, index)
            out += code
            calls += [call] if call else []
    out += ["static void readme_prose() {", "using namespace utilities;"]
    out += prose_checks(path, "\n".join(prose)) + ["}", ""]
    calls.append("::readme::quietly(readme_prose);")
    out += ["int main() {"] + calls + [f"return ::readme::finish({c_string(path)});", "}", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("readme", type=pathlib.Path, help="the Markdown file of the examples")
    parser.add_argument("output", type=pathlib.Path, help="the C++ program to write")
    args = parser.parse_args()
    try:
        made = program(args.readme)
    except (ExtractError, OSError) as error:
        sys.exit(f"readme_examples.py: {error}")
    if not args.output.exists() or args.output.read_text(encoding="utf-8") != made:
        args.output.write_text(made, encoding="utf-8")


if __name__ == "__main__":
    main()
