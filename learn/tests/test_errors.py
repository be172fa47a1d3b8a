"""How every command answers a mistake: one line `prog: message` and its exit
status, from the one error the library raises; the limits a run takes; and a
run's output read as UTF-8, its bytes kept.

  python3 -m unittest learn.tests.test_errors      (from the project's root)
"""
import contextlib
import io
import pathlib
import tempfile
import unittest

from learn import errors
from learn.record import limits, run


def reported(body, *arguments):
    """(status, stdout, stderr) of `body` run as a command's main runs it."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = errors.report("tool", body, *arguments)
    return status, out.getvalue(), err.getvalue()


def raising(error):
    def body():
        raise error
    return body


class ReportTest(unittest.TestCase):
    def test_each_failure_is_one_line_with_its_status(self):
        cases = [
            ("a bad input", errors.LearnError("no such file"), 1, "tool: no such file\n"),
            ("a run that could not happen", errors.LearnError("no gdb", errors.CANNOT_RUN), 2,
             "tool: no gdb\n"),
            ("a kind of the error keeps its status",
             type("Kind", (errors.LearnError,), {"status": errors.CANNOT_RUN})("gone"), 2,
             "tool: gone\n"),
            ("Ctrl-C", KeyboardInterrupt(), 130, "tool: interrupted\n"),
            ("an OSError no stage answered", FileNotFoundError(2, "No such file", "x.json"), 2,
             "tool: x.json: No such file\n"),
        ]
        for name, error, status, said in cases:
            with self.subTest(name):
                self.assertEqual(reported(raising(error)), (status, "", said))

    def test_a_message_of_many_lines_is_indented_under_its_first(self):
        said = reported(raising(errors.LearnError("the compiler stopped:\na.cpp:1: error")))[2]
        self.assertEqual(said, "tool: the compiler stopped:\n  a.cpp:1: error\n")

    def test_a_body_returns_its_own_status(self):
        self.assertEqual(reported(lambda: None)[0], 0)
        self.assertEqual(reported(lambda: 1)[0], 1)


class ArgumentsTest(unittest.TestCase):
    def parse(self, argv):
        parser = errors.ArgumentParser(prog="explore")
        parser.add_argument("file")
        parser.add_argument("--output")
        limits.add_arguments(parser)
        return reported(parser.parse_args, argv)

    def test_mistakes_are_one_line_and_status_1(self):
        with tempfile.TemporaryDirectory() as folder, contextlib.chdir(folder):
            pathlib.Path("-x.cpp").write_text("int main() {}\n", encoding="utf-8")
            cases = [
                ("no file", [], "required: file"),
                ("an unknown option", ["a.cpp", "--colour"], "unrecognized arguments: --colour"),
                ("a file that starts with '-'", ["-x.cpp"], "put '--' before it"),
                ("one not yet made", ["-y.cpp"], "explore -- -y.cpp"),
            ] + [(f"--time-limit {value}", ["a.cpp", "--time-limit", value], "--time-limit")
                 for value in ("nan", "inf", "-inf", "0", "-1", "1e300", "601", "soon")] + \
                [(f"--max-rows {value}", ["a.cpp", "--max-rows", value], "--max-rows")
                 for value in ("0", "-1", "100001", "2.5", "many")]
            for name, argv, message in cases:
                with self.subTest(name):
                    status, out, err = self.parse(argv)
                    self.assertEqual((status, out), (1, ""))
                    self.assertIn(message, err)
                    self.assertEqual(err.count("\n"), 1, err)

    def test_limits_within_their_bounds_are_taken(self):
        for argv, seconds, rows in ((["a.cpp"], run.TIME_LIMIT, run.MAX_ROWS),
                                    (["a.cpp", "--time-limit", "0.5", "--max-rows", "1"], 0.5, 1),
                                    (["a.cpp", "--time-limit", "600", "--max-rows", "100000"],
                                     600.0, 100000)):
            with self.subTest(argv):
                parser = errors.ArgumentParser(prog="explore")
                parser.add_argument("file")
                limits.add_arguments(parser)
                taken = parser.parse_args(argv)
                self.assertEqual((taken.time_limit, taken.max_rows), (seconds, rows))

    def test_the_help_states_each_bound(self):
        parser = errors.ArgumentParser(prog="explore")
        limits.add_arguments(parser)
        self.assertRegex(parser.format_help().replace("\n", " "),
                         r"at most\s+600\b.*at most\s+100000")


class OutputPathTest(unittest.TestCase):
    def test_refuses_what_would_overwrite_a_file_of_the_learners(self):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            source = folder / "hello.cpp"
            source.write_text("int main() {}\n")
            (folder / "notes.txt").write_text("mine\n")
            cases = [
                ("the source", source, "is a file this run reads"),
                ("the source by another path", folder / "." / "hello.cpp",
                 "is a file this run reads"),
                ("a folder", folder, "is a folder"),
                ("a file of another kind", folder / "notes.txt", "is no .html file"),
            ]
            for name, path, message in cases:
                with self.subTest(name):
                    with self.assertRaises(errors.LearnError) as raised:
                        errors.output_path("--output", path, [source], ".html")
                    self.assertIn(f"--output {path}", str(raised.exception))
                    self.assertIn(message, str(raised.exception))
            self.assertEqual(errors.output_path("--output", folder / "hello.html", [source],
                                                ".html"), folder / "hello.html")

    def test_a_file_that_cannot_be_written_names_the_option(self):
        with tempfile.TemporaryDirectory() as folder:
            blocker = pathlib.Path(folder) / "file"
            blocker.write_text("")
            with self.assertRaises(errors.LearnError) as raised:
                errors.write_output("--output", blocker / "page.html", "text")
            self.assertRegex(str(raised.exception),
                             r"^cannot write --output .*page\.html: .*file is a file, not a folder")


class TextTest(unittest.TestCase):
    def test_writes_read_as_utf8_whatever_their_bounds(self):
        cases = [
            ("whole characters", [b"caf\xc3\xa9 \xe2\x86\x92 ", "漢字".encode()],
             ["café → ", "漢字"]),
            ("a character split between writes", [b"a\xc3", b"\xa9b"], ["a", "éb"]),
            ("bytes that are not UTF-8", [b"\xff.", b"\xfe"], ["\ufffd.", "\ufffd"]),
            ("a character cut off by the end", [b"x\xe2\x86"], ["x\ufffd"]),
        ]
        for name, written, texts in cases:
            with self.subTest(name):
                writes = [{"kind": "write", "data": data.decode("latin-1")} for data in written]
                run.as_text(writes)
                self.assertEqual([write["data"] for write in writes], texts)


if __name__ == "__main__":
    unittest.main()
