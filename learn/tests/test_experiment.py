"""The edit format: what each kind of edit makes of a file, and where a
mistake is reported."""
import json
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from learn.experiment import compare
from learn.experiment import edit as experiment
from learn.tests import records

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


class DiffTest(Fixture):
    def test_a_row_of_another_object_shows_as_changed(self):
        def record(names, path):
            path = self.work / path
            made = records.a_record(
                [records.an_object(i + 1, name) for i, name in enumerate(names)],
                [records.a_row(i + 1, f"  D destruction{i}", object=i + 1)
                 for i in range(len(names))])
            path.write_text(json.dumps(made))
            return path

        base = record(["a", "b"], "base.json")
        same = record(["a", "b"], "same.json")
        other = record(["a", "temporary #1"], "other.json")
        self.assertEqual(compare.change(base, "same", same), ("", None))
        diff, _ = compare.change(base, "other", other)
        self.assertIn("-  D destruction1  ← b\n+  D destruction1  ← temporary #1\n", diff)


if __name__ == "__main__":
    unittest.main()
