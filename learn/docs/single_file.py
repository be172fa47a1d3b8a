#!/usr/bin/env python3
"""Makes single-file/compound-objects.cpp: the demonstration in one file, for
an online compiler. Its parts are the files of the demonstration's one source
list (which a configured build folder holds) that main's file reaches through
its project includes, each header with the source of the same name: the
headers first, each after the headers it includes, then the sources, main's
last. Include guards and project includes are left out, and every standard
header the parts include is gathered at the top.

  python3 -m learn.docs.single_file SOURCES           writes the file
  python3 -m learn.docs.single_file SOURCES --check   fails unless the file is what this
                                                     would write

SOURCES is BUILD/compound_demo_sources.txt of a configured build folder.
"""
import pathlib
import re
import sys

from learn.docs.refresh import COMMAND as REFRESH
from learn.errors import ArgumentParser, LearnError, report

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
OUTPUT = ROOT / "single-file" / "compound-objects.cpp"
GUARD = re.compile(r"#(ifndef|define) \w+_H_\n|#endif  // \w+_H_\n")
PROJECT_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
ENTRY = re.compile(r"^int main\(", re.M)


def parts(files):
    """The files main's file reaches, in the order the single file needs."""
    texts = {path: (ROOT / path).read_text() for path in files}

    def header(name, includer):
        # A project include names a header by its path below an include
        # folder, or beside the file that includes it.
        for path in files:
            if path.endswith("/" + name) and (path.endswith("/include/" + name)
                                              or pathlib.PurePath(path).parent
                                              == pathlib.PurePath(includer).parent):
                return path
        raise LearnError(f"{includer} includes \"{name}\", which is not in the source list")

    def source_of(path):
        stem = pathlib.PurePath(path).stem
        return next((other for other in files
                     if other.endswith(".cpp") and pathlib.PurePath(other).stem == stem), None)

    entries = [path for path in files if path.endswith(".cpp") and ENTRY.search(texts[path])]
    if len(entries) != 1:
        raise LearnError(f"expected one source that defines main, found {len(entries)}")
    headers, sources, pending = [], [], [entries[0]]

    def add_header(path, includer, seen):
        if path in headers:
            return
        if path in seen:
            raise LearnError(f"{path} includes itself through {includer}")
        for name in PROJECT_INCLUDE.findall(texts[path]):
            add_header(header(name, path), path, seen | {path})
        headers.append(path)
        source = source_of(path)
        if source is not None and source not in sources and source not in pending:
            pending.append(source)

    while pending:
        source = pending.pop(0)
        sources.append(source)
        for name in PROJECT_INCLUDE.findall(texts[source]):
            add_header(header(name, source), source, frozenset())
    # main's file goes last, after everything it uses.
    sources.append(sources.pop(0))
    return [(path, texts[path]) for path in headers + sources]


def single_file(files):
    standard, bodies = set(), []
    for part, text in parts(files):
        text = GUARD.sub("", text)
        kept, depth = [], 0
        for line in text.splitlines(keepends=True):
            depth += line.startswith("#if") - line.startswith("#endif")
            include = re.match(r"#include ([<\"])([^>\"]+)[>\"]$", line.strip())
            if include and include.group(1) == '"':
                continue
            # A standard header that only some platforms include stays in its #if.
            if include and depth == 0:
                standard.add(include.group(2))
                continue
            kept.append(line)
        text = "".join(kept).strip("\n")
        bodies.append(f"// ---- {part} ----\n\n{text}\n")
    includes = "".join(f"#include <{header}>\n" for header in sorted(standard))
    head = ("// The compound-objects demonstration in a single file, made by\n"
            "// learn/docs/single_file.py from the project's sources: edit those, not this.\n"
            "// Build it alone with any C++17 compiler, for example: g++ -std=c++17\n"
            "// compound-objects.cpp && ./a.out\n\n")
    return head + includes + "\n" + "\n".join(bodies)


def single_file_command():
    parser = ArgumentParser(prog="python3 -m learn.docs.single_file",
                            description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("sources", type=pathlib.Path,
                        help="compound_demo_sources.txt of a configured build folder")
    parser.add_argument("--check", action="store_true",
                        help="fail unless the single file is current")
    arguments = parser.parse_args()
    if not arguments.sources.is_file():
        raise LearnError(f"{arguments.sources} does not exist: configure a build folder first "
                 "(cmake -S . -B build)")
    files = []
    for line in arguments.sources.read_text().splitlines():
        if line.strip():
            path = pathlib.Path(line.strip()).resolve()
            if ROOT not in path.parents:
                raise LearnError(f"{arguments.sources} lists {path}, which is not in {ROOT}: "
                         "configure a build folder of this checkout")
            files.append(path.relative_to(ROOT).as_posix())
    text = single_file(files)
    shown = OUTPUT.relative_to(ROOT)
    if arguments.check:
        if not OUTPUT.exists() or OUTPUT.read_text() != text:
            print(f"{shown} is not current: refresh every generated part with {REFRESH}, "
                  f"or this file alone with python3 -m learn.docs.single_file {arguments.sources}")
            return 1
        print(f"{shown} is current")
        return 0
    OUTPUT.write_text(text)
    return 0


def main():
    return report("learn.docs.single_file", single_file_command)


if __name__ == "__main__":
    sys.exit(main())
