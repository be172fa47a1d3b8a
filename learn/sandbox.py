"""Where a learner's program is built and run: a room that ends whole.

A room is a folder of its own and the commands run in it, the compiler and
gdb with the program under it. Each command is contained by what the
platform gives, the strongest first:

  bubblewrap  a sandbox: no network, a read-only system of /usr alone, a
              private /tmp, the folders it reads bound read-only and only
              the room's folder writable; a PID namespace that dies with the
              command and with the process that started it
  namespace   without bubblewrap, a PID namespace of its own (unshare): the
              run still ends whole, but the program reads and writes what
              its user can, and reaches the network
  session     where neither works, a session of its own, killed as a group:
              a program that leaves it with setsid() can outlive the run

Started by root, every command of a room runs as a spare uid of the room's
own, never root, so that a limit of processes counts the room's alone and
the program has no powers over the machine. Whatever the containment, a
command runs within limits of processes and file size, and is killed
with all it started when its time is up, when `end()` is called, or when the
process that made the room dies (even by SIGKILL); the room's folder is then
removed by a small janitor that outlives only the process that made it.
"""
import dataclasses
import functools
import os
import pathlib
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading

from learn.errors import CANNOT_RUN, LearnError

# Spare uids, one for each room open at once on the machine: above those
# that Debian gives users and packages, and below the ranges of
# subordinate ids.
UID_BASE = 1_600_000_000
UID_COUNT = 4096
# A command's processes beyond those the program may make: gdb's own
# threads, the shell that starts the program, the sandbox's init.
OVERHEAD_PROCESSES = 16
# The sandbox's /tmp, where the compiler writes its intermediate files.
TMP_SIZE = 256 << 20
# The longest a run may last, whatever its limit says.
MAX_TIME = 600.0
# What a room's command may write in one file (the facts of a long run
# included), whatever the program's own limit.
COMMAND_FILE_SIZE = 1 << 30


@dataclasses.dataclass(frozen=True)
class Limits:
    """The limits of a program's run. `time` is seconds of the wall clock,
    `cpu` seconds of processor time, `memory` bytes of address space,
    `processes` processes and threads the program may have at once,
    `file_size` bytes of any file it writes, `output` bytes and `rows` rows
    of its standard output."""
    time: float = 10.0
    cpu: float = 10.0
    memory: int = 1 << 30
    processes: int = 32
    file_size: int = 16 << 20
    output: int = 1 << 20
    rows: int = 5000

    def checked(self):
        """These limits, or ContainError where one is not a positive, finite
        number, or the time is beyond MAX_TIME."""
        for field in dataclasses.fields(self):
            value = getattr(self, field.name)
            if not isinstance(value, (int, float)) or isinstance(value, bool) or \
                    not 0 < value < float("inf"):
                raise ContainError(f"the run's limit of {field.name} must be a positive "
                                   f"number, not {value!r}")
        if self.time > MAX_TIME:
            raise ContainError(f"the run's time limit is at most {MAX_TIME:g} seconds, "
                               f"not {self.time:g}")
        return self


class ContainError(LearnError):
    """A command that could not be run in its room."""

    status = CANNOT_RUN


class RunEnded(ContainError):
    """The room was ended from outside while a command ran."""


@dataclasses.dataclass
class Finished:
    """A command's end: its status (negative: the signal that ended it),
    what it wrote, and whether its time ran out."""
    status: int
    stdout: bytes
    stderr: bytes
    timed_out: bool


# -- what the platform gives -------------------------------------------------

def system_binds():
    """bubblewrap's arguments that show the system, read-only: /usr, the
    links or folders at the root that lead into it, and the files of /etc
    that the compiler and gdb read."""
    binds = ["--ro-bind", "/usr", "/usr"]
    for name in ("/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"):
        if os.path.islink(name):
            binds += ["--symlink", os.readlink(name), name]
        elif os.path.isdir(name):
            binds += ["--ro-bind", name, name]
    for name in ("/etc/alternatives", "/etc/ld.so.cache", "/etc/ld.so.conf",
                 "/etc/ld.so.conf.d"):
        if os.path.exists(name):
            binds += ["--ro-bind", name, name]
    return binds


