"""Bad inputs and awkward programs, each run through explore.py as a learner
runs it: each gets its one line and exit status, a page where one can be
made, and leaves the learner's files as they were and no temporary folder
behind. Needs gdb and g++.

  python3 -m unittest learn.tests.explore_test      (from the project's root)
"""
import base64
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
EXPLORE = ROOT / "learn" / "explore.py"

HELLO = '#include <cstdio>\nint main() { std::puts("hello"); }\n'
PROGRAMS = {
    "hello.cpp": HELLO,
    "-x.cpp": HELLO,
    "{{SCRIPT}}.cpp": HELLO,
    "it's.cpp": HELLO,
    "silent.cpp": '#include <cstdio>\nint main() { std::fputs("only here\\n", stderr); '
                  'return 4; }\n',
    "text.cpp": '#include <cstdio>\nint main() { std::puts("caf\\xc3\\xa9 \\xe2\\x86\\x92 '
                'na\\xc3\\xafve \\xe6\\xbc\\xa2\\xe5\\xad\\x97"); std::puts("\\xff!"); }\n',
    "rows.cpp": '#include <cstdio>\nint main() { for (int i = 0; i < 50; ++i) '
                'std::printf("row %d\\n", i); }\n',
    # Each row after its newline, as the demonstration writes them: row 0 is empty.
    "rows-after.cpp": '#include <cstdio>\nint main() { for (int i = 1; i <= 50; ++i) '
                      'std::printf("\\n  row %d", i); std::puts(""); }\n',
    "forks.cpp": '#include <cstdio>\n#include <sys/wait.h>\n#include <unistd.h>\n'
                 'int main() { if (fork() == 0) { std::puts("child"); return 0; }\n'
                 'wait(nullptr); std::puts("parent"); }\n',
    "closes.cpp": '#include <cstdio>\n#include <unistd.h>\n'
                  'int main() { std::puts("one"); close(1); std::puts("two"); }\n',
    "moves.cpp": '#include <cstdio>\n#include <fcntl.h>\n#include <unistd.h>\n'
                 'int main() { int fd = open("/dev/null", O_WRONLY); std::puts("one");\n'
                 'int out = dup(1); dup2(fd, 1); std::puts("lost"); dup2(out, 1); '
                 'std::puts("two"); }\n',
    "kills-gdb.cpp": '#include <csignal>\n#include <cstdio>\n#include <unistd.h>\n'
                     'int main() { std::puts("one"); kill(getppid(), SIGKILL); '
                     'std::puts("two"); }\n',
    "forever.cpp": 'int main() { for (volatile int i = 0;; i = i + 1) {} }\n',
}
# A compiler that fails and says nothing.
MUTE = "#!/bin/sh\nexit 1\n"
BINARY_EDIT = b"file demo/src/main.cpp\n\xff\xfe\x00\x01\x02"
WRAPPER_EDIT = "# runs a program of its own at build time\noption -wrapper /bin/true\n"

