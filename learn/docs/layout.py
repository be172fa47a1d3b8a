"""C++ laid out anew to fit a narrow column, the same code in fewer columns:
a comment's words rewrapped, a line broken where C++ lets a statement go on,
and a string literal too long for the column cut into adjacent literals,
which C++ joins into one ([lex.string]). Lines that fit are kept as they are.
`tokens` tells what a layout may not change, and `fit` holds itself to it."""
import re
import textwrap

# A C++ token as far as layout is concerned: a literal, a name or a number, an
# operator of two characters, or any other character.
TOKEN = re.compile(r"\"(?:[^\"\\\n]|\\.)*\"|'(?:[^'\\\n]|\\.)*'|\w+"
                   r"|::|<<|>>|->|\+\+|--|[-+*/%&|^!=<>]=|&&|\|\||\S")
LITERAL = re.compile(r"\"(?:[^\"\\\n]|\\.)*\"")
COMMENT = re.compile(r"^(\s*)// ?(.*)$")
# Where a line may break: after these tokens, or before these (the operator
# then begins the next line).
BREAK_AFTER = {"(", ",", "="}
BREAK_BEFORE = {"<<", "+"}
# How much deeper than its statement a broken line goes on.
CONTINUATION = 4


class LayoutError(Exception):
    """A layout that would change the code."""


def tokens(code):
    """What a layout keeps: the tokens of `code`, adjacent string literals as
    one, and each comment as its words."""
    found = []
    for line in code.split("\n"):
        comment = COMMENT.match(line)
        if comment:
            found += [("//", word) for word in comment.group(2).split()]
            continue
        for token in TOKEN.findall(line):
            if token.startswith('"') and found and found[-1][0] == '""':
                found[-1] = ('""', found[-1][1] + token[1:-1])
            else:
                found.append(('""', token[1:-1]) if token.startswith('"') else ("", token))
    return found


def pieces_of(line):
    """The line's code as the pieces that a break may come between: [(text,
    whether a space came before it)]."""
    pieces = []
    at = len(line) - len(line.lstrip())
    for match in TOKEN.finditer(line, at):
        token, spaced = match.group(0), match.start() > at
        if not pieces or token in BREAK_BEFORE or pieces[-1][2] in BREAK_AFTER:
            pieces.append([token, spaced, token])
        else:
            pieces[-1][0] += (" " if spaced else "") + token
            pieces[-1][2] = token
        at = match.end()
    return [(text, spaced) for text, spaced, _ in pieces]


def split_literal(text, column, width):
    """(`text`, a piece that holds a string literal, as the parts it is cut
    into so that each fits from the literal's column, each cut after a space;
    that column), no parts where it needs no cut or cannot be cut to fit."""
    literal = LITERAL.search(text)
    if literal is None:
        return [], column
    lead, body, after = text[:literal.start()], literal.group(0)[1:-1], text[literal.end():]
    under = column + len(lead)
    parts = []
    while under + len(body) + 2 + len(after) > width:
        cuts = [i + 1 for i in range(len(body) - 1)
                if body[i] == " " and body[i + 1] != " " and under + i + 3 <= width]
        if not cuts:
            return [], under
        parts.append(f'{lead}"{body[:cuts[-1]]}"')
        body, lead = body[cuts[-1]:], ""
    return (parts + [f'{lead}"{body}"{after}'] if parts else []), under


def lay(line, pieces, indent, width):
    """The lines of `pieces` after `line`, the line begun: a piece that does
    not fit begins a line at `indent` or, where it is a string, is cut where
    it is, whichever takes fewer lines."""
    for index, (text, spaced) in enumerate(pieces):
        gap = " " if spaced else ""
        if len(line + gap + text) <= width:
            line += gap + text
            continue
        rest, choices = pieces[index + 1:], []
        # On a tie, the break: the string then stays whole where it can.
        for head, column in ((None, indent), (line + gap, len(line + gap))):
            parts, under = split_literal(text, column, width)
            begun = [] if head is not None else [line]
            if parts:
                first = (head if head is not None else " " * column) + parts[0]
                choices.append(begun + [first] + [" " * under + part for part in parts[1:-1]]
                               + lay(" " * under + parts[-1], rest, indent, width))
            elif head is None:
                choices.append(begun + lay(" " * column + text, rest, indent, width))
        return min(choices, key=len)
    return [line]


def fit(code, width):
    """`code` laid out so that each line fits in `width` columns where it can;
    raises LayoutError where the layout would change the code."""
    out, comment = [], []

    def flush():
        if comment and any(len(line) > width for line in comment):
            indent = COMMENT.match(comment[0]).group(1)
            words = " ".join(COMMENT.match(line).group(2) for line in comment)
            out.extend(textwrap.wrap(words, width, initial_indent=indent + "// ",
                                     subsequent_indent=indent + "// ",
                                     break_long_words=False, break_on_hyphens=False))
        else:
            out.extend(comment)
        comment.clear()

    for line in code.split("\n"):
        match = COMMENT.match(line)
        if match and (not comment or COMMENT.match(comment[0]).group(1) == match.group(1)):
            comment.append(line)
            continue
        flush()
        if match:
            comment.append(line)
        elif len(line) <= width or "//" in line or line.lstrip().startswith("#"):
            # A line with a comment after its code, or a directive, is kept
            # whole: a break there would change what it means.
            out.append(line)
        else:
            indent = len(line) - len(line.lstrip())
            pieces = pieces_of(line)
            out.extend(lay(" " * indent + pieces[0][0], pieces[1:], indent + CONTINUATION,
                           width))
    flush()
    laid = "\n".join(out)
    if tokens(laid) != tokens(code):
        raise LayoutError(f"laying out this code to {width} columns would change it: {code!r}")
    return laid
