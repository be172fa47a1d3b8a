#!/usr/bin/env python3
"""The page generator and the check of the committed pages, without a browser."""
import contextlib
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

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import docs  # noqa: E402  pylint: disable=wrong-import-position
import make_page  # noqa: E402  pylint: disable=wrong-import-position

SAMPLE = HERE / "testdata" / "compound-objects.json"


def sample():
    return json.loads(SAMPLE.read_text())


def run_of(texts, program="run", sources=None):
    """A record of rows with these texts, each caused by line 1 of one file."""
    return {"program": program, "transcript": "", "objects": [],
            "sources": sources or {"main.cpp": "int main() {}\n"},
            "rows": [{"row": i + 1, "text": text, "file": "main.cpp", "line": 1, "chain": [],
                      "alive": [], "why": ""} for i, text in enumerate(texts)]}


def embedded(page):
    """The data the page's script reads."""
    match = re.search(r'<script type="application/json" id="data">(.*?)</script>', page, re.S)
    return json.loads(match.group(1))


class DeparturesTest(unittest.TestCase):
    CASES = [
        # name, baseline's rows, run's rows, run's added rows, missing rows by run row, after the last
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
                self.assertEqual([i for i, mark in enumerate(marks["rows"]) if mark["added"]], added)
                self.assertEqual({i: [row["row"] for row in mark["missing"]]
                                  for i, mark in enumerate(marks["rows"]) if mark["missing"]}, missing)
                self.assertEqual([row["row"] for row in marks["after_last"]], after_last)
                self.assertEqual(marks["baseline"], "base")

    def test_marks_a_row_written_for_another_object(self):
        base, run = run_of(list("abc"), "base"), run_of(list("axbc"))
        base["objects"] = [{"id": 1, "name": "main's `d`"}]
        run["objects"] = [{"id": 1, "name": "main's `d`"}, {"id": 2, "name": "the `D` bound to main's `d`"}]
        base["rows"][1]["object"] = 1  # b
        base["rows"][2]["object"] = 1  # c
        run["rows"][2]["object"] = 2   # b, on another object
        run["rows"][3]["object"] = 1   # c, on the same
        run["rows"][1]["object"] = 2   # x, a new row: marked added, not as another object
        marks = make_page.departures(run, base)["rows"]
        self.assertEqual([mark.get("object_was", "same") for mark in marks],
                         ["same", "same", "main's `d`", "same"])
        self.assertTrue(marks[1]["added"])

    def test_a_new_object_whose_rows_read_like_an_old_ones_is_new(self):
        # A second D built after d: its rows read as d's, but they are the new ones.
        base, run = run_of(list("abx"), "base"), run_of(list("ababx"))
        base["objects"] = [{"id": 1, "name": "makeD's `d`"}]
        run["objects"] = [{"id": 1, "name": "makeD's `d`"}, {"id": 2, "name": "makeD's `other`"}]
        for rows, objects in ((base["rows"], [1, 1]), (run["rows"], [1, 1, 2, 2])):
            for row, target in zip(rows, objects):
                row["object"] = target
        marks = make_page.departures(run, base)["rows"]
        self.assertEqual([mark["added"] for mark in marks], [False, False, True, True, False])
        self.assertEqual([mark.get("object_was") for mark in marks], [None] * 5)

    def test_marks_the_edited_source_lines(self):
        base = run_of(["a"], sources={"main.cpp": "one\ntwo\nthree\n", "u.h": "same\n"})
        run = run_of(["a"], sources={"main.cpp": "one\n2\nthree\nfour\n", "u.h": "same\n"})
        self.assertEqual(make_page.departures(run, base)["edited_lines"], {"main.cpp": [2, 4]})


class PageTest(unittest.TestCase):
    def test_holds_the_record_without_addresses(self):
        record = sample()
        data = embedded(make_page.make_page(record))
        self.assertIsNone(data["departures"])
        self.assertEqual(data["record"]["rows"], record["rows"])
        self.assertNotIn("address", json.dumps(data))
        self.assertEqual(len(data["record"]["objects"]), len(record["objects"]))

    def test_a_source_cannot_end_the_script_that_holds_it(self):
        record = sample()
        hostile = "// </script><script>alert(1)</script> <!-- & -->\n"
        record["sources"]["demo/src/main.cpp"] = hostile + record["sources"]["demo/src/main.cpp"]
        page = make_page.make_page(record)
        self.assertEqual(page.count("</script>"), 2)  # the data's and the code's
        self.assertTrue(embedded(page)["record"]["sources"]["demo/src/main.cpp"].startswith(hostile))

    def test_is_the_same_for_the_same_record(self):
        self.assertEqual(make_page.make_page(sample()), make_page.make_page(sample()))

    def test_needs_nothing_from_the_network(self):
        page = make_page.make_page(sample())
        self.assertNotRegex(page, r"""(src|href)=["']?(https?:)?//""")
        self.assertNotIn("{{", page)


class RecordErrorsTest(unittest.TestCase):
    def write(self, folder, text):
        path = pathlib.Path(folder) / "record.json"
        path.write_text(text)
        return path

    def test_says_what_is_wrong_in_one_line(self):
        broken_row = sample()
        del broken_row["rows"][3]["line"]
        unknown_file = sample()
        unknown_file["rows"][0]["file"] = "demo/src/gone.cpp"
        cases = [
            ("no file", None, "no record at"),
            ("not JSON", "{", "is not a readable JSON record"),
            ("not a record", json.dumps({"program": "x"}), "lacks transcript, sources, objects, rows"),
            ("a row without its line", json.dumps(broken_row), "row 4 lacks line"),
            ("a row in a file it does not hold", json.dumps(unknown_file), "demo/src/gone.cpp"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for name, text, message in cases:
                with self.subTest(name):
                    path = self.write(folder, text) if text is not None else pathlib.Path(folder) / "none.json"
                    result = subprocess.run(
                        [sys.executable, str(HERE / "make_page.py"), "--record", str(path),
                         "--output", str(pathlib.Path(folder) / "page.html")],
                        capture_output=True, text=True, check=False)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)


def tiny_png():
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\0\0"))
            + chunk(b"IEND", b""))


class DocsCheckTest(unittest.TestCase):
    """The committed pages against a build's records, in a scratch folder."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        self.addCleanup(self.folder.cleanup)
        root = pathlib.Path(self.folder.name)
        self.build, self.docs = root / "build", root / "docs"
        records = self.build / "learn" / "records"
        records.mkdir(parents=True)
        experiment = sample()
        experiment["program"] = "plain-return"
        experiment["rows"] = experiment["rows"][:9] + experiment["rows"][12:]
        (records / "compound-objects.json").write_text(json.dumps(sample()))
        (records / "plain-return.json").write_text(json.dumps(experiment))
        patch = mock.patch.object(docs, "names", return_value=["compound-objects", "plain-return"])
        patch.start()
        self.addCleanup(patch.stop)
        self.docs.mkdir()
        made = docs.pages(self.build)
        for name, page in made.items():
            (self.docs / name).write_text(page)
        (self.docs / docs.PICTURE).write_bytes(
            docs.with_text(tiny_png(), docs.PICTURE_KEY, docs.picture_hash(made["compound-objects.html"])))

    def check(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = docs.check(self.build, self.docs)
        return status, out.getvalue()

    def test_current_pages_pass(self):
        self.assertEqual(self.check()[0], 0)

    def test_addresses_a_page_shows_are_left_aside(self):
        def record_with(address):
            record = sample()
            record["rows"][10]["why"] = f"The B part at {address} is built."
            (self.build / "learn" / "records" / "compound-objects.json").write_text(json.dumps(record))
        record_with("0x7ffe1234")
        made = docs.pages(self.build)
        for name, page in made.items():
            (self.docs / name).write_text(page)
        (self.docs / docs.PICTURE).write_bytes(
            docs.with_text(tiny_png(), docs.PICTURE_KEY, docs.picture_hash(made["compound-objects.html"])))
        record_with("0x7ffd9999")
        self.assertEqual(self.check()[0], 0)

    def test_stale_pages_and_pictures_fail_naming_the_command(self):
        def stale_page():
            page = self.docs / "plain-return.html"
            page.write_text(page.read_text().replace("Objects alive", "Objects living"))

        def missing_page():
            (self.docs / "plain-return.html").unlink()

        def page_of_no_experiment():
            (self.docs / "gone.html").write_text("")

        def picture_of_another_page():
            (self.docs / docs.PICTURE).write_bytes(
                docs.with_text(tiny_png(), docs.PICTURE_KEY, docs.picture_hash("another page")))

        def picture_without_its_hash():
            (self.docs / docs.PICTURE).write_bytes(tiny_png())

        def changed_record():
            record = self.build / "learn" / "records" / "compound-objects.json"
            changed = sample()
            changed["rows"][10]["why"] = "Another reason."
            record.write_text(json.dumps(changed))

        for fault in (stale_page, missing_page, page_of_no_experiment, picture_of_another_page,
                      picture_without_its_hash, changed_record):
            with self.subTest(fault.__name__):
                self.setUp()
                fault()
                status, out = self.check()
                self.assertEqual(status, 1, out)
                self.assertIn(f"refresh every generated part with `{docs.REFRESH}`", out)

    def test_the_records_addresses_are_left_aside(self):
        moved = sample()
        for obj in moved["objects"]:
            obj["address"] = "0x1"
        (self.build / "learn" / "records" / "compound-objects.json").write_text(json.dumps(moved))
        self.assertEqual(self.check()[0], 0)


if __name__ == "__main__":
    unittest.main()
