"""The playground's server, started as a learner starts it and asked over
HTTP: its answers to good and bad requests, its queue when full, the end of
an abandoned run and of everything the run started, and its refusal to start
without bubblewrap. Needs g++, gdb, bubblewrap and aiohttp.

  python3 -m unittest learn.tests.serve_test      (from the project's root)
"""
import contextlib
import html
import http.client
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
HOSTILE = ROOT / "learn" / "tests" / "hostile"

HELLO = """#include <cstdio>
struct A { A() { std::puts("A made"); } ~A() { std::puts("A ended"); } };
int main() { A a; std::puts("hello"); }
"""
ENDLESS = """#include <cstdio>
int main() { std::puts("start"); for (volatile unsigned i = 0;; ++i) {} }
"""
# Waits without a limit on the number of times it is woken.
SLEEPER = """#include <cstdio>
#include <unistd.h>
int main() { std::puts("start"); for (;;) pause(); }
"""


@contextlib.contextmanager
def serving(*options, env=None):
    """A server on a free port of 127.0.0.1: (its process, its port)."""
    with subprocess.Popen([sys.executable, "-m", "learn.serve", "--port", "0", *options],
                          cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=env) as process:
        try:
            said = process.stdout.readline()
            if not said:
                raise AssertionError(f"the server did not start: {process.stderr.read()}")
            yield process, int(said.split("http://127.0.0.1:")[1].split("/")[0])
        finally:
            process.terminate()
            process.wait()


def post(port, body, content_type="application/json"):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    connection.request("POST", "/run", body=body, headers={"Content-Type": content_type})
    return connection, connection.getresponse()


def job(text, name="program", kind="program"):
    return json.dumps({"kind": kind, "name": name, "text": text}).encode("utf-8")


def steps(response):
    """Each line of the run's answer, as read, until its last."""
    while line := response.readline():
        if line.strip():
            yield json.loads(line)


def answer_of(port, text, name="program", kind="program"):
    connection, response = post(port, job(text, name, kind))
    with contextlib.closing(connection):
        if response.status != 200:
            raise AssertionError(f"{response.status}: {response.read()!r}")
        *_, last = steps(response)
    return last


