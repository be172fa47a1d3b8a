"""What the checks read of a Markdown document: its generated parts, its
fenced blocks, and its prose (the rest), with the inline code, the pictures'
alternative texts and the Mermaid diagrams in it."""
import re

GENERATED = re.compile(r"<!-- generated: ([\w-]+) -->\n(.*?)<!-- end: \1 -->", re.S)
FENCE = re.compile(r"^(`{3,}|~{3,})([^\n]*)\n(.*?)^\1[ \t]*$", re.M | re.S)
CODE = re.compile(r"(`+)(.+?)\1", re.S)
PICTURE = re.compile(r"!\[([^\]]*)\]\(")
# The columns of a code block's line that a phone shows whole: the renderer
# (learn/browser/render_docs.cjs) fails a wider line, and finds 41 at 400 px;
# what the documents' parts are made to fit, with a column to spare.
CODE_COLUMNS = 40


def generated(text, name):
    """The body of the generated part NAME, or None where the text marks none."""
    found = [match.group(2) for match in GENERATED.finditer(text) if match.group(1) == name]
    return found[0] if found else None


def part_names(text):
    """The names of the generated parts that `text` marks, in its order."""
    return [match.group(1) for match in GENERATED.finditer(text)]


def replace_generated(text, name, body):
    return GENERATED.sub(lambda match: match.group(0) if match.group(1) != name else
                         f"<!-- generated: {name} -->\n{body}<!-- end: {name} -->", text)


def hand_written(text):
    """The text without its generated parts, which their own check holds."""
    return GENERATED.sub("", text)


def blocks(text):
    """[(info string, body)] of the fenced blocks, a Mermaid diagram's info
    string being "mermaid"."""
    return [(match.group(2).strip(), match.group(3)) for match in FENCE.finditer(text)]


def prose(text):
    """The text without its fenced blocks."""
    return FENCE.sub("", text)


def code_spans(text):
    """The inline code of prose, each span's text with its padding trimmed."""
    return [match.group(2).strip() for match in CODE.finditer(text)]


def pictures(text):
    """The alternative texts of prose's pictures."""
    return PICTURE.findall(text)


def sequence_diagrams(text):
    """The bodies of the Mermaid sequence diagrams."""
    return [body for info, body in blocks(text) if info == "mermaid" and
            re.search(r"^\s*sequenceDiagram\s*$", body, re.M)]