# name, arguments, exit status, what stderr says (a regex), and the page made:
# None for none, else a regex it must match.
CASES = [
    ("a binary .edit file", ["binary.edit"], 1, r"binary\.edit: is not text", None),
    ("an option line that runs a program", ["wrapper.edit"], 1,
     r".*wrapper\.edit:2: the option -wrapper /bin/true is not one an experiment may use",
     None),
    *[(f"--time-limit {value}", ["hello.cpp", "--time-limit", value], 1,
       rf"--time-limit {re.escape(value)}: give seconds more than 0 and at most 600", None)
      for value in ("nan", "inf", "0", "-1", "1e300")],
    *[(f"--max-rows {value}", ["hello.cpp", "--max-rows", value], 1,
       rf"--max-rows {value}: give a number of rows from 1 to 100000", None)
      for value in ("0", "-1")],
    ("--output the source", ["hello.cpp", "--output", "hello.cpp"], 1,
     r"--output hello\.cpp is a file this run reads", None),
    ("--record the source", ["hello.cpp", "--record", "./hello.cpp"], 1,
     r"--record hello\.cpp is a file this run reads", None),
    ("--record the page", ["hello.cpp", "--record", "hello.html"], 1,
     r"--record hello\.html is a file this run reads", None),
    ("--output a file of the learner's", ["hello.cpp", "--output", "notes.txt"], 1,
     r"--output notes\.txt exists and is no \.html file", None),
    ("--output a folder", ["hello.cpp", "--output", "folder"], 1,
     r"--output folder is a folder", None),
    ("--output in a folder that is a file", ["hello.cpp", "--output", "notes.txt/x.html"], 1,
     r"cannot write --output notes\.txt/x\.html: .*notes\.txt is a file, not a folder", None),
    ("--output on a full disk", ["hello.cpp", "--output", "full.html"], 1,
     r"cannot write --output full\.html: No space left on device", None),
    *[(f"--standard {value}", ["hello.cpp", "--standard", value], 1,
       rf"--standard {re.escape(value)}: give a C\+\+ standard", None)
      for value in ("1(", "17 -wrapper /bin/true", "")],
    ("a standard the compiler does not know", ["hello.cpp", "--standard", "99"], 1,
     r"g\+\+ does not know C\+\+99: choose another --standard or --compiler\n"
     r"  g\+\+: error: ", None),
    ("a folder as the file", ["folder"], 1, r"folder is a folder: give a C\+\+ file", None),
    ("a file that does not exist", ["nowhere.cpp"], 1, r"nowhere\.cpp does not exist", None),
    ("a file named -x.cpp", ["-x.cpp"], 1, r"-x\.cpp is taken for an option; .* -- -x\.cpp",
     None),
    ("a file named -x.cpp, after --", ["--", "-x.cpp"], 0, "", r"hello"),
    ("a compiler that says nothing", ["hello.cpp", "--compiler", "./mute"], 1,
     r"\./mute failed with exit status 1 and said nothing about why", None),
    ("a name that reads as the page's marker", ["{{SCRIPT}}.cpp"], 0, "",
     r"<title>Step through \{\{SCRIPT\}\}</title>"),
    ("a name with a quote", ["it's.cpp"], 0, "", r'"program":"it\'s".*"transcript":"hello\\n"'),
    ("a program that writes nothing", ["silent.cpp"], 0, "",
     r'"status":4.*"rows":\[\].*"stderr":"only here\\n"'),
    ("text as written", ["text.cpp"], 0, "", r'"transcript":"café → naïve 漢字\\n\ufffd!\\n"'),
    ("--max-rows keeps that many rows", ["rows.cpp", "--max-rows", "3"], 0, "",
     r'"stopped":"output".*"text":"row 2"(?!.*"text":"row 3")'),
    ("--max-rows keeps that many rows written after their newlines",
     ["rows-after.cpp", "--max-rows", "3"], 0, "",
     r'"stopped":"output".*"row":1,.*"text":"  row 3"(?!.*"text":"  row 4")'),
    ("a program that forks", ["forks.cpp"], 2,
     r"forks's output is not what it wrote .* forked process", None),
    ("a program that closes its standard output", ["closes.cpp"], 2,
     r"closes's output is not what it wrote .* closed", None),
    ("a program that moves its standard output", ["moves.cpp"], 2,
     r"moves's output is not what it wrote .* moved \(dup2\)", None),
    ("a program that kills its debugger", ["kills-gdb.cpp"], 2,
     r"gdb saw no end of kills-gdb's run: gdb was ended by SIGKILL", None),
]


def page_of(arguments):
    if "--output" in arguments:
        return arguments[arguments.index("--output") + 1]
    return next(argument for argument in arguments if argument.endswith(".cpp"))[:-4] + ".html"


def data_of(page):
    """The page's data, as JSON text that shows every character as itself."""
    data = re.search(r'<script type="application/json" id="data">(.*?)</script>', page, re.S)
    return json.dumps(json.loads(data.group(1)), ensure_ascii=False, sort_keys=True,
                      separators=(",", ":"))


class Learner(unittest.TestCase):
    """A learner's folder of files, and a private TMPDIR that must be left
    empty."""

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="learn-explore-test-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        # Readable by all, as a learner's folder is: a run started by root
        # runs as a user of its own.
        self.work.chmod(0o755)
        self.folder = self.work / "learner"
        self.folder.mkdir(mode=0o755)
        for name, text in PROGRAMS.items():
            (self.folder / name).write_text(text, encoding="utf-8")
        (self.folder / "binary.edit").write_bytes(BINARY_EDIT)
        (self.folder / "wrapper.edit").write_text(WRAPPER_EDIT, encoding="utf-8")
        (self.folder / "notes.txt").write_text("mine\n", encoding="utf-8")
        (self.folder / "folder").mkdir()
        (self.folder / "full.html").symlink_to("/dev/full")
        mute = self.folder / "mute"
        mute.write_text(MUTE, encoding="utf-8")
        mute.chmod(0o755)
        self.tmp = self.work / "tmp"
        self.tmp.mkdir(mode=0o755)

    def files(self):
        """Every file of the learner's folder, but the full disk, with what it holds."""
        return {path.name: path.read_bytes() for path in self.folder.iterdir()
                if path.is_file() and not path.is_symlink()}

    def explore(self, arguments, tmp=None):
        return subprocess.run([sys.executable, str(EXPLORE), *arguments], cwd=self.folder,
                              env={**os.environ, "TMPDIR": str(tmp or self.tmp)},
                              capture_output=True, text=True, check=False, timeout=300)


