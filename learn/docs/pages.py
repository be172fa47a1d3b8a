#!/usr/bin/env python3
"""The step-through pages committed under docs/explore/, for learners without
gdb: one of the demonstration and one of each experiment
(learn/experiments/NAME.edit), made from a build's records, and step.png, a
picture of the demonstration's page at one step, which the README shows.

  docs.py refresh BUILD   rewrites the pages and the picture from BUILD's
                          records (needs node and Chromium); the refresh
                          target makes the records first
  docs.py check BUILD     fails unless the pages and the picture are those of
                          BUILD's records (needs neither gdb nor a browser)
  docs.py test BUILD [--every-step]
                          makes the pages of BUILD's records in
                          BUILD/learn/page-test and tests them in Chromium,
                          with screenshots there (needs node and Chromium)

Pages are compared without addresses, which vary from build to build; the picture
carries the hash of the page it shows, so that it is checked without
comparing pixels.
"""
import argparse
import hashlib
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path[:0] = [str(HERE), str(HERE.parent)]
import make_page  # noqa: E402  pylint: disable=wrong-import-position
from refresh import COMMAND as REFRESH  # noqa: E402  pylint: disable=wrong-import-position

PROGRAM = "compound-objects"
DOCS = ROOT / "docs" / "explore"
PICTURE = "step.png"
PICTURE_ROW = 11  # the move: main's `d` being built from makeD's
PICTURE_WIDTH = 1280
PICTURE_KEY = b"page-sha256"


def names():
    """The demonstration's name, then each experiment's that the project
    holds: a learner's own .edit file, dropped in but not added to git, gets
    a page of its build (explore-NAME) and no committed one."""
    edits = sorted((ROOT / "learn" / "experiments").glob("*.edit"))
    try:
        listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--", "learn/experiments"],
                                check=True, capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        listed = None  # no repository, as in a source archive: every file is the project's
    if listed is not None:
        edits = [path for path in edits if path.relative_to(ROOT).as_posix() in listed]
    return [PROGRAM] + sorted(path.stem for path in edits)


def pages(build):
    """Each committed page's name and what it should hold, from BUILD's records."""
    records = pathlib.Path(build) / "learn" / "records"
    baseline = make_page.load_record(records / f"{PROGRAM}.json")
    made = {}
    for name in names():
        record = baseline if name == PROGRAM else make_page.load_record(records / f"{name}.json")
        made[f"{name}.html"] = make_page.make_page(record, None if name == PROGRAM else baseline)
    return made


def normalised(page):
    """`page` without what may vary from build to build. Pages hold no
    addresses today; one that comes in with a record field must not make the
    committed pages stale at every build."""
    return re.sub(r"0x[0-9a-fA-F]+", "0x...", page)


def picture_hash(page):
    """What the picture of `page` at its row and width is the picture of."""
    return hashlib.sha256(f"{normalised(page)}#row-{PICTURE_ROW}@{PICTURE_WIDTH}".encode()).hexdigest()


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length], at
        at += 12 + length


def with_text(png, key, value):
    """`png` with a tEXt chunk key=value placed after its header."""
    body = key + b"\0" + value.encode("latin-1")
    chunk = struct.pack(">I", len(body)) + b"tEXt" + body + struct.pack(">I", zlib.crc32(b"tEXt" + body))
    header_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:header_end] + chunk + png[header_end:]


def text_of(png, key):
    """The value of `png`'s tEXt chunk `key`, or None."""
    for kind, body, _ in png_chunks(png):
        if kind == b"tEXt" and body.split(b"\0", 1)[0] == key:
            return body.split(b"\0", 1)[1].decode("latin-1")
    return None


def shown_path(path):
    return path.relative_to(ROOT) if ROOT in path.parents else path


def first_difference(committed, made):
    """Where `committed` first departs from `made`, for the reader of a
    failure; empty where they agree."""
    if committed == made:
        return ""
    old, new = committed.splitlines(), made.splitlines()
    line = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    # A page's record is one long line: show it from a little before the
    # first character that differs.
    pair = [lines[line] if line < len(lines) else "" for lines in (old, new)]
    column = next((i for i, (a, b) in enumerate(zip(*pair)) if a != b), min(map(len, pair)))
    start = max(0, column - 40)

    def at(lines):
        return repr(lines[line][start:start + 100]) if line < len(lines) else "the end"
    return f"line {line + 1}, column {column + 1}, reads {at(old)}, not {at(new)}"