def as_root():
    return os.geteuid() == 0


@functools.lru_cache(maxsize=None)
def containment(bubblewrap=True):
    """"bubblewrap", "namespace" or "session": the strongest that works
    here. LEARN_NO_BUBBLEWRAP=1 in the environment leaves bubblewrap out,
    as a machine without it would."""
    uid = UID_BASE + UID_COUNT - 1 if as_root() else None
    bubblewrap = bubblewrap and os.environ.get("LEARN_NO_BUBBLEWRAP") != "1"
    if bubblewrap and shutil.which("bwrap") and works(
            [shutil.which("bwrap"), *sandbox_arguments([], ["/"]), "true"], uid):
        return "bubblewrap"
    if shutil.which("unshare") and works([*namespace_arguments(), "true"], uid):
        return "namespace"
    return "session"


def works(command, uid):
    try:
        return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, check=False, timeout=30,
                              **user_of(uid)).returncode == 0
    except (OSError, subprocess.SubprocessError):
        return False


def user_of(uid):
    """Popen's arguments that start a command as `uid`, with no groups and
    so, started by root, no powers."""
    return {} if uid is None else {"user": uid, "group": uid, "extra_groups": []}


def sandbox_arguments(reads, writes):
    """bubblewrap's options: everything unshared, the network included; the
    system read-only; `reads` read-only and `writes` writable at their own
    paths; a private /tmp; then the root and /dev made read-only."""
    binds = []
    for folder in reads:
        binds += ["--ro-bind", str(folder), str(folder)]
    for folder in writes:
        binds += ["--bind", str(folder), str(folder)]
    return ["--unshare-all", "--die-with-parent", "--new-session", "--cap-drop", "ALL",
            *system_binds(), "--proc", "/proc", "--dev", "/dev",
            "--size", str(TMP_SIZE), "--tmpfs", "/tmp", *binds,
            "--remount-ro", "/dev", "--remount-ro", "/"]


def namespace_arguments():
    """unshare's: a PID namespace whose first process is the command, killed
    when unshare is, with a /proc of its own, in a user namespace so that no
    privilege is needed. The user is itself there, not root, so that the
    command holds no capability in it, which would let the program attach
    to gdb."""
    return [shutil.which("unshare") or "unshare", "--map-current-user", "--pid",
            "--fork", "--kill-child", "--mount-proc", "--"]


# -- spare uids ----------------------------------------------------------------

def spare_uid():
    """(uid, its claim): a uid no other open room holds. The claim is an
    abstract socket's name, which the kernel frees when its holder closes
    it or dies, so that no claim outlives its room."""
    start = os.getpid() % UID_COUNT
    for step in range(UID_COUNT - 1):
        uid = UID_BASE + (start + step) % (UID_COUNT - 1)
        claim = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            claim.bind(f"\0learn-sandbox-uid-{uid}")
        except OSError:
            claim.close()
            continue
        return uid, claim
    raise ContainError("every spare uid of the sandbox is taken: too many runs at once")


def reachable(folder):
    """Whether any user may read `folder`, and reach it."""
    folder = pathlib.Path(folder)
    try:
        return folder.stat().st_mode & stat.S_IROTH and all(
            each.stat().st_mode & stat.S_IXOTH for each in [folder, *folder.parents])
    except OSError:
        return False


def processes_of(uid):
    """How many processes and threads `uid` has now."""
    count = 0
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if entry.stat().st_uid == uid:
                    count += sum(1 for _ in (entry / "task").iterdir())
            except OSError:
                continue
    return count


