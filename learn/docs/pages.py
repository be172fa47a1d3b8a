"""The step-through pages committed under docs/explore/, for learners without
gdb: one of the demonstration and one of each experiment
(learn/experiments/NAME.edit), made from a build's records, sharing one copy
of the page's script and style (page.js, page.css) beside them; and step.png,
a picture of the demonstration's page at one step, which the README shows.

  python3 -m learn.docs.pages refresh BUILD
      rewrites the pages, their script and style, and the picture where what
      it shows has changed, from BUILD's records (the picture needs node and
      Chromium, checked before anything is written)
  python3 -m learn.docs.pages check BUILD
      fails unless the pages, the script and style and the picture are those
      of BUILD's records and of learn/page, and the picture's text is large
      enough as the README shows it on a phone (needs neither gdb nor a browser)
  python3 -m learn.docs.pages test BUILD [--every-step]
      makes the pages of BUILD's records in BUILD/learn/page-test and tests
      them in Chromium, with screenshots there (needs node and Chromium)

The picture carries the hash of what it shows and the size of its smallest
text in its own pixels, so that it is checked without comparing pixels, and
taken again only when what it shows changes.
"""
import hashlib
import json
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from learn import errors
from learn.docs.parts import DocsError
from learn.docs.refresh import COMMAND as REFRESH
from learn.experiment.compare import DIFF_BLOCK, label_of
from learn.page import make_page
from learn.record.format import RecordError

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
PAGE_TEST = ROOT / "learn" / "page" / "page_test.cjs"
PROGRAM = "compound-objects"
DOCS = ROOT / "docs" / "explore"
EXPERIMENTS = ROOT / "learn" / "experiments"
PICTURE = "step.png"
# The picture is the page on a narrow window, from the row's panel to the
# bottom of the objects: laid out for a phone, it stays legible when the
# README's column, about 368 px on a phone 400 px wide, scales it down.
PICTURE_WIDTH = 440
PICTURE_SCALE = 1
PICTURE_CLIP = (".layout", ".panel.objects")
README_COLUMN = 368
SMALLEST_SHOWN = 8
PICTURE_KEY = b"page-sha256"
# The size of the picture's smallest text in its own pixels, under the
# keyword that the documents' check of pictures reads.
SMALLEST_KEY = b"Smallest font size"


def names():
    """The demonstration's name, then each experiment's that the learner's
    guide shows: its diff block ("+++ NAME") makes an experiment one of the
    documents'. A learner's own .edit file, which the guide does not show,
    gets a page of its own build (explore-NAME) and no committed one."""
    guide = (ROOT / "docs" / "guide.md").read_text(encoding="utf-8")
    shown = {label_of(block) for block in DIFF_BLOCK.findall(guide)}
    return [PROGRAM] + sorted(path.stem for path in EXPERIMENTS.glob("*.edit")
                              if path.stem in shown)


def records_of(build):
    """{name: record} of every committed page, from BUILD's records."""
    folder = pathlib.Path(build) / "learn" / "records"
    return {name: make_page.load_record(folder / f"{name}.json") for name in names()}


def pages(records):
    """Each file of docs/explore but the picture, and what it should hold:
    the shared script and style, and every page."""
    made = {name: make_page.asset(name) + "\n" for name in make_page.ASSETS}
    baseline = records[PROGRAM]
    for name, record in records.items():
        experiment = name != PROGRAM
        made[f"{name}.html"] = make_page.make_page(
            record, baseline if experiment else None, shared=True,
            edit=EXPERIMENTS / f"{name}.edit" if experiment else None)
    return made


def picture_row(record):
    """The row the picture shows: the first where a move constructor builds a
    part that has parts of its own, so that it shows a whole being built
    around a part just moved, and the move from the other whole still going
    on; else the first row that moves or copies; else the first."""
    objects = {entry["id"]: entry for entry in record["objects"]}
    wholes = {entry["whole"] for entry in record["objects"]}
    moving = [row for row in record["rows"]
              if row["running"] and row["running"]["kind"] == "constructor"
              and row["moved_from"] is not None]
    for row in moving:
        target = objects[row["object"]] if row["object"] is not None else None
        moves = [move for move in objects[row["moved_from"]]["moves"]
                 if move["into"] == row["object"]]
        if (target and target["whole"] is not None and target["id"] in wholes
                and any(move["kind"] == "move" for move in moves)):
            return row["row"]
    return (moving or record["rows"])[0]["row"]


