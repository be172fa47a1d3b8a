"""python3 -m learn.docs.excerpt update|check DOCUMENT SOURCE --build FOLDER:
writes, or checks, the document's generated part `program`: the functions of
the demonstration's driver that make the transcript, `makeD` and `main`,
copied from SOURCE whole, comments included, and laid out to fit a phone's
column (learn.docs.layout: the same code, broken into shorter lines)."""
import argparse
import pathlib
import re
import sys

from . import layout, markdown, refresh

PART = "program"
FUNCTIONS = ("makeD", "main")


class ExcerptError(Exception):
    """A function that the source does not define, or a document with no place for it."""


def function(source, name):
    """The definition of the function `name` in `source`: from its first line,
    at the left margin, to the brace that closes it there."""
    start = re.search(rf"^[^\s#/][^\n;]*\b{re.escape(name)}\([^;\n]*\)\s*{{$", source, re.M)
    if start is None:
        raise ExcerptError(f"the driver defines no function {name}() at the left margin")
    end = re.compile(r"^}$", re.M).search(source, start.end())
    if end is None:
        raise ExcerptError(f"{name}() has no closing brace at the left margin")
    return source[start.start():end.end()]


def excerpt(source, path):
    """The part's Markdown: FUNCTIONS, in that order, in one C++ block headed
    by the source's `path`, each line made to fit a phone's column."""
    code = "\n\n".join(function(source, name) for name in FUNCTIONS)
    try:
        code = layout.fit(code, markdown.CODE_COLUMNS)
    except layout.LayoutError as error:
        raise ExcerptError(str(error)) from error
    return f"```cpp\n// {path}\n{code}\n```\n"


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m learn.docs.excerpt",
                                     description=__doc__.split(":", 1)[1].strip())
    parser.add_argument("command", choices=("update", "check"))
    parser.add_argument("document", type=pathlib.Path)
    parser.add_argument("source", type=pathlib.Path, help="the driver's source file")
    parser.add_argument("--build", required=True,
                        help="the build folder whose refresh the failure names")
    arguments = parser.parse_args(argv)
    try:
        text = arguments.document.read_text(encoding="utf-8")
        source = arguments.source.read_text(encoding="utf-8")
        shown = markdown.generated(text, PART)
        if shown is None:
            raise ExcerptError(f"{arguments.document} marks no generated part '{PART}'")
        made = excerpt(source, shown_path(arguments.source))
    except (ExcerptError, OSError) as error:
        print(f"learn.docs.excerpt: {error}", file=sys.stderr)
        return 2
    if arguments.command == "update":
        if made != shown:
            arguments.document.write_text(markdown.replace_generated(text, PART, made),
                                          encoding="utf-8")
        return 0
    if made != shown:
        print(f"FAIL {arguments.document}: the generated part '{PART}' is not the code of "
              f"{', '.join(FUNCTIONS)} in {arguments.source}; refresh every generated part "
              f"with: {refresh.command(arguments.build)}")
        return 1
    print(f"{arguments.document} shows {', '.join(FUNCTIONS)} as {arguments.source} has them")
    return 0


def shown_path(source):
    """The source's path as the reader finds it in the project."""
    path = source.resolve()
    return path.relative_to(refresh.PROJECT).as_posix() if refresh.PROJECT in path.parents \
        else path.name


if __name__ == "__main__":
    sys.exit(main())
