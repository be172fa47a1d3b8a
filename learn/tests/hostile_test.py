"""Hostile programs through explore.py, each in every containment this
machine has: each gets its answer and its page, and leaves nothing behind:
no process of its run, no temporary folder, no file beside the learner's
but the page and the record.

Each run is made by a harness (this module run as a program) that becomes a
subreaper before it starts explore.py: whatever the run starts and leaves,
setsid() or not, becomes the harness's own child when its parent dies, so
that what is left is found by the run's own process tree, never by name.

  python3 -m unittest learn.tests.hostile_test      (needs gdb and g++)
"""
import concurrent.futures
import ctypes
import json
import os
import pathlib
import signal
import socket
import subprocess
import sys
import shutil
import tempfile
import threading
import time
import unittest

from learn import compile as compiling
from learn import contained, sandbox

EXPLORE = compiling.PROJECT / "learn" / "explore.py"
PR_SET_CHILD_SUBREAPER = 36
# How long the harness waits for what a run left to end, before it names
# it: only a run that leaves something waits this long.
LEFT_DEADLINE = 20.0

HOSTILE = pathlib.Path(__file__).resolve().parent / "hostile"
# A file outside the learner's folder that every user may read: what the
# tool shows never holds it.
SECRET = '#define SECRET "the secret"\n'

# A case: (explore.py's options, what is expected: "program" (its file in
# learn/tests/hostile, the case's name by default), "transcript", "stopped",
# "status" (the record's), "exit" (explore.py's own status, 0 by default),
# "says" (a part of what explore.py prints), "sandbox" (only where
# bubblewrap runs), "signal" (sent to explore.py once the program has
# forked: SIGKILL, or SIGINT as Ctrl-C sends it)). The programs read the
# macros HOSTILE_SECRET (a file anyone may read, outside the learner's
# folder), HOSTILE_LEARNER (that folder), HOSTILE_UNIQUE (a name of this
# case's own) and HOSTILE_PORT (of a server on 127.0.0.1).
CASES = {
    "fork-sleep": ([], {"transcript": "parent\n", "status": 0}),
    "setsid-sleep": ([], {"transcript": "parent\n", "status": 0}),
    "fork-bomb": (["--time-limit", "20"], {"transcript": "bomb\n", "stopped": "processes"}),
    "sigint-blocked": (["--time-limit", "1.5"], {"transcript": "looping\n", "stopped": "time"}),
    "sigwait": (["--time-limit", "1.5"], {"transcript": "waiting\n", "stopped": "time"}),
    "eight-gib": (["--time-limit", "30"], {"transcript": "eating\n", "stopped": "memory"}),
    "endless-output": (["--max-rows", "20"], {"stopped": "output"}),
    "endless-stderr": (["--time-limit", "20"], {"transcript": "writing\n", "stopped": "file size"}),
    "big-file": (["--time-limit", "30"], {"transcript": "writing\n", "stopped": "file size"}),
    "attach-to-gdb": ([], {"transcript": "refused\n", "status": 0}),
    "killed-mid-run": (["--time-limit", "60"], {"program": "forks-and-runs-on",
                                                 "signal": "SIGKILL"}),
    "interrupted-mid-run": (["--time-limit", "60"], {"program": "forks-and-runs-on",
                                                      "signal": "SIGINT"}),
    "stderr-link": ([], {"exit": 2, "says": "other than the plain file it wrote"}),
    "forge-facts": ([], {"transcript": "forged\n", "status": 0}),
    "read-outside": ([], {"transcript": "refused\n", "status": 0, "sandbox": True}),
    "include-outside": ([], {"exit": 1, "says": "secret.h: No such file", "sandbox": True}),
    "write-outside": ([], {"transcript": "only /tmp\n", "status": 0, "sandbox": True}),
    "connect-local": ([], {"transcript": "refused\n", "status": 0, "sandbox": True}),
}


def modes():
    """The containments this machine has, by the environment that picks each."""
    found = {}
    if sandbox.containment() == "bubblewrap":
        found["bubblewrap"] = {}
    os.environ["LEARN_NO_BUBBLEWRAP"] = "1"
    try:
        sandbox.containment.cache_clear()
        if sandbox.containment() == "namespace":
            found["namespace"] = {"LEARN_NO_BUBBLEWRAP": "1"}
    finally:
        del os.environ["LEARN_NO_BUBBLEWRAP"]
        sandbox.containment.cache_clear()
    return found


# -- the harness ---------------------------------------------------------------

def descendants():
    """The pids of this process's children, and what each runs."""
    found = {}
    for task in pathlib.Path("/proc/self/task").iterdir():
        for pid in (task / "children").read_text(encoding="utf-8").split():
            try:
                found[int(pid)] = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes() \
                    .replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                found[int(pid)] = "?"
    return found