def check(build, docs=DOCS):
    try:
        wanted = pages(build)
    except make_page.RecordError as error:
        print(f"FAIL {error}")
        return 1
    failures = []
    for name, page in wanted.items():
        path = docs / name
        if not path.exists():
            failures.append(f"{shown_path(path)} is missing")
            continue
        difference = first_difference(normalised(path.read_text(encoding="utf-8")), normalised(page))
        if difference:
            failures.append(f"{shown_path(path)} is not the page of this build's record: {difference}")
    for path in sorted(docs.glob("*.html")):
        if path.name not in wanted:
            failures.append(f"{shown_path(path)} is the page of no experiment")
    picture = docs / PICTURE
    try:
        shown = text_of(picture.read_bytes(), PICTURE_KEY)
    except (OSError, ValueError) as error:
        failures.append(f"{shown_path(picture)} cannot be read ({error})")
    else:
        if shown != picture_hash(wanted[f"{PROGRAM}.html"]):
            failures.append(f"{shown_path(picture)} is not a picture of {PROGRAM}.html as it is now")
    if failures:
        # What to do first; then what differs, for whoever wants to know why.
        print(f"docs/explore is stale: refresh every generated part with `{REFRESH}`")
        for failure in failures:
            print(f"FAIL {failure}")
        return 1
    print(f"docs/explore: {len(wanted)} pages and the picture are current")
    return 0


def run(command, what):
    try:
        subprocess.run(command, check=True)
    except FileNotFoundError:
        sys.exit(f"docs.py: {command[0]} is not installed; {what} needs it")
    except subprocess.CalledProcessError:
        sys.exit(f"docs.py: {what} failed: {' '.join(command)}")


def refresh(build, docs=DOCS):
    try:
        wanted = pages(build)
    except make_page.RecordError as error:
        sys.exit(f"docs.py: {error}; {REFRESH} makes every record first")
    docs.mkdir(parents=True, exist_ok=True)
    for path in docs.glob("*.html"):
        if path.name not in wanted:
            path.unlink()
    for name, page in wanted.items():
        (docs / name).write_text(page, encoding="utf-8")
    with tempfile.TemporaryDirectory() as work:
        shot = pathlib.Path(work) / PICTURE
        run(["node", str(HERE / "page_test.cjs"), "--picture", str(shot), "--row", str(PICTURE_ROW),
             "--width", str(PICTURE_WIDTH), str(docs / f"{PROGRAM}.html")], "taking the picture")
        picture = with_text(shot.read_bytes(), PICTURE_KEY, picture_hash(wanted[f"{PROGRAM}.html"]))
    (docs / PICTURE).write_bytes(picture)
    print(f"wrote {len(wanted)} pages and {PICTURE} in {docs}")
    return 0


def test(build, every_step=False):
    records = pathlib.Path(build) / "learn" / "records"
    folder = pathlib.Path(build) / "learn" / "page-test"
    try:
        made = pages(build)
    except make_page.RecordError as error:
        sys.exit(f"docs.py: {error}")
    folder.mkdir(parents=True, exist_ok=True)
    # Each page as PAGE=RECORD, or PAGE=RECORD=BASELINE for an experiment's.
    tested = []
    for name, page in made.items():
        (folder / name).write_text(page, encoding="utf-8")
        stem = name[:-len(".html")]
        argument = f"{folder / name}={records / f'{stem}.json'}"
        tested.append(argument if stem == PROGRAM else f"{argument}={records / f'{PROGRAM}.json'}")
    command = ["node", str(HERE / "page_test.cjs"), *(["--every-step"] if every_step else []),
               str(folder / "screenshots"), *tested]
    try:
        return subprocess.run(command, check=False).returncode
    except FileNotFoundError:
        sys.exit("docs.py: node is not installed; the browser test needs it")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("action", choices=("refresh", "check", "test"))
    parser.add_argument("build", help="the build folder whose records the pages are made from")
    parser.add_argument("--every-step", action="store_true",
                        help="test: a screenshot of every step, not only of a few")
    args = parser.parse_args(argv)
    if not pathlib.Path(args.build).is_dir():
        parser.exit(1, f"docs.py: {args.build} is no build folder: configure one first "
                       f"(cmake -S . -B {args.build})\n")
    build = pathlib.Path(args.build)
    if args.action == "test":
        return test(build, args.every_step)
    return (refresh if args.action == "refresh" else check)(build)


if __name__ == "__main__":
    sys.exit(main())
