"""The page's data and the check of the committed pages, without a browser.

  python3 -m unittest learn.tests.test_page      (from the project's root)
"""
import contextlib
import copy
import io
import json
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from unittest import mock

from learn.docs import pages, refresh
from learn.page import make_page
from learn.record.format import RecordError
from learn.tests import records

TESTDATA = pathlib.Path(__file__).resolve().parent / "testdata"
ROOT = TESTDATA.parent.parent.parent


def fixture(name):
    return json.loads((TESTDATA / f"{name}.json").read_text(encoding="utf-8"))


def run_of(texts, program="run", objects=()):
    """A record's rows and objects as the departures read them: rows with
    these texts, each on the object of that id (or none)."""
    return {"program": program,
            "objects": [{"id": i + 1, "type": "D", "places": records.places_of(name)}
                        for i, name in enumerate(objects)],
            "rows": [{"row": i + 1, "text": text, "object": None} for i, text in enumerate(texts)]}


def embedded(page):
    """The data the page's script reads."""
    match = re.search(r'<script type="application/json" id="data">(.*?)</script>', page, re.S)
    return json.loads(match.group(1))


class DeparturesTest(unittest.TestCase):
    CASES = [
        # name, baseline's rows, run's rows, run's added rows, missing rows by run row,
        # missing after the last
        ("same", "abc", "abc", [], {}, []),
        ("rows dropped inside", "abxyc", "abc", [], {2: [3, 4]}, []),
        ("rows added", "abc", "abxc", [2], {}, []),
        ("rows dropped at the end", "abcd", "ab", [], {}, [3, 4]),
        ("a row changed", "abc", "axc", [1], {1: [2]}, []),
        ("rows added at the start", "bc", "abc", [0], {}, []),
    ]

    def test_marks_where_the_run_departs(self):
        for name, base, run, added, missing, after_last in self.CASES:
            with self.subTest(name):
                marks = make_page.departures(run_of(list(run)), run_of(list(base), "base"))
                rows = list(enumerate(marks["rows"]))
                self.assertEqual([i for i, mark in rows if mark["added"]], added)
                self.assertEqual({i: [row["row"] for row in mark["missing"]]
                                  for i, mark in rows if mark["missing"]}, missing)
                self.assertEqual([row["row"] for row in marks["after_last"]], after_last)
                self.assertEqual(marks["baseline"], "base")

    def test_marks_a_row_written_for_another_object(self):
        base = run_of(list("abc"), "base", ["main's `d`"])
        run = run_of(list("axbc"), objects=["main's `d`", "the temporary `D` bound to main's `d`"])
        for rows, targets in ((base["rows"], [None, 1, 1]), (run["rows"], [None, 2, 2, 1])):
            for row, target in zip(rows, targets):
                row["object"] = target
        marks = make_page.departures(run, base)["rows"]
        # x is new, marked added, not as another object's; b is the same row for another object.
        self.assertEqual([mark.get("object_was", "same") for mark in marks],
                         ["same", "same", "main's `d`", "same"])
        self.assertTrue(marks[1]["added"])

    def test_a_new_object_whose_rows_read_like_an_old_ones_is_new(self):
        # A second D built after d: its rows read as d's, but they are the new ones.
        base = run_of(list("abx"), "base", ["makeD's `d`"])
        run = run_of(list("ababx"), objects=["makeD's `d`", "makeD's `other`"])
        for rows, targets in ((base["rows"], [1, 1]), (run["rows"], [1, 1, 2, 2])):
            for row, target in zip(rows, targets):
                row["object"] = target
        marks = make_page.departures(run, base)["rows"]
        self.assertEqual([mark["added"] for mark in marks], [False, False, True, True, False])
        self.assertEqual([mark.get("object_was") for mark in marks], [None] * 5)

    def test_an_experiment_of_the_same_transcript_departs_by_object_only(self):
        marks = make_page.departures(fixture("const-reference"), fixture("compound-objects"))
        self.assertFalse(any(mark["added"] or mark["missing"] for mark in marks["rows"]))
        self.assertEqual({i + 1: mark["object_was"] for i, mark in enumerate(marks["rows"])
                          if "object_was" in mark},
                         {10: "`c_` of B part of main's `d`", 11: "B part of main's `d`",
                          12: "main's `d`", 18: "main's `d`", 19: "B part of main's `d`",
                          20: "`c_` of B part of main's `d`"})