class AnswersTest(Learner):
    def test_each_input_gets_its_answer(self):
        for name, arguments, status, said, page in CASES:
            with self.subTest(name):
                for made in self.folder.glob("*.html"):
                    if not made.is_symlink():
                        made.unlink()
                before = self.files()
                result = self.explore(arguments)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(result.returncode, status, result.stderr)
                if status:
                    # One line, but for the compiler's own words under it.
                    self.assertRegex(result.stderr, rf"^explore: {said}[^\n]*\n$")
                    self.assertEqual(result.stdout, "")
                    self.assertNotIn(str(self.tmp), result.stderr)
                after = self.files()
                if page is not None:
                    shown = after.pop(page_of(arguments)).decode()
                    self.assertTrue(re.search(page, shown if page.startswith("<") else
                                              data_of(shown)), f"the page does not match {page}")
                self.assertEqual(after, before, "a file of the learner's changed, or one was made")
                self.assertEqual(list(self.tmp.iterdir()), [], "a temporary folder is left")

    def test_a_temporary_folder_whose_name_holds_a_quote(self):
        for name in ("it's", 'say "hi"', "a b"):
            with self.subTest(name):
                tmp = self.work / name
                tmp.mkdir(mode=0o755)
                result = self.explore(["hello.cpp", "--record", "hello.json"], tmp)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                record = json.loads((self.folder / "hello.json").read_text(encoding="utf-8"))
                self.assertEqual(record["transcript"], "hello\n")
                self.assertEqual(list(tmp.iterdir()), [])

    def test_text_is_kept_as_written(self):
        result = self.explore(["text.cpp", "--record", "text.json"])
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        record = json.loads((self.folder / "text.json").read_text(encoding="utf-8"))
        self.assertEqual([row["text"] for row in record["rows"]],
                         ["café → naïve 漢字", "\ufffd!"])
        self.assertEqual(base64.b64decode(record["raw"]["transcript"]),
                         "café → naïve 漢字\n".encode() + b"\xff!\n")


class InterruptTest(Learner):
    def test_ctrl_c_is_one_line_and_status_130(self):
        # Ctrl-C reaches explore.py as a learner's terminal sends it, even
        # where these tests run as a script's background job, which ignores
        # SIGINT: exec hands an ignored signal on, and resets a handler.
        previous = signal.signal(signal.SIGINT, signal.default_int_handler)
        self.addCleanup(signal.signal, signal.SIGINT, previous)
        with subprocess.Popen([sys.executable, str(EXPLORE), "forever.cpp"], cwd=self.folder,
                              env={**os.environ, "TMPDIR": str(self.tmp)},
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as process:
            started = self.wait_for_program(process, "forever")
            try:
                process.send_signal(signal.SIGINT)
                out, err = process.communicate(timeout=120)
            finally:
                # What the run leaves, its own containment ends (and its test
                # checks); this test ends what it saw started in any case.
                for pid in started:
                    with_ignored(os.kill, pid, signal.SIGKILL)
        self.assertEqual((process.returncode, out, err), (130, "", "explore: interrupted\n"))

    def wait_for_program(self, process, name):
        """explore's processes, once one of them is the program `name` running."""
        while process.poll() is None:
            found = descendants_of(process.pid)
            if any(comm_of(pid) == name for pid in found):
                return found
            time.sleep(0.05)
        return self.fail(f"explore ended before its run began: {process.communicate()}")


def descendants_of(pid):
    found, pending = [], [pid]
    while pending:
        for task in pathlib.Path(f"/proc/{pending.pop()}/task").glob("*"):
            try:
                children = [int(child) for child in
                            (task / "children").read_text(encoding="utf-8").split()]
            except OSError:
                continue
            found += children
            pending += children
    return found


def comm_of(pid):
    try:
        return pathlib.Path(f"/proc/{pid}/comm").read_text(encoding="utf-8").strip()
    except OSError:
        return None


def with_ignored(function, *arguments):
    try:
        function(*arguments)
    except (OSError, ProcessLookupError):
        pass


if __name__ == "__main__":
    unittest.main()