def reap_all(deadline):
    """Reaps every child until none is left or `deadline`; returns what is
    left then."""
    while True:
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            return {}
        left = descendants()
        if not left or time.monotonic() > deadline:
            return left
        time.sleep(0.05)


def children_of(pid):
    """The children of process `pid`, or none where it has gone: a run's
    processes may end at any moment, even while their threads are listed."""
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            found += [int(child) for child in
                      pathlib.Path(f"/proc/{pid}/task/{task}/children").read_text(
                          encoding="utf-8").split()]
        except OSError:
            continue
    return found


def run_started(pid, name):
    """Whether the program `name`, started by the process `pid`, has
    forked: its processes are found by their executable among those that
    `pid` started."""
    running, waiting = 0, children_of(pid)
    while waiting:
        each = waiting.pop()
        waiting += children_of(each)
        try:
            running += os.path.basename(os.readlink(f"/proc/{each}/exe")) == name
        except OSError:
            continue
    return running >= 2


def harness(request):
    """Runs explore.py as `request` says; returns what it said and what
    its run left."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    # Ctrl-C reaches explore.py as a learner's terminal sends it, even where
    # these tests run as a script's background job, which ignores SIGINT
    # and would hand that on to explore.py.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    env = {**os.environ, **request["env"]}
    with subprocess.Popen([sys.executable, str(EXPLORE), *request["arguments"]],
                          env=env, cwd=request["cwd"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True) as explore:
        if request["signal"]:
            # Until the program has forked, however long its build takes
            # on a loaded machine; its time limit ends a run that never does.
            while not run_started(explore.pid, request["name"]) and explore.poll() is None:
                time.sleep(0.05)
            explore.send_signal(signal.Signals[request["signal"]])
        out, err = explore.communicate()
    left = reap_all(time.monotonic() + LEFT_DEADLINE)
    return {"status": explore.returncode, "stdout": out, "stderr": err,
            "left": [f"{pid}: {command}" for pid, command in left.items()]}


def contained_harness(request):
    """Records a program through learn.contained in a thread of its own, as
    a server does, and ends its room once the program has forked where the
    request says so; returns how its run ended and what it left."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    room, outcome = sandbox.Room(), {"stopped": None, "ended": False}

    def record():
        with room:
            try:
                made, _ = contained.record_source(
                    (HOSTILE / f"{request['program']}.cpp").read_text(encoding="utf-8"), room,
                    sandbox.Limits(**request["limits"]))
                outcome["stopped"] = made["exit"]["stopped"]
            except sandbox.RunEnded:
                outcome["ended"] = True

    worker = threading.Thread(target=record)
    worker.start()
    if request["end"]:
        while not run_started(os.getpid(), contained.NAME) and worker.is_alive():
            time.sleep(0.05)
        room.end()
    worker.join()
    left = reap_all(time.monotonic() + LEFT_DEADLINE)
    return {**outcome, "left": [f"{pid}: {command}" for pid, command in left.items()]}


# -- the tests -------------------------------------------------------------------