class ChangeTest(unittest.TestCase):
    """The change box lists the lines the .edit file wrote, and nothing else."""

    def test_lists_every_file_and_line_the_edit_wrote(self):
        cases = [
            # fixture, [(file, text of each line it wrote)]
            ("u-by-value", [
                ("demo/include/demo/traced_objects.h", "void useU(U u);"),
                ("demo/include/demo/traced_objects.h", "U(const U&) = default;"),
                ("demo/src/traced_objects.cpp",
                 'void D::useU([[maybe_unused]] U u) { showOperation("D using U"); }')]),
            # The throw an edit adds is listed, in its own file.
            ("throwing-constructor", [
                ("demo/src/main.cpp", "#include <stdexcept>"),
                ("demo/src/main.cpp", "try {"),
                ("demo/src/main.cpp", "const D d = makeD();"),
                ("demo/src/main.cpp", 'std::cout << "\\n  -- operations due to program exit";'),
                ("demo/src/main.cpp", "} catch (const std::runtime_error& error) {"),
                ("demo/src/main.cpp", 'std::cout << "\\n  -- caught in main: " << error.what();'),
                ("demo/src/main.cpp", "}"),
                ("demo/src/traced_objects.cpp", "#include <stdexcept>"),
                ("demo/src/traced_objects.cpp",
                 'D::D() { throw std::runtime_error("D() gives up"); }')]),
        ]
        for name, expected in cases:
            with self.subTest(name):
                record = fixture(name)
                shown = make_page.change(record)
                self.assertEqual([(entry["file"], line["text"].strip())
                                  for entry in shown for line in entry["lines"]], expected)
                # Each at its own line of the source as the experiment built it.
                for entry in shown:
                    lines = record["sources"][entry["file"]].splitlines()
                    for line in entry["lines"]:
                        self.assertEqual(lines[line["line"] - 1], line["text"])

    def test_of_no_experiment_and_of_an_edit_that_writes_no_line(self):
        record = fixture("compound-objects")
        self.assertIsNone(make_page.change(record))
        self.assertEqual(make_page.change({**record, "changes": {}}), [])

    def test_lists_the_lines_that_change_how_it_is_built(self):
        cases = [
            ("cxx14-no-elide", [
                {"line": "standard 14", "text": "builds it as C++14"},
                {"line": "option -fno-elide-constructors",
                 "text": "builds it with the compiler option `-fno-elide-constructors`"}]),
            ("u-by-value", []),
        ]
        for name, expected in cases:
            with self.subTest(name):
                edit = ROOT / "learn" / "experiments" / f"{name}.edit"
                data = embedded(make_page.make_page(fixture(name), fixture("compound-objects"),
                                                    edit=edit))
                self.assertEqual(data["build"], expected)
        self.assertEqual(make_page.page_data(fixture("cxx14-no-elide"))["build"], [])

    def test_an_edit_file_it_cannot_read_is_one_line(self):
        err = io.StringIO()
        with tempfile.TemporaryDirectory() as work, contextlib.redirect_stderr(err):
            status = make_page.main(["--record", str(TESTDATA / "cxx14-no-elide.json"),
                                     "--edit", f"{work}/gone.edit", "--output", f"{work}/x.html"])
        self.assertEqual(status, 1)
        self.assertRegex(err.getvalue(), r"^make_page: .*gone.edit: cannot be read .*\n$")

    def test_a_change_in_a_file_the_record_lacks_is_an_error(self):
        record = {**fixture("compound-objects"), "changes": {"demo/src/gone.cpp": [3]}}
        with self.assertRaisesRegex(RecordError, "demo/src/gone.cpp"):
            make_page.change(record)


def explained(record):
    """A reason of its own for each row, with a section and a link."""
    return [{"rule": f"rule-{row['row']}", "text": f"Reason {row['row']} of `D`.",
             "section": "[class.dtor]",
             "url": "https://en.cppreference.com/w/cpp/language/destructor"}
            for row in record["rows"]]