def shown_in_picture(record):
    """What the picture can show of the page: everything but the sources and
    the lines of other rows, which lie below it or nowhere in it."""
    row = picture_row(record)
    data = make_page.page_data(record)
    data["record"] = {**data["record"], "sources": None,
                      "rows": [entry if entry["row"] == row else {**entry, "line": None}
                               for entry in data["record"]["rows"]]}
    return row, data


def picture_hash(record):
    """The hash of what the picture of `record`'s page shows: its data, the
    page's template, script and style, and how it is taken."""
    row, data = shown_in_picture(record)
    shown = {"data": data, "row": row, "width": PICTURE_WIDTH, "scale": PICTURE_SCALE,
             "clip": PICTURE_CLIP,
             "page": {name: make_page.asset(name) for name in ("page.html",) + make_page.ASSETS}}
    return hashlib.sha256(json.dumps(shown, sort_keys=True).encode()).hexdigest()


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length


def with_text(png, texts):
    """`png` with a tEXt chunk key=value for each of `texts`, after its header."""
    chunks = b""
    for key, value in texts.items():
        body = key + b"\0" + value.encode("latin-1")
        chunks += (struct.pack(">I", len(body)) + b"tEXt" + body
                   + struct.pack(">I", zlib.crc32(b"tEXt" + body)))
    header_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:header_end] + chunks + png[header_end:]


def text_of(png, key):
    """The value of `png`'s tEXt chunk `key`, or None."""
    for kind, body in png_chunks(png):
        if kind == b"tEXt" and body.split(b"\0", 1)[0] == key:
            return body.split(b"\0", 1)[1].decode("latin-1")
    return None


def width_of(png):
    """`png`'s width in pixels."""
    kind, body = next(png_chunks(png))
    if kind != b"IHDR":
        raise ValueError("no PNG header")
    return struct.unpack(">I", body[:4])[0]


def shown_text_size(png):
    """The size in CSS px of the picture's smallest text as the README shows
    it on a phone: scaled down to the column where it is wider."""
    smallest = float(text_of(png, SMALLEST_KEY) or 0)
    width = width_of(png)
    return smallest * min(width, README_COLUMN) / width


def shown_path(path):
    return path.relative_to(ROOT) if ROOT in path.parents else path


def first_difference(committed, made):
    """Where `committed` first departs from `made`, for the reader of a
    failure; empty where they agree."""
    if committed == made:
        return ""
    old, new = committed.splitlines(), made.splitlines()
    line = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    # A page's data is one long line: show it from a little before the first
    # character that differs.
    pair = [lines[line] if line < len(lines) else "" for lines in (old, new)]
    column = next((i for i, (a, b) in enumerate(zip(*pair)) if a != b), min(map(len, pair)))
    start = max(0, column - 40)

    def at(lines):
        return repr(lines[line][start:start + 100]) if line < len(lines) else "the end"
    return f"line {line + 1}, column {column + 1}, reads {at(old)}, not {at(new)}"


def stale(build, docs=DOCS):
    """What in `docs` is not as BUILD's records and learn/page make it."""
    records = records_of(build)
    wanted = pages(records)
    failures = []
    for name, text in wanted.items():
        path = docs / name
        if not path.exists():
            failures.append(f"{shown_path(path)} is missing")
            continue
        difference = first_difference(path.read_text(encoding="utf-8"), text)
        if difference:
            what = "learn/page's" if name in make_page.ASSETS else "the page of this build's record"
            failures.append(f"{shown_path(path)} is not {what}: {difference}")
    for path in sorted(docs.glob("*.html")):
        if path.name not in wanted:
            failures.append(f"{shown_path(path)} is the page of no experiment")
    problem = picture_problem(docs / PICTURE, records[PROGRAM])
    return failures + ([problem] if problem else [])


def picture_problem(picture, record):
    """What is wrong with the picture at `picture` of `record`'s page, or None."""
    try:
        png = picture.read_bytes()
        if text_of(png, PICTURE_KEY) != picture_hash(record):
            return f"{shown_path(picture)} is not a picture of {PROGRAM}.html as it is now"
        if shown_text_size(png) < SMALLEST_SHOWN:
            return (f"{shown_path(picture)} shows text of {shown_text_size(png):.1f} px in the "
                    f"README's {README_COLUMN} px column on a phone, under {SMALLEST_SHOWN} px")
    except (OSError, ValueError, StopIteration) as error:
        return f"{shown_path(picture)} cannot be read ({error})"
    return None


