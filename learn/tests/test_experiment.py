"""The edit format: what each kind of edit makes of a file, and where a
mistake is reported; an experiment's diff, as the terminal and as a document
shows it, and the check of a document's diffs and their lists of marks."""
import json
import re
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from learn.docs import parts
from learn.experiment import compare
from learn.experiment import edit as experiment
from learn.tests import records

TESTDATA = pathlib.Path(__file__).resolve().parent / "testdata"
ORIGINAL = "int f() {\n  int a = 1;\n  int b = 2;\n  return a + b;\n}\n"


class Fixture(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        (self.work / "src").mkdir()
        (self.work / "src" / "f.cpp").write_text(ORIGINAL)

    def edit(self, body):
        path = self.work / "x.edit"
        path.write_text(body)
        return path

    def apply(self, body):
        path = self.edit(body)
        edit = experiment.read_edit(path)
        lines = experiment.edited(ORIGINAL, edit["files"].get("f.cpp", []), "f.cpp", path,
                                  self.work / "src" / "f.cpp")
        return "".join(line + "\n" for line, _ in lines), lines


class EditTest(Fixture):
    def test_edits(self):
        cases = [
            ("replace", "file f.cpp\n- int a = 1;\n+ long a = 1;\n",
             "int f() {\n  long a = 1;\n  int b = 2;\n  return a + b;\n}\n"),
            ("replace with two lines", "file f.cpp\n- int a = 1;\n+ int a = 0;\n+ ++a;\n",
             "int f() {\n  int a = 0;\n  ++a;\n  int b = 2;\n  return a + b;\n}\n"),
            ("delete", "file f.cpp\n- int b = 2;\n- return a + b;\n+ return a;\n",
             "int f() {\n  int a = 1;\n  return a;\n}\n"),
            ("insert after, indented further", "file f.cpp\nafter int a = 1;\n+ if (true) {\n"
             "+   int c = 3;\n+ }\n",
             "int f() {\n  int a = 1;\n  if (true) {\n    int c = 3;\n  }\n  int b = 2;\n"
             "  return a + b;\n}\n"),
            ("insert before, and a blank line", "file f.cpp\nbefore return a + b;\n+ a = b;\n+\n",
             "int f() {\n  int a = 1;\n  int b = 2;\n  a = b;\n\n  return a + b;\n}\n"),
            ("swap, each matched against the original",
             "file f.cpp\n- int a = 1;\n+ int b = 2;\n- int b = 2;\n+ int a = 1;\n",
             "int f() {\n  int b = 2;\n  int a = 1;\n  return a + b;\n}\n"),
            ("settings only", "# no change\nstandard 14\noption -fno-elide-constructors\n",
             ORIGINAL),
        ]
        for name, body, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.apply(body)[0], expected)

    def test_mistakes_name_the_edit_file_and_line(self):
        cases = [
            ("no such statement", "file f.cpp\n\n- int z;\n+ int y;\n",
             ":3: 'int z;' is on 0 lines of f.cpp, not on exactly one"),
            ("a '+' with nothing to follow", "file f.cpp\n+ int y;\n",
             ":2: a '+' line must follow"),
            ("an insertion without lines", "file f.cpp\nafter int a = 1;\n- int b = 2;\n",
             ":2: 'after' has no '+' lines"),
            ("an insertion without lines at the end", "file f.cpp\nbefore int a = 1;\n",
             ":2: 'before' has no '+' lines"),
            ("one line replaced twice", "file f.cpp\n- int a = 1;\n+ x;\n- int a = 1;\n",
             ":4: line 2 of f.cpp is already replaced or deleted at line 2"),
            ("an edit before any file", "- int a = 1;\n",
             ":1: '- int a = 1;' comes before any 'file PATH'"),
            ("an unknown line", "file f.cpp\nreplace int a = 1;\n", ":2: expected"),
            ("a standard that is no number", "standard fourteen\n", ":1: expected"),
        ]
        for name, body, message in cases:
            with self.subTest(name):
                with self.assertRaises(experiment.EditError) as raised:
                    self.apply(body)
                self.assertIn(str(self.work / "x.edit") + message, str(raised.exception))

    def test_a_binary_edit_file_is_one_mistake(self):
        path = self.work / "x.edit"
        path.write_bytes(b"file f.cpp\n\xff\xfe\x00\x01")
        with self.assertRaises(experiment.EditError) as raised:
            experiment.read_edit(path)
        self.assertIn("is not text", str(raised.exception))

    def test_an_option_line_takes_only_what_an_experiment_needs(self):
        allowed = ["-std=c++14", "-std=gnu++20", "-fno-elide-constructors", "-O0", "-O2", "-Os",
                   "-Wall", "-Wextra", "-Wpessimizing-move", "-Wno-unused-variable",
                   "-Werror=return-type", "-w", "-pedantic", "-DTRACE", "-DLEVEL=2", "-UNDEBUG"]
        for option in allowed:
            with self.subTest(option):
                self.assertEqual(experiment.read_edit(self.edit(f"option {option}\n"))["options"],
                                 [option])
        # Each of these reads or writes files, or runs a program, of its own.
        refused = ["-wrapper gdb,--args", "-Wl,-Map=/tmp/map", "-Wa,-adhln=/tmp/listing",
                   "-Wp,-MD,/tmp/deps", "-MF/tmp/deps", "-MD", "-o /tmp/program", "@options",
                   "-specs=/tmp/specs", "-B/tmp", "-fplugin=/tmp/plugin.so", "-save-temps",
                   "-include /etc/passwd", "-I/", "-L/tmp", "-lfoo", "--output=/tmp/x",
                   "-DX=a b", "-fdump-tree-all"]
        for option in refused:
            with self.subTest(option):
                with self.assertRaises(experiment.EditError) as raised:
                    experiment.read_edit(self.edit(f"# refused\noption {option}\n"))
                self.assertIn(f"x.edit:2: the option {option} is not one an experiment may use",
                              str(raised.exception))

    def test_the_copy_points_the_compiler_at_each_line_origin(self):
        compiler = shutil.which("g++") or shutil.which("clang++")
        if compiler is None:
            self.skipTest("no g++ or clang++")
        edit = self.edit("file f.cpp\nafter int a = 1;\n+ int c = undeclared;\n")
        experiment.edit_copies(edit, self.work / "src", self.work / "copy", ["f.cpp"])
        copy = (self.work / "copy" / "f.cpp").read_text()
        self.assertTrue(copy.startswith(f"// made from {edit} and f.cpp; edit those"))
        build = subprocess.run([compiler, "-fsyntax-only", str(self.work / "copy" / "f.cpp")],
                               capture_output=True, text=True, check=False)
        # The new line is the edit file's line 3; the line after it is the original's.
        self.assertIn(f"{edit}:3:", build.stderr)
        (self.work / "src" / "f.cpp").write_text(ORIGINAL.replace("return a + b;", "return q;"))
        experiment.edit_copies(edit, self.work / "src", self.work / "copy", ["f.cpp"])
        build = subprocess.run([compiler, "-fsyntax-only", str(self.work / "copy" / "f.cpp")],
                               capture_output=True, text=True, check=False)
        self.assertIn(f"{self.work / 'src' / 'f.cpp'}:4:", build.stderr)


