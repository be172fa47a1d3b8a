"""The edit format: what each kind of edit makes of a file, and where a
mistake is reported; an experiment's diff, as the terminal and as a document
shows it, and the check of a document's diffs and their lists of marks."""
import contextlib
import io
import json
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from learn.docs.refresh import COMMAND as REFRESH
from learn.experiment import __main__ as cli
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
        base = self.record("base.json", [("  C built", "a"), ("  D built", "b"),
                                         ("  D gone", "b"), ("  C gone", "a")])
        other = self.record("other.json", [("  C built", "a"), ("  D built", "temporary #1"),
                                           ("  D gone", "temporary #1"), ("  C gone", "a")])
        return base, other


class DiffTest(Runs):
    def test_a_row_of_another_object_shows_as_changed(self):
        base, other = self.runs()
        self.assertEqual(compare.change(base, "same", base), ("", None))
        diff, _ = compare.change(base, "other", other)
        self.assertIn("-  D built  ← b\n-  D gone   ← b\n"
                      "+  D built  ← temporary #1\n+  D gone   ← temporary #1\n", diff)

    def test_a_document_labels_the_objects_and_lists_them_after_the_diff(self):
        base, other = self.runs()
        self.assertEqual(compare.document_part(base, "other", other),
                         "```diff\n--- golden\n+++ other\n@@ -1,4 +1,4 @@\n"
                         "   C built  ← [1]\n-  D built  ← [2]\n-  D gone   ← [2]\n"
                         "+  D built  ← [3]\n+  D gone   ← [3]\n   C gone   ← [1]\n```\n\n"
                         "- [1] a\n- [2] b\n- [3] temporary #1")
        self.assertEqual(compare.document_part(base, "same", base),
                         "```diff\n--- golden\n+++ same\n```")

    def test_a_diff_of_transcripts_has_no_labels_and_no_list(self):
        (self.work / "base.txt").write_text("\n  C built\n  C gone\n")
        (self.work / "run.txt").write_text("\n  C built\n  D built\n  C gone\n")
        self.assertEqual(compare.document_part(self.work / "base.txt", "run",
                                               self.work / "run.txt"),
                         "```diff\n--- golden\n+++ run\n@@ -1,2 +1,3 @@\n"
                         "   C built\n+  D built\n   C gone\n```")


class DocumentTest(Runs):
    """check and update of a document's diffs, with the prose around them."""

    def command(self, *arguments):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = cli.main(list(arguments))
        return status, out.getvalue()

    def test_check_fails_on_a_stale_part_and_update_makes_it_current(self):
        base, other = self.runs()
        # A transcript has no objects: its diff from a record's rows marks none.
        (self.work / "run.txt").write_text("\n  C built\n  D built\n")
        current = compare.document_part(base, "other", other)
        plain = compare.document_part(base, "plain", self.work / "run.txt")
        cases = [
            ("current", current, plain, "other"),
            ("a list item of another object", current.replace("- [2] b", "- [2] c"), plain,
             "list of marks"),
            ("a list item missing", current.replace("\n- [3] temporary #1", ""), plain,
             "list of marks"),
            ("no list", current.split("\n\n- [1]")[0], plain, "list of marks"),
            ("a list after a diff that labels nothing", current, plain + "\n\n- [1] a",
             "list of marks"),
            ("the marks of the terminal",
             "```diff\n" + compare.change(base, "other", other)[0] + "```", plain, "diff"),
        ]
        for name, other_part, plain_part, failing in cases:
            with self.subTest(name):
                document = self.work / "guide.md"
                document.write_text(f"Before.\n\n{other_part}\n\nBetween.\n\n{plain_part}\n"
                                    "\nAfter.\n")
                runs = [f"other={other}", f"plain={self.work / 'run.txt'}"]
                status, out = self.command("check", "--baseline", str(base), str(document),
                                           *runs)
                if name == "current":
                    self.assertEqual((status, out.count("ok   ")), (0, 2), out)
                    continue
                self.assertEqual(status, 1, out)
                self.assertIn(f"FAIL {'plain' if plain_part != plain else 'other'}: the "
                              f"{failing} in {document}", out)
                self.assertIn(f"refresh every generated part with: {REFRESH}", out)
                self.command("update", "--baseline", str(base), str(document), *runs)
                self.assertEqual(document.read_text(),
                                 f"Before.\n\n{current}\n\nBetween.\n\n{plain}\n\nAfter.\n")


if __name__ == "__main__":
    unittest.main()