class Channel:
    """A pipe that a room's command writes to, for the room's maker to read:
    what comes through it no program that the command runs can reach, nor
    change after it was written, as it could a file. The command gets it as
    the descriptor `fd`, which it must keep from what it runs."""

    def __init__(self):
        self.read_end, self.fd = os.pipe()
        self.data = b""
        self.reader = None

    def start(self):
        """Begins to read, the command started: the maker's copy of the
        write end is closed, so that the command's end is the pipe's."""
        os.close(self.fd)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        chunks, size = [], 0
        with os.fdopen(self.read_end, "rb") as pipe:
            while chunk := pipe.read1(1 << 16):
                if size < COMMAND_FILE_SIZE:
                    chunks.append(chunk)
                size += len(chunk)
        self.data = b"".join(chunks)

    def finish(self):
        """Waits for the pipe's end, the command ended."""
        if self.reader is None:
            os.close(self.fd)
            os.close(self.read_end)
        else:
            self.reader.join()


# -- the janitor -----------------------------------------------------------------

# Waits for its standard input to close, as it does when the room's maker
# closes it or dies, then removes the room's folder: retried, since the
# room's last processes may still be writing in it as they die.
JANITOR = """
import os, shutil, sys, time
sys.stdin.buffer.read()
for _ in range(100):
    shutil.rmtree(sys.argv[1], ignore_errors=True)
    if not os.path.lexists(sys.argv[1]):
        break
    time.sleep(0.05)
"""