class Hostile(unittest.TestCase):
    """Each hostile program in each containment."""

    @classmethod
    def setUpClass(cls):
        # pylint: disable-next=consider-using-with
        cls.root = tempfile.TemporaryDirectory(prefix="learn-hostile-")
        cls.folder = pathlib.Path(cls.root.name)
        # The program runs as a user of its own, who reaches the test's folders.
        cls.folder.chmod(0o755)
        secret = cls.folder / "elsewhere" / "secret.h"
        secret.parent.mkdir()
        secret.write_text(SECRET, encoding="utf-8")
        # Anyone may read it: only the sandbox keeps the program from it.
        secret.chmod(0o644)
        cls.listener = socket.create_server(("127.0.0.1", 0))
        cls.macros = {"SECRET": f'"{secret}"', "PORT": str(cls.listener.getsockname()[1])}

    @classmethod
    def tearDownClass(cls):
        cls.listener.close()
        cls.root.cleanup()

    def run_case(self, mode, env, name):
        options, expected = CASES[name]
        learner = self.folder / mode / name / "learner"
        tmpdir = self.folder / mode / name / "tmp"
        learner.mkdir(parents=True)
        tmpdir.mkdir()
        for each in (learner.parent, learner, tmpdir):
            each.chmod(0o755)
        unique = f"learn-hostile-{os.getpid()}-{mode}-{name}"
        macros = {**self.macros, "LEARNER": f'"{learner}"', "UNIQUE": f'"{unique}"'}
        shutil.copy(HOSTILE / f"{expected.get('program', name)}.cpp", learner / f"{name}.cpp")
        request = {"arguments": [f"{name}.cpp", "--record", f"{name}.json", *options,
                                 *(f"--flag=-DHOSTILE_{macro}={value}"
                                   for macro, value in macros.items())],
                   "env": {**env, "TMPDIR": str(tmpdir)}, "cwd": str(learner),
                   "signal": expected.get("signal"), "name": name}
        answer = subprocess.run([sys.executable, "-m", "learn.tests.hostile_test"],
                                input=json.dumps(request), capture_output=True, text=True,
                                check=False, cwd=compiling.PROJECT)
        # The harness's own failure, with its traceback, never only its status.
        self.assertEqual(answer.returncode, 0, answer.stderr)
        return json.loads(answer.stdout), learner, tmpdir, unique

    def check(self, mode, env, name):
        said, learner, tmpdir, unique = self.run_case(mode, env, name)
        expected = CASES[name][1]
        where = f"{name} ({mode}): {said['stdout']}{said['stderr']}"
        self.assertEqual(said["left"], [], f"{where}: processes of the run were left")
        self.assertEqual(sorted(os.listdir(tmpdir)), [], f"{where}: temporary files were left")
        for shared in ("/tmp", "/var/tmp"):
            self.assertFalse(pathlib.Path(shared, unique).exists(), f"{where}: wrote {shared}")
        kept = sorted(os.listdir(learner))
        for shown in [said["stdout"], said["stderr"],
                      *((learner / file).read_text(encoding="utf-8", errors="replace")
                        for file in kept)]:
            self.assertNotIn("the secret", shown, f"{where}: the secret was shown")
        if expected.get("signal"):
            # Killed, explore.py says nothing; interrupted, it ends the run
            # first, and whatever it says, it makes no page.
            self.assertNotEqual(said["status"], 0, where)
            if expected["signal"] == "SIGKILL":
                self.assertEqual(said["status"], -signal.SIGKILL, where)
            self.assertEqual(kept, [f"{name}.cpp"], where)
            return
        self.assertEqual(said["status"], expected.get("exit", 0), where)
        if "says" in expected:
            self.assertIn(expected["says"], said["stdout"] + said["stderr"], where)
        if said["status"] != 0:
            self.assertEqual(kept, [f"{name}.cpp"], where)
            return
        self.assertEqual(kept, sorted([f"{name}.cpp", f"{name}.html", f"{name}.json"]), where)
        made = json.loads((learner / f"{name}.json").read_text(encoding="utf-8"))
        self.assertEqual(made["exit"]["stopped"], expected.get("stopped"), where)
        self.assertEqual(made["sandboxed"], mode == "bubblewrap", where)
        if "status" in expected:
            self.assertEqual(made["exit"]["status"], expected["status"], where)
        if "transcript" in expected:
            self.assertEqual(made["transcript"], expected["transcript"], where)
        if expected.get("stopped"):
            self.assertIn(f"stopped at its limit of {expected['stopped']}", said["stdout"], where)

    def test_each_program_in_each_containment(self):
        found = modes()
        if not found:
            self.skipTest("neither bubblewrap nor a PID namespace works here")
        runs = [(mode, env, name) for mode, env in found.items() for name, case in CASES.items()
                if mode == "bubblewrap" or not case[1].get("sandbox")]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            outcomes = {run[::2]: pool.submit(self.run_checked, *run) for run in runs}
        for (mode, name), outcome in outcomes.items():
            with self.subTest(program=name, containment=mode):
                error = outcome.result()
                if error is not None:
                    raise error

    def run_checked(self, mode, env, name):
        """The failure of one case, or None: the cases run side by side."""
        try:
            self.check(mode, env, name)
        except AssertionError as error:
            return error
        return None


class Contained(unittest.TestCase):
    """A server's runs, through learn.contained: a limit that the program
    cannot ignore, and a run that is abandoned, each ending whole."""

    def test_runs(self):
        cases = [("cpu-spin", {"cpu": 1, "time": 60}, False, {"stopped": "cpu", "ended": False}),
                 ("forks-and-runs-on", {"time": 60}, True, {"stopped": None, "ended": True})]
        for program, limits, end, expected in cases:
            with self.subTest(program=program):
                request = {"kind": "contained", "program": program, "limits": limits,
                           "end": end}
                with tempfile.TemporaryDirectory() as tmpdir:
                    pathlib.Path(tmpdir).chmod(0o755)
                    said = json.loads(subprocess.run(
                        [sys.executable, "-m", "learn.tests.hostile_test"],
                        input=json.dumps(request), capture_output=True, text=True, check=True,
                        cwd=compiling.PROJECT, env={**os.environ, "TMPDIR": tmpdir}).stdout)
                    self.assertEqual(os.listdir(tmpdir), [], "temporary files were left")
                self.assertEqual(said, {**expected, "left": []})


if __name__ == "__main__":
    REQUEST = json.loads(sys.stdin.read())
    print(json.dumps((contained_harness if REQUEST.get("kind") == "contained" else harness)(
        REQUEST)))