class PageDataTest(unittest.TestCase):
    def test_embeds_each_rows_reason_from_learn_reasons(self):
        record = fixture("compound-objects")
        with mock.patch("learn.reasons.explain", side_effect=explained) as explain:
            data = embedded(make_page.make_page(record))
        explain.assert_called_once()
        self.assertEqual(data["reasons"], explained(record))
        # Prose is applied to the record, never stored in it.
        self.assertEqual(data["record"], record)
        self.assertNotIn("why", json.dumps(data["record"]))

    def test_a_reason_short_or_long_of_the_rows_is_an_error(self):
        record = fixture("compound-objects")
        with mock.patch("learn.reasons.explain", return_value=explained(record)[:-1]):
            with self.assertRaisesRegex(RecordError, "20 reasons for 21 rows"):
                make_page.page_data(record)

    def test_holds_the_departures_and_the_change_of_an_experiment(self):
        data = embedded(make_page.make_page(fixture("u-by-value"), fixture("compound-objects")))
        self.assertEqual(data["departures"]["baseline"], "compound-objects")
        self.assertEqual([i + 1 for i, mark in enumerate(data["departures"]["rows"])
                          if mark["added"]], [9])
        self.assertEqual([entry["file"] for entry in data["change"]],
                         ["demo/include/demo/traced_objects.h", "demo/src/traced_objects.cpp"])
        plain = embedded(make_page.make_page(fixture("compound-objects")))
        self.assertIsNone(plain["departures"])
        self.assertIsNone(plain["change"])

    def test_a_source_cannot_end_the_script_that_holds_it(self):
        record = fixture("compound-objects")
        hostile = "// </script><script>alert(1)</script> <!-- & -->\n"
        record["sources"]["demo/src/main.cpp"] = hostile + record["sources"]["demo/src/main.cpp"]
        page = make_page.make_page(record)
        self.assertEqual(page.count("</script>"), 2)  # the data's and the code's
        shown = embedded(page)["record"]["sources"]["demo/src/main.cpp"]
        self.assertTrue(shown.startswith(hostile))

    def test_a_learners_page_stands_alone_and_a_committed_one_shares_its_script(self):
        record = fixture("compound-objects")
        alone, shared = make_page.make_page(record), make_page.make_page(record, shared=True)
        self.assertIn(make_page.asset("page.js"), alone)
        self.assertIn(make_page.asset("page.css"), alone)
        self.assertNotRegex(alone, r"""(src|href)=["']""")
        self.assertNotIn(make_page.asset("page.js"), shared)
        self.assertIn('<script src="page.js"></script>', shared)
        self.assertIn('<link rel="stylesheet" href="page.css">', shared)
        for page in (alone, shared):
            self.assertNotIn("{{", page)
            self.assertEqual(embedded(page), embedded(alone))

    def test_a_name_that_reads_as_a_marker_of_the_template_is_only_a_name(self):
        for name in ("{{SCRIPT}}", "{{DATA}}", "{{STYLE}}{{TITLE}}"):
            with self.subTest(name):
                page = make_page.make_page({**fixture("own-program"), "program": name})
                self.assertEqual(page.count(make_page.asset("page.js")), 1)
                self.assertEqual(page.count(make_page.asset("page.css")), 1)
                self.assertIn(f"<title>Step through {name}</title>", page)
                self.assertIn(f'<span class="program">{name}</span></h1>', page)
                self.assertEqual(embedded(page)["record"]["program"], name)

    def test_the_heading_keeps_the_programs_name_whole(self):
        page = make_page.make_page(fixture("throwing-constructor"), fixture("compound-objects"))
        self.assertIn('<h1 id="title">Experiment: '
                      '<span class="program">throwing-constructor</span></h1>', page)
        self.assertIn("<title>Experiment: throwing-constructor</title>", page)


class RecordErrorsTest(unittest.TestCase):
    def test_says_what_is_wrong_in_one_line(self):
        old = fixture("compound-objects")
        old["format"] = 1
        unknown_file = fixture("compound-objects")
        unknown_file["rows"][0]["file"] = "demo/src/gone.cpp"
        cases = [
            ("no file", None, "no record at"),
            ("not JSON", "{", "is not a readable JSON record"),
            ("not a record", json.dumps({"program": "x"}), "lacks 'format'"),
            ("a record of another format", json.dumps(old), "record the run again"),
            ("a row in a file it does not hold", json.dumps(unknown_file), "demo/src/gone.cpp"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for name, text, message in cases:
                with self.subTest(name):
                    path = pathlib.Path(folder) / "record.json"
                    if text is None:
                        path = pathlib.Path(folder) / "none.json"
                    else:
                        path.write_text(text)
                    result = subprocess.run(
                        [sys.executable, "-m", "learn.page.make_page", "--record", str(path),
                         "--output", str(pathlib.Path(folder) / "page.html")],
                        capture_output=True, text=True, check=False, cwd=ROOT)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)


class NoRowsTest(unittest.TestCase):
    def test_a_run_that_wrote_nothing_gets_a_page(self):
        with tempfile.TemporaryDirectory() as folder:
            output = pathlib.Path(folder) / "wordless.html"
            result = subprocess.run(
                [sys.executable, "-m", "learn.page.make_page", "--record",
                 str(TESTDATA / "wordless.json"), "--output", str(output)],
                capture_output=True, text=True, check=False, cwd=ROOT)
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            data = embedded(output.read_text(encoding="utf-8"))
        self.assertEqual((data["record"]["rows"], data["reasons"]), ([], []))
        self.assertEqual(data["record"]["exit"]["status"], 3)
        self.assertIn("this on standard error", data["record"]["stderr"])


def tiny_png(width=1):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body)))
    header = struct.pack(">IIBBBBB", width, 1, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"\0" * (width + 1))) + chunk(b"IEND", b""))