def status(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    with contextlib.closing(connection):
        connection.request("GET", "/status")
        return json.loads(connection.getresponse().read())


def descendants(pid):
    """The processes below `pid`, by their parents as /proc gives them."""
    parents = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            with contextlib.suppress(OSError):
                stat = (entry / "stat").read_text()
                parents.setdefault(int(stat.rsplit(")", 1)[1].split()[1]), []).append(
                    int(entry.name))
    found, todo = [], [pid]
    while todo:
        children = parents.get(todo.pop(), [])
        found.extend(children)
        todo.extend(children)
    return found


def command_of(pid):
    with contextlib.suppress(OSError):
        return pathlib.Path(f"/proc/{pid}/comm").read_text(encoding="utf-8").strip()
    return None


def pid_namespace(pid):
    with contextlib.suppress(OSError):
        return os.readlink(f"/proc/{pid}/ns/pid")
    return None


def in_namespaces(namespaces):
    """The processes of the machine in any of `namespaces`."""
    return [int(entry.name) for entry in pathlib.Path("/proc").iterdir()
            if entry.name.isdigit() and pid_namespace(entry.name) in namespaces]


def wait_until(condition, what, seconds=50):
    """Polls `condition` until it holds. The deadline is only there so that
    a fault fails the test rather than hanging it: every run in these tests
    would outlive it by far if it were not ended."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"still not {what} after {seconds} s")
        time.sleep(0.1)


class Answers(unittest.TestCase):
    """What a run's answer is, and what a bad request is told, at once."""

    @classmethod
    def setUpClass(cls):
        cls.stack = contextlib.ExitStack()
        _, cls.port = cls.stack.enter_context(serving("--time-limit", "2"))

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def test_runs_answered(self):
        cases = [
            ("a program", HELLO, lambda last: "page" in last and "A ended" in last["page"]),
            ("a compile error at its line",
             HELLO.replace('std::puts("hello");', "int x = ;"),
             lambda last: [d["line"] for d in last["diagnostics"]
                           if d["severity"] == "error"] == [3]
             and "program.cpp:3:" in last["compile"]),
            ("an endless loop, stopped at its time limit", ENDLESS,
             lambda last: "page" in last and any("limit of time" in note
                                                 for note in last["notes"])),
            ("a crash", '#include <cstdio>\nint main() { std::puts("x"); '
             "volatile int* p = nullptr; return *p; }\n",
             lambda last: "page" in last and any("SIGSEGV" in note for note in last["notes"])),
            ("a silent run", "int main() { return 3; }\n",
             lambda last: "page" in last and any("wrote nothing" in note
                                                 for note in last["notes"])),
            ("no main", "int f() { return 1; }\n",
             lambda last: "no main()" in last.get("compile", "")),
        ]
        for name, text, holds in cases:
            with self.subTest(name):
                last = answer_of(self.port, text)
                self.assertTrue(holds(last), {key: str(value)[:300] for key, value in last.items()})

    def test_experiments_answered(self):
        # The drop-in of the tools' own tests, not one of the documents' experiments, so that
        # a change of the demonstration's experiments leaves this test as it is.
        edit = (ROOT / "learn" / "tests" / "other-d.edit").read_text(encoding="utf-8")
        cases = [
            ("an experiment, beside the program's run", edit,
             lambda last: "page" in last and "Experiment:" in last["page"]
             and "D other;" in last["page"]),
            ("an edit that matches no line", edit.replace("after D d;", "after D nothing_;"),
             lambda last: "error" in last and "nothing_" in last["error"]),
        ]
        for name, text, holds in cases:
            with self.subTest(name):
                last = answer_of(self.port, text, "other-d", "experiment")
                self.assertTrue(holds(last), {key: str(value)[:300] for key, value in last.items()})

    def test_bad_requests_answered_in_a_plain_line(self):
        cases = [
            ("too large", job("int main() {}\n" + "//" * (300 << 10)), 413, "too large"),
            ("not JSON", b"int main() {}", 400, "not JSON"),
            ("not UTF-8", b'{"kind": "program", "text": "\xff"}', 400, "UTF-8"),
            ("no kind", b'{"text": "int main() {}"}', 400, "kind"),
            ("an empty text", job("  \n"), 400, "empty"),
            ("a NUL", job("int main() {}\0"), 400, "NUL"),
            ("a name that is a path", job("int main() {}", name="../x"), 400, "name"),
        ]
        for name, body, code, words in cases:
            with self.subTest(name):
                connection, response = post(self.port, body)
                with contextlib.closing(connection):
                    said = response.read().decode("utf-8")
                self.assertEqual(response.status, code, said)
                self.assertEqual(response.getheader("Content-Type").split(";")[0], "text/plain")
                self.assertIn(words, said)
                self.assertEqual(said.count("\n"), 1, said)

    def test_serves_only_the_editors_modules(self):
        cases = [("/", 200), ("/playground.js", 200), ("/examples.json", 200),
                 ("/modules/@codemirror/view/dist/index.js", 200),
                 ("/modules/@codemirror/view/package.json", 404),
                 ("/modules/playwright-core/index.js", 404),
                 ("/modules/@codemirror/view/../../../../../learn/serve/app.py", 404)]
        for path, code in cases:
            with self.subTest(path):
                connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
                with contextlib.closing(connection):
                    connection.request("GET", path)
                    response = connection.getresponse()
                    response.read()
                self.assertEqual(response.status, code)


def transcript(page):
    """What the program wrote, as its page holds it."""
    data = re.search(r'<script type="application/json" id="data">(.*?)</script>', page, re.S)
    return json.loads(html.unescape(data.group(1)))["record"]["transcript"]


def hostile(name, **defines):
    """A hostile program of the sandbox's tests, with its macros defined."""
    lines = [f"#define HOSTILE_{key.upper()} {value}" for key, value in defines.items()]
    return "\n".join(lines + [(HOSTILE / f"{name}.cpp").read_text(encoding="utf-8")])


class Escapes(unittest.TestCase):
    """A program that tries to get out of its run, sent as a learner sends
    one: each is stopped, nothing of it is left, and the server answers on."""

    def test_each_escape_stopped_and_the_server_answers(self):
        build = ROOT / "build"
        build.mkdir(exist_ok=True)
        with serving("--time-limit", "5") as (process, port), \
                tempfile.TemporaryDirectory(dir=build) as beside, \
                tempfile.TemporaryDirectory() as in_tmp:
            # Folders that any user may write and read, as a careless one is.
            for folder in (beside, in_tmp):
                os.chmod(folder, 0o777)
            secret = pathlib.Path(in_tmp) / "secret"
            secret.write_text("secret", encoding="utf-8")
            secret.chmod(0o644)
            unique = f"serve-escape-{os.getpid()}"
            cases = [
                ("read a file outside the run", hostile("read-outside", secret=f'"{secret}"'),
                 "refused\n", None),
                ("read the machine's users", hostile("read-outside", secret='"/etc/passwd"'),
                 "refused\n", None),
                ("write outside its /tmp",
                 hostile("write-outside", learner=f'"{beside}"', unique=f'"{unique}"'),
                 "only /tmp\n", None),
                ("connect to the server itself", hostile("connect-local", port=port),
                 "refused\n", None),
                ("attach to gdb", hostile("attach-to-gdb"), "refused\n", None),
                ("8 GiB", hostile("eight-gib"), "eating\n", "memory"),
                ("a fork bomb", hostile("fork-bomb"), "bomb\n", "processes"),
                ("kill the server", "#include <csignal>\n#include <cstdio>\nint main() {\n"
                 f"  std::puts(kill({process.pid}, SIGKILL) == 0 ? \"killed\" : \"refused\");\n"
                 "  kill(-1, SIGKILL);\n}\n", None, None),
            ]
            for name, text, written, stopped in cases:
                with self.subTest(name):
                    last = answer_of(port, text)
                    if written is not None:
                        self.assertIn("page", last, last)
                        self.assertEqual(transcript(last["page"]), written)
                        self.assertEqual(bool(stopped), any(f"limit of {stopped}" in note
                                                            for note in last["notes"]))
                    self.assertIsNone(process.poll())
                    self.assertEqual(status(port)["running"], 0)
                    wait_until(lambda: not descendants(process.pid), "gone, all of it")
            self.assertEqual(os.listdir(beside), [])
            self.assertFalse(pathlib.Path("/var/tmp", unique).exists())
            self.assertFalse(pathlib.Path("/tmp", unique).exists())
            self.assertIn("page", answer_of(port, HELLO))


class Queue(unittest.TestCase):
    def test_full_queue_busy_at_once_and_abandoned_runs_ended(self):
        with contextlib.ExitStack() as stack:
            temporary = stack.enter_context(tempfile.TemporaryDirectory())
            # The sandbox's users reach their rooms through it.
            os.chmod(temporary, 0o755)
            process, port = stack.enter_context(serving(
                "--jobs", "1", "--queue", "1", "--time-limit", "60",
                env={**os.environ, "TMPDIR": temporary}))
            first, first_response = post(port, job(SLEEPER))
            self.assertEqual(next(steps(first_response)), {"place": 0})
            second, second_response = post(port, job(SLEEPER))
            self.assertEqual(next(steps(second_response)), {"place": 1})
            third, third_response = post(port, job(HELLO))
            with contextlib.closing(third):
                said = third_response.read().decode("utf-8")
            self.assertIn(third_response.status, (429, 503), said)
            self.assertIn("busy", said)
            self.assertEqual(status(port), {"running": 1, "waiting": 1, "jobs": 1, "length": 1})
            # The first run's program is running (it waits for ever), in a
            # namespace of the run's own.
            wait_until(lambda: "program" in map(command_of, descendants(process.pid)),
                       "started")
            namespaces = {pid_namespace(pid) for pid in descendants(process.pid)}
            namespaces.discard(pid_namespace(process.pid))
            self.assertTrue(namespaces)

            second.close()
            wait_until(lambda: status(port)["waiting"] == 0, "out of the line")
            first.close()
            wait_until(lambda: status(port)["running"] == 0, "ended")
            wait_until(lambda: not in_namespaces(namespaces), "gone, all of it")
            self.assertEqual(descendants(process.pid), [])
            self.assertEqual(os.listdir(temporary), [])
            self.assertIn("page", answer_of(port, HELLO))


class Refusals(unittest.TestCase):
    def test_refuses_to_start_without_bubblewrap(self):
        with tempfile.TemporaryDirectory() as empty:
            result = subprocess.run([sys.executable, "-m", "learn.serve", "--port", "0"],
                                    cwd=ROOT, capture_output=True, text=True, check=False,
                                    env={**os.environ, "PATH": empty}, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, "")
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("bubblewrap", result.stderr)

    def test_refuses_a_bad_option_in_one_line(self):
        for option in (["--jobs", "0"], ["--time-limit", "nan"], ["--time-limit", "1e300"]):
            with self.subTest(option):
                result = subprocess.run([sys.executable, "-m", "learn.serve", *option],
                                        cwd=ROOT, capture_output=True, text=True, check=False,
                                        timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertIn(option[0], result.stderr.splitlines()[-1])


if __name__ == "__main__":
    unittest.main()