class Room:
    """A folder, `work`, and the commands run in it, contained, with
    `given`, a folder that they may read and not change. Use it as a
    context manager: at its end every command it runs is ended and the
    folders removed; what a command left in `work` is read by `read`.
    `reads` are the other folders its commands may read (the learner's
    folder, the project's sources), read-only. A room `as_caller` runs its
    commands as the process that makes it, root included: for the project's
    own programs, which are trusted, from folders only root may read."""

    def __init__(self, reads=(), bubblewrap=True, as_caller=False):
        self.kind = containment(bubblewrap)
        self.reads = []
        self.folder = self.work = self.given = None
        self.as_caller = as_caller
        self.uid, self.claim, self.janitor = None, None, None
        self.running = set()
        self.lock = threading.Lock()
        self.ended = False
        for folder in reads:
            self.add_read(folder)

    @property
    def sandboxed(self):
        return self.kind == "bubblewrap"

    def add_read(self, folder):
        folder = pathlib.Path(folder).resolve()
        # The room's own folder is bound writable, and the root is the
        # system's, never shown whole.
        inside = self.work is not None and (folder == self.work or self.work in folder.parents)
        if folder in self.reads or str(folder) == "/" or inside:
            return
        if self.spare_uid and not reachable(folder):
            raise ContainError(f"other users cannot read {folder} (it, or a folder above it, "
                               "lacks o+rx): the program runs as a user of its own, never "
                               "root, who must read it")
        self.reads.append(folder)

    @property
    def spare_uid(self):
        """Whether the room's commands run as a uid of its own."""
        return as_root() and not self.as_caller

    def __enter__(self):
        if self.spare_uid and not reachable(tempfile.gettempdir()):
            raise ContainError(f"other users cannot reach the temporary folder "
                               f"{tempfile.gettempdir()} (it, or a folder above it, lacks o+rx): "
                               "the program runs as a user of its own, never root, who must "
                               "reach its folder there (set TMPDIR)")
        # The room's folder holds `work`, the commands' own, and `given`,
        # what they are given to read and may not change. Neither can be
        # moved or replaced from inside: the folder above them is not theirs.
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="learn-run-")).resolve()
        self.work, self.given = self.folder / "work", self.folder / "given"
        try:
            for folder in (self.work, self.given):
                folder.mkdir()
            for folder, mode in ((self.folder, 0o755), (self.given, 0o755), (self.work, 0o700)):
                folder.chmod(mode)
            self.janitor = subprocess.Popen(
                [sys.executable, "-c", JANITOR, str(self.folder)], stdin=subprocess.PIPE,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            if self.spare_uid:
                self.uid, self.claim = spare_uid()
                os.chown(self.work, self.uid, self.uid)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *_):
        self.end()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
        if self.janitor is not None:
            self.janitor.stdin.close()
            self.janitor.wait()
        if self.claim is not None:
            self.claim.close()

    def end(self):
        """Ends every command the room runs now, and any it is asked to run
        after: each raises RunEnded. Safe from any thread."""
        with self.lock:
            self.ended = True
            running = list(self.running)
        for process in running:
            self.kill(process)

    def kill(self, process):
        """Kills a command with all it started: the sandbox and the
        namespace die with their first process; a session is killed whole."""
        if self.kind == "session":
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        process.kill()

    def read(self, path, most=COMMAND_FILE_SIZE):
        """What a command wrote at `path`, in the room's `work`: at most
        `most` bytes of a plain file, never through a link that a program
        left there to have another file read from outside; b"" where there
        is none."""
        path = pathlib.Path(path)
        if not os.path.lexists(path):
            return b""
        real = path.resolve()
        if real != path.absolute() or self.work not in real.parents or \
                not stat.S_ISREG(os.lstat(real).st_mode):
            raise ContainError(f"the run left {path.relative_to(self.work)} as something "
                               "other than the plain file it wrote")
        with open(real, "rb") as file:
            return file.read(most)

    def hand_over(self):
        """Gives the room's folder, and what was put in it, to the room's uid."""
        if self.uid is None:
            return
        for folder, _, files in os.walk(self.work):
            for name in [folder, *(os.path.join(folder, file) for file in files)]:
                os.chown(name, self.uid, self.uid, follow_symlinks=False)

    def command_line(self, command, env, processes, memory):
        """The command as it is started: limited, dying with its starter,
        then contained."""
        if processes is None:
            nproc = []
        else:
            # Under a uid of its own the room's processes are the only ones
            # of its uid; else the user's others count too.
            base = OVERHEAD_PROCESSES + (0 if self.uid is not None else
                                         processes_of(os.getuid()))
            nproc = [f"--nproc={processes + base}"]
        limited = [shutil.which("setpriv") or "setpriv", "--pdeathsig", "KILL",
                   "--no-new-privs", shutil.which("prlimit") or "prlimit", "--core=0",
                   f"--fsize={COMMAND_FILE_SIZE}", *nproc,
                   *([f"--as={memory}"] if memory else []), "--"]
        if self.kind == "bubblewrap":
            settings = [item for name, value in env.items()
                        for item in ("--setenv", name, value)]
            return [*limited, shutil.which("bwrap"),
                    *sandbox_arguments(self.reads, [self.work]), "--clearenv", *settings,
                    "--chdir", str(self.work), "--", *command]
        if self.kind == "namespace":
            return [*limited, *namespace_arguments(), *command]
        return [*limited, *command]

    def run(self, command, timeout, env=None, processes=None, memory=None, channel=None):
        """Runs `command` in the room, in its folder, with only `env` in its
        environment (and PATH, HOME, TMPDIR), at most `processes` processes
        beyond its own and `memory` bytes of address space each; kills it
        with all it started after `timeout` seconds. Returns Finished.
        Raises RunEnded where the room is ended meanwhile; a
        KeyboardInterrupt ends the command before it goes on. A Channel
        given is passed to the command, and read until it ends."""
        timeout = min(timeout, MAX_TIME + 60)
        home = str(self.work)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "TMPDIR": "/tmp" if self.sandboxed
               else home, "LANG": "C.UTF-8", **(env or {})}
        self.hand_over()
        line = self.command_line(command, env, processes, memory)
        try:
            with self.lock:
                if self.ended:
                    raise RunEnded("the run was ended")
                # pylint: disable-next=consider-using-with
                process = subprocess.Popen(line, cwd=self.work, env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, start_new_session=True,
                                           pass_fds=(channel.fd,) if channel else (),
                                           **user_of(self.uid))
                self.running.add(process)
        except BaseException:
            if channel:
                channel.finish()
            raise
        if channel:
            channel.start()
        timed_out = False
        try:
            try:
                out, err = process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                timed_out = True
                self.kill(process)
                out, err = process.communicate()
        except BaseException:
            self.kill(process)
            process.wait()
            raise
        finally:
            with self.lock:
                self.running.discard(process)
            if channel:
                channel.finish()
        if self.ended:
            raise RunEnded("the run was ended")
        return Finished(process.returncode, out, err, timed_out)