class PictureTest(unittest.TestCase):
    def test_shows_the_first_row_that_moves_a_part_with_parts_of_its_own(self):
        demo = fixture("compound-objects")
        cases = [
            ("the demonstration: its B part's move", demo, 11),
            ("no such move: the first move", {**demo, "rows": demo["rows"][:10]}, 10),
            ("no move at all: the first row", {**demo, "rows": demo["rows"][:9]}, 1),
        ]
        for name, record, row in cases:
            with self.subTest(name):
                self.assertEqual(pages.picture_row(record), row)

    def test_is_taken_again_only_when_what_it_shows_changes(self):
        demo = fixture("compound-objects")
        hashed = pages.picture_hash(demo)

        def changed(how):
            record = copy.deepcopy(demo)
            how(record)
            return pages.picture_hash(record) != hashed

        def blank_lines_at_the_end(record):
            record["sources"]["demo/src/main.cpp"] += "\n\n"

        def another_rows_line(record):
            record["rows"][19]["line"] += 2

        def the_rows_line(record):
            record["rows"][10]["line"] += 2

        def an_objects_move(record):
            record["objects"][1]["moves"][0]["last"] = 12

        for how, shows in ((blank_lines_at_the_end, False), (another_rows_line, False),
                           (the_rows_line, True), (an_objects_move, True)):
            with self.subTest(how.__name__):
                self.assertEqual(changed(how), shows)
        with mock.patch("learn.reasons.explain", side_effect=explained):
            self.assertNotEqual(pages.picture_hash(demo), hashed, "a reason it shows")

    def test_its_text_as_the_readme_shows_it_on_a_phone(self):
        cases = [
            # picture's width, its smallest text in its own pixels, as shown
            (440, 12, 12 * 368 / 440),
            (880, 24, 24 * 368 / 880),
            (300, 12, 12),  # narrower than the column: not scaled
            (1280, 12, 12 * 368 / 1280),
        ]
        for width, smallest, shown in cases:
            with self.subTest(width=width):
                png = pages.with_text(tiny_png(width), {pages.SMALLEST_KEY: str(smallest)})
                self.assertAlmostEqual(pages.shown_text_size(png), shown)