def check(build, docs=DOCS):
    failures = stale(build, docs)
    if failures:
        # What to do first; then what differs, for whoever wants to know why.
        print(f"docs/explore is stale: refresh every generated part with `{REFRESH}`")
        for failure in failures:
            print(f"FAIL {failure}")
        return 1
    print("docs/explore: the pages, their script and style and the picture are current")
    return 0


def node(arguments, what):
    try:
        return subprocess.run(["node", str(PAGE_TEST), *arguments], check=True,
                              capture_output=True, text=True).stdout
    except FileNotFoundError:
        raise DocsError(f"node is not installed; {what} needs it") from None
    except subprocess.CalledProcessError as error:
        raise DocsError(f"{what} failed: {error.stderr.strip() or error.stdout.strip()}") from None


def take_picture(record, folder):
    """The picture of `record`'s page, taken in `folder`, with what it shows."""
    folder = pathlib.Path(folder)
    for name in make_page.ASSETS:
        shutil.copyfile(make_page.HERE / name, folder / name)
    page = folder / f"{PROGRAM}.html"
    page.write_text(make_page.make_page(record, shared=True), encoding="utf-8")
    shot = folder / PICTURE
    printed = node(["--picture", str(shot), "--row", str(picture_row(record)),
                    "--width", str(PICTURE_WIDTH), "--scale", str(PICTURE_SCALE),
                    "--from", PICTURE_CLIP[0], "--to", PICTURE_CLIP[1], str(page)],
                   "taking the picture")
    smallest = json.loads(printed.strip().splitlines()[-1])["smallest"]
    return with_text(shot.read_bytes(), {PICTURE_KEY: picture_hash(record),
                                         SMALLEST_KEY: f"{smallest * PICTURE_SCALE:g}"})


def refresh(build, docs=DOCS):
    records = records_of(build)
    wanted = pages(records)
    picture = docs / PICTURE
    # The picture first, since it needs a browser: nothing is written unless
    # everything can be.
    png = None
    if picture_problem(picture, records[PROGRAM]):
        with tempfile.TemporaryDirectory() as work:
            png = take_picture(records[PROGRAM], work)
    docs.mkdir(parents=True, exist_ok=True)
    for path in docs.glob("*.html"):
        if path.name not in wanted:
            path.unlink()
    written = 0
    for name, text in wanted.items():
        path = docs / name
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8")
            written += 1
    if png is not None:
        picture.write_bytes(png)
        written += 1
    print(f"docs/explore: {written} files written, the others were current")
    return 0


def test(build, every_step=False):
    records = pathlib.Path(build) / "learn" / "records"
    folder = pathlib.Path(build) / "learn" / "page-test"
    made = pages(records_of(build))
    folder.mkdir(parents=True, exist_ok=True)
    tested = []
    for name, text in made.items():
        (folder / name).write_text(text, encoding="utf-8")
        if name.endswith(".html"):
            # Each page as PAGE=RECORD, or PAGE=RECORD=BASELINE for an experiment's.
            stem = name[:-len(".html")]
            argument = f"{folder / name}={records / f'{stem}.json'}"
            tested.append(argument if stem == PROGRAM
                          else f"{argument}={records / f'{PROGRAM}.json'}")
    # What the page's script does whatever the run, the fixtures' pages test
    # (learn.page.browser); here each committed page's every step.
    command = ["node", str(PAGE_TEST), "--rows-only", *(["--every-step"] if every_step else []),
               str(folder / "screenshots"), *tested]
    try:
        return subprocess.run(command, check=False).returncode
    except FileNotFoundError:
        raise DocsError("node is not installed; the browser test needs it") from None


def pages_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.docs.pages",
                                     description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("action", choices=("refresh", "check", "test"))
    parser.add_argument("build", help="the build folder whose records the pages are made from")
    parser.add_argument("--every-step", action="store_true",
                        help="test: a screenshot of every step, not only of a few")
    args = parser.parse_args(argv)
    build = pathlib.Path(args.build)
    try:
        if not build.is_dir():
            raise DocsError(f"{build} is no build folder: configure one first "
                            f"(cmake -S . -B {build})")
        if args.action == "test":
            return test(build, args.every_step)
        return (refresh if args.action == "refresh" else check)(build)
    except RecordError as error:
        raise DocsError(f"{error}; {REFRESH} makes every record first") from None


def main(argv=None):
    return errors.report("learn.docs.pages", pages_command, argv)


if __name__ == "__main__":
    sys.exit(main())
