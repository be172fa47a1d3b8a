#!/usr/bin/env python3
"""Checks every relative link of every tracked Markdown file of the project:
that the file or folder it names is tracked too, and that its #anchor, if
any, is a heading of the Markdown file it points to, as a code forge makes
heading anchors. Links to other sites (http, https, mailto) are not followed.
Prints one line per broken link and exits 1 if there is any.

  doc_links.py [ROOT]
"""
import argparse
import pathlib
import re
import subprocess
import sys
import unicodedata
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(```|~~~)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# [text](target "title"), ![alt](target); the text may hold one level of brackets.
INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)=\"([^\"]*)\"", re.I)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)(?:\s+#+)?\s*$")
EXTERNAL = re.compile(r"^[a-z][a-z0-9+.-]*:", re.I)


def tracked_files(root):
    """The project's files, as git tracks them; every file under ROOT where
    there is no git repository (an unpacked source archive)."""
    try:
        listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True,
                                capture_output=True).stdout.decode()
        return {pathlib.PurePosixPath(name) for name in listed.split("\0") if name}
    except (OSError, subprocess.CalledProcessError):
        return {pathlib.PurePosixPath(path.relative_to(root).as_posix())
                for path in root.rglob("*") if path.is_file()
                and not any(part.startswith((".", "build")) or part == "node_modules"
                            for part in path.relative_to(root).parts)}


def prose_lines(text):
    """(line number, line) of every line outside fenced code, with code spans
    blanked out, so that neither is read for links or headings."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        match = FENCE.match(line)
        if fence:
            if match and match.group(1) == fence:
                fence = None
            continue
        if match:
            fence = match.group(1)
            continue
        yield number, CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)


def anchor_of(heading):
    """The anchor a forge gives a heading: its text as shown, lower-cased,
    without punctuation, spaces turned into hyphens."""
    shown = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)   # links show their text
    shown = re.sub(r"<[^>]+>", "", shown)                        # inline HTML shows nothing
    shown = shown.replace("`", "")
    shown = re.sub(r"(\*\*|__|\*|_)(\S.*?\S|\S)\1", r"\2", shown)  # emphasis markers
    kept = "".join(c for c in shown.lower()
                   if c in " -_" or unicodedata.category(c)[0] in "LMN")
    return kept.replace(" ", "-")


def anchors(text):
    found, seen = set(), {}
    fence = None
    for line in text.splitlines():
        match = FENCE.match(line)
        if fence or match:
            if match and (fence is None or match.group(1) == fence):
                fence = None if fence else match.group(1)
            continue
        heading = HEADING.match(line)
        if heading:
            anchor = anchor_of(heading.group(2))
            count = seen.get(anchor, 0)
            seen[anchor] = count + 1
            found.add(anchor if count == 0 else f"{anchor}-{count}")
    found.update(re.findall(r"<a\s+(?:name|id)=\"([^\"]+)\"", text))
    return found


def links(text):
    for number, line in prose_lines(text):
        targets = [m.group(1) for m in INLINE.finditer(line)] + HTML.findall(line)
        reference = REFERENCE.match(line)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            yield number, target


def check(root):
    files = tracked_files(root)
    folders = {parent for name in files for parent in name.parents}
    documents = sorted(name for name in files if name.suffix.lower() == ".md")
    cache = {}
    failures = []
    for document in documents:
        text = (root / document).read_text(encoding="utf-8")
        for number, target in links(text):
            if not target or EXTERNAL.match(target):
                continue
            place, _, anchor = target.partition("#")
            if place:
                joined = pathlib.PurePosixPath(document.parent, unquote(place))
                resolved = pathlib.PurePosixPath(*_normalised(joined.parts))
                if resolved not in files and resolved not in folders:
                    failures.append(f"{document}:{number}: {target}: no tracked file {resolved}")
                    continue
            else:
                resolved = document
            if anchor and resolved.suffix.lower() == ".md":
                if resolved not in cache:
                    cache[resolved] = anchors((root / resolved).read_text(encoding="utf-8"))
                if unquote(anchor) not in cache[resolved]:
                    failures.append(f"{document}:{number}: {target}: {resolved} has no heading "
                                    f"#{anchor}")
    for failure in failures:
        print(failure)
    print(f"links of {len(documents)} Markdown files: "
          f"{'all resolve' if not failures else f'{len(failures)} broken'}")
    return 1 if failures else 0


def _normalised(parts):
    kept = []
    for part in parts:
        if part == "..":
            if not kept:
                return [".."]  # above the project: never a tracked file
            kept.pop()
        elif part not in (".", ""):
            kept.append(part)
    return kept


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("root", nargs="?", type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent,
                        help="the project's top folder (default: the one this script is in)")
    root = parser.parse_args().root.resolve()
    if not root.is_dir():
        sys.exit(f"doc_links.py: {root} is not a folder; name the project's top folder")
    return check(root)


if __name__ == "__main__":
    sys.exit(main())