class DocsCheckTest(unittest.TestCase):
    """The committed pages against a build's records, in a scratch folder."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        self.addCleanup(folder.cleanup)
        root = pathlib.Path(folder.name)
        self.build, self.docs = root / "build", root / "docs"
        self.records = self.build / "learn" / "records"
        self.records.mkdir(parents=True)
        for name in ("compound-objects", "u-by-value"):
            (self.records / f"{name}.json").write_text(json.dumps(fixture(name)))
        patch = mock.patch.object(pages, "names", return_value=["compound-objects", "u-by-value"])
        patch.start()
        self.addCleanup(patch.stop)
        self.docs.mkdir()
        for name, text in pages.pages(pages.records_of(self.build)).items():
            (self.docs / name).write_text(text)
        self.write_picture(pages.picture_hash(fixture("compound-objects")))

    def write_picture(self, hashed, smallest=12, width=pages.PICTURE_WIDTH * pages.PICTURE_SCALE):
        texts = {pages.SMALLEST_KEY: str(smallest)}
        shows = self.docs / pages.PICTURE_SHOWS
        if hashed:
            shows.write_text(hashed + "\n")
        elif shows.exists():
            shows.unlink()
        (self.docs / pages.PICTURE).write_bytes(pages.with_text(tiny_png(width), texts))

    def check(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = pages.check(self.build, self.docs)
        return status, out.getvalue()

    def test_current_pages_pass(self):
        self.assertEqual(self.check(), (0, "docs/explore: the pages and the picture are "
                                           "current\n"))

    def test_stale_parts_fail_naming_the_command_and_the_part(self):
        def stale_page():
            page = self.docs / "u-by-value.html"
            page.write_text(page.read_text().replace("Objects after", "Objects living"))

        def a_shared_script_left_beside_them():
            (self.docs / "page.js").write_text("// an old copy\n")

        def missing_page():
            (self.docs / "u-by-value.html").unlink()

        def page_of_no_experiment():
            (self.docs / "gone.html").write_text("")

        def picture_of_another_page():
            self.write_picture("0" * 64)

        def picture_without_its_hash():
            self.write_picture(None)

        def picture_too_small_on_a_phone():
            self.write_picture(pages.picture_hash(fixture("compound-objects")), smallest=12,
                               width=2000)

        def changed_record():
            changed = fixture("compound-objects")
            changed["objects"][1]["moves"][0]["last"] = 12
            (self.records / "compound-objects.json").write_text(json.dumps(changed))

        cases = [(stale_page, "u-by-value.html is not the page of this build's record"),
                 (a_shared_script_left_beside_them, "page.js is made by nothing"),
                 (missing_page, "u-by-value.html is missing"),
                 (page_of_no_experiment, "gone.html is the page of no experiment"),
                 (picture_of_another_page, "step.png is not a picture of compound-objects.html"),
                 (picture_without_its_hash, "step.png is not a picture"),
                 (picture_too_small_on_a_phone,
                  f"shows text of {12 * 368 / 2000:.1f} px"),
                 (changed_record, "compound-objects.html is not the page of this build's record")]
        for fault, message in cases:
            with self.subTest(fault.__name__):
                self.setUp()
                fault()
                status, out = self.check()
                self.assertEqual(status, 1, out)
                self.assertIn("refresh every generated part with "
                              f"`{refresh.command(self.build)}`", out)
                self.assertIn(message, out)

    def test_refresh_writes_nothing_if_the_picture_cannot_be_taken(self):
        changed = fixture("compound-objects")
        changed["objects"][1]["moves"][0]["last"] = 12
        (self.records / "compound-objects.json").write_text(json.dumps(changed))
        before = {path.name: path.read_bytes() for path in self.docs.iterdir()}
        with mock.patch.object(pages, "node", side_effect=pages.DocsError("node is not installed")):
            with self.assertRaisesRegex(pages.DocsError, "node is not installed"):
                pages.refresh(self.build, self.docs)
        self.assertEqual({path.name: path.read_bytes() for path in self.docs.iterdir()}, before)

    def test_refresh_leaves_a_current_picture_alone(self):
        page = self.docs / "u-by-value.html"
        page.write_text("stale")
        picture = (self.docs / pages.PICTURE).read_bytes()
        with mock.patch.object(pages, "take_picture") as take, \
                contextlib.redirect_stdout(io.StringIO()):
            pages.refresh(self.build, self.docs)
        take.assert_not_called()
        self.assertEqual((self.docs / pages.PICTURE).read_bytes(), picture)
        self.assertEqual(self.check()[0], 0)

    def test_refresh_keeps_the_picture_when_only_what_it_hashes_changed(self):
        self.write_picture("0" * 64)
        picture = (self.docs / pages.PICTURE).read_bytes()
        # The same pixels, in a file that differs by a chunk of text.
        same = pages.with_text(tiny_png(pages.PICTURE_WIDTH), {pages.SMALLEST_KEY: "12",
                                                                b"Comment": "taken again"})
        other = pages.with_text(tiny_png(pages.PICTURE_WIDTH + 1), {pages.SMALLEST_KEY: "12"})
        for taken, kept in [(same, True), (other, False)]:
            with self.subTest(kept=kept):
                self.write_picture("0" * 64)
                with mock.patch.object(pages, "take_picture", return_value=taken), \
                        contextlib.redirect_stdout(io.StringIO()):
                    pages.refresh(self.build, self.docs)
                self.assertEqual((self.docs / pages.PICTURE).read_bytes(),
                                 picture if kept else taken)
                self.assertEqual(self.check()[0], 0)


if __name__ == "__main__":
    unittest.main()