class Runs(Fixture):
    def record(self, path, rows):
        """A record at `path` of `rows`, (text, name of its object), an object a name."""
        names = list(dict.fromkeys(name for _, name in rows))
        made = records.a_record(
            [records.an_object(i + 1, name) for i, name in enumerate(names)],
            [records.a_row(i + 1, text, object=names.index(name) + 1)
             for i, (text, name) in enumerate(rows)])
        path = self.work / path
        path.write_text(json.dumps(made))
        return path

    def runs(self):
        """(the baseline, a run whose D is another object, both records)."""
        a, b, temporary = "main's `a`", "main's `b`", "temporary `D` #1"
        base = self.record("base.json", [("  C built", a), ("  D built", b),
                                         ("  D gone", b), ("  C gone", a)])
        other = self.record("other.json", [("  C built", a), ("  D built", temporary),
                                           ("  D gone", temporary), ("  C gone", a)])
        return base, other


class DiffTest(Runs):
    def test_a_row_of_another_object_shows_as_changed(self):
        base, other = self.runs()
        self.assertEqual(compare.change(base, "same", base), ("", None))
        diff, _ = compare.change(base, "other", other)
        self.assertIn("-  D built  ← main's `b`\n-  D gone   ← main's `b`\n"
                      "+  D built  ← temporary `D` #1\n+  D gone   ← temporary `D` #1\n", diff)

    def test_a_row_is_of_the_place_in_force_there(self):
        # handover's Token is main's `first`'s until a move hands it to
        # `second`: a run where `first` is called `spare` differs only there.
        base = TESTDATA / "handover.json"
        other = json.loads(base.read_text(encoding="utf-8"))
        for place in other["objects"][0]["places"]:
            if place["variable"] == "first":
                place["variable"] = "spare"
        (self.work / "other.json").write_text(json.dumps(other))
        diff, _ = compare.change(base, "other", self.work / "other.json")
        self.assertEqual([line for line in diff.splitlines() if line[:1] in "-+"][2:],
                         ["-Token made     ← the `Token` that main's `first` owns",
                          "-Token shown    ← the `Token` that main's `first` owns",
                          "+Token made     ← the `Token` that main's `spare` owns",
                          "+Token shown    ← the `Token` that main's `spare` owns"])

    def test_a_document_labels_the_objects_and_lists_them_after_the_diff(self):
        base, other = self.runs()
        self.assertEqual(compare.document_part(base, "other", other),
                         "```diff\n--- golden\n+++ other\n@@ -1,4 +1,4 @@\n"
                         "   C built  ← [1]\n-  D built  ← [2]\n-  D gone   ← [2]\n"
                         "+  D built  ← [3]\n+  D gone   ← [3]\n   C gone   ← [1]\n```\n\n"
                         "- [1] main's `a`\n- [2] main's `b`\n- [3] temporary `D` #1")
        self.assertEqual(compare.document_part(base, "same", base),
                         "```diff\n--- golden\n+++ same\n```")

    def test_a_diff_of_transcripts_has_no_labels_and_no_list(self):
        (self.work / "base.txt").write_text("\n  C built\n  C gone\n")
        (self.work / "run.txt").write_text("\n  C built\n  D built\n  C gone\n")
        self.assertEqual(compare.document_part(self.work / "base.txt", "run",
                                               self.work / "run.txt"),
                         "```diff\n--- golden\n+++ run\n@@ -1,2 +1,3 @@\n"
                         "   C built\n+  D built\n   C gone\n```")

    def test_a_context_row_too_wide_is_left_out_at_a_hunks_edge_only(self):
        (self.work / "base.txt").write_text("\n  A long title\n  C built\n  A long marker\n"
                                            "  A long end\n")
        (self.work / "run.txt").write_text("\n  A long title\n  D built\n  C built\n"
                                           "  A long marker\n  D gone\n  A long end\n")
        cases = [
            ("every row fits", None,
             "@@ -1,4 +1,6 @@\n   A long title\n+  D built\n   C built\n   A long marker\n"
             "+  D gone\n   A long end\n"),
            ("the long rows at the edges left out, the one between kept", lambda t: len(t) < 10,
             "@@ -2,2 +2,4 @@\n+  D built\n   C built\n   A long marker\n+  D gone\n"),
        ]
        for name, fits, hunks in cases:
            with self.subTest(name):
                self.assertEqual(compare.document_part(self.work / "base.txt", "run",
                                                       self.work / "run.txt", fits),
                                 f"```diff\n--- golden\n+++ run\n{hunks}```")


class DocumentTest(Runs):
    """The parts of a document that show experiments, and the prose around
    them, as learn.docs makes and checks them."""

    def experiments(self, *names):
        base, other = self.runs()
        runs = {name: other for name in names}
        return parts.Experiments(str(base), runs, {name: json.loads(path.read_text())
                                                   for name, path in runs.items()})

    def a_run(self, path, rows):
        """A record at `path` of `rows`, (text, object or None, what runs);
        the objects are main's `c` (1) and main's `d` (2)."""
        made = records.a_record(
            [records.an_object(1, "main's `c`"), records.an_object(2, "main's `d`")],
            [records.a_row(number, text, object=thing,
                           running={"name": "f", "kind": kind} if kind else None)
             for number, (text, thing, kind) in enumerate(rows, 1)])
        path = self.work / path
        path.write_text(json.dumps(made))
        return path

    def runs(self):
        """(the program's record, another run's): main's `d` is built at row 2
        of the program, at row 3 of the other."""
        base = self.a_run("base.json", [("  C built", 1, "constructor"),
                                      ("  D built", 2, "constructor"),
                                      ("  D gone", 2, "destructor")])
        other = self.a_run("other.json", [("  C built", 1, "constructor"), ("  X", None, None),
                                        ("  D built", 2, "constructor"),
                                        ("  D gone", 2, "destructor")])
        return base, other

    def documents(self, part, prose="It adds a row."):
        """{path: text}: a guide of main prose, then the experiment `other`
        with `part` and `prose`, then main prose again; and a README that
        holds the parts of the program's own record, made current."""
        guide = (f"# Guide\n\nmain's `d` is built at row 2.\n\n## Experiments\n\n"
                 f"**1. Another.** It changes a line.\n\n"
                 f"<!-- generated: experiment-other -->\n{part}<!-- end: experiment-other -->"
                 f"\n\n{prose}\n\n## After\n\nmain's `d` dies at row 3.\n")
        readme = "".join(f"<!-- generated: {name} -->\n<!-- end: {name} -->\n"
                         for name in parts.MAKERS)
        return parts.update({"README.md": readme}, self.program()) | {"guide.md": guide}

    def program(self):
        return json.loads(self.runs()[0].read_text())

    def check(self, documents, runs):
        return parts.check(documents, self.program(), statements={}, runs=runs,
                           refresh="cmake --build FOLDER --target refresh")

    def test_a_stale_part_fails_naming_the_refresh_and_update_makes_it_current(self):
        base, other = self.runs()
        current = compare.document_part(base, "other", other) + "\n"
        cases = [
            ("a list item of another object", current.replace("- [1] main's `c`", "- [1] c")),
            ("a list item missing", current.replace("- [2] main's `d`\n", "")),
            ("no list", current.split("\n\n- [1]")[0] + "\n"),
            ("the marks of the terminal",
             "```diff\n" + compare.change(base, "other", other)[0] + "```\n"),
            ("empty", ""),
        ]
        runs = self.experiments("other")
        for name, part in cases:
            with self.subTest(name):
                documents = self.documents(part)
                found = self.check(documents, runs)
                self.assertEqual(len(found), 1, found)
                self.assertIn("guide.md: the generated part 'experiment-other' is not what the "
                              "record makes; refresh every generated part with: "
                              "cmake --build FOLDER --target refresh", found[0])
                self.assertIn("then read again what the prose beside the diff says of it",
                              found[0])
                updated = parts.update(documents, self.program(), runs)
                self.assertIn(current, updated["guide.md"])
                self.assertEqual(self.check(updated, runs), [])

    def test_a_part_of_no_experiment(self):
        found = self.check(self.documents(""), self.experiments())
        self.assertEqual(found, ["guide.md marks the part of the experiment other, but no run "
                                 "of it is given: is there a learn/experiments/other.edit?"])

    def test_the_prose_of_an_experiment_is_held_against_its_own_run(self):
        base, other = self.runs()
        part = compare.document_part(base, "other", other) + "\n"
        hunk = re.search(r"@@ .* @@", part).group(0)
        cases = [
            ("true of the experiment", "Now main's `d` is built at row 3.", None),
            ("true of the program only", "Now main's `d` is built at row 2.",
             "guide.md, in the prose of the experiment other ties row 2 to main's `d`, but row "
             "2 is no operation of it"),
            ("the original's row", "The original's row 2 is where main's `d` is built.", None),
            ("an object before its row", "So main's `d` is built at row 2.",
             "guide.md, in the prose of the experiment other ties row 2 to main's `d`"),
            ("a hunk of its diff", f"In `{hunk}` one row is new.", None),
            ("a hunk of no diff", "In `@@ -1,2 +1,4 @@` one row is new.",
             "guide.md, in the prose of the experiment other, explains the hunk "
             "`@@ -1,2 +1,4 @@`, which no diff it speaks of shows"),
        ]
        for name, prose, failure in cases:
            with self.subTest(name):
                found = self.check(self.documents(part, prose), self.experiments("other"))
                if failure is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(failure in line for line in found), found)

    def test_the_main_prose_is_held_against_the_program(self):
        base, other = self.runs()
        part = compare.document_part(base, "other", other) + "\n"
        documents = self.documents(part)
        wrong = documents["guide.md"].replace("main's `d` is built at row 2",
                                              "main's `d` is built at row 1")
        found = self.check(documents | {"guide.md": wrong}, self.experiments("other"))
        self.assertTrue(any(line.startswith("guide.md ties row 1 to main's `d`")
                            for line in found), found)
        stray = documents["guide.md"].replace("dies at row 3.",
                                              "dies at row 3. In `@@ -9,5 +9,11 @@` rows move.")
        self.assertIn("guide.md explains the hunk `@@ -9,5 +9,11 @@`, which no diff it speaks of "
                      "shows: correct the prose to the diff it is about",
                      self.check(documents | {"guide.md": stray}, self.experiments("other")))

if __name__ == "__main__":
    unittest.main()
