"""The program's limits, enforced from outside it while gdb runs it: its
rlimits, set once it is started, raise signals that gdb stops at before the
program sees them, and a watchdog kills it with SIGKILL at its time or its
count of processes. Plain Python, with no gdb: the probe holds one."""
import math
import os
import pathlib
import re
import resource
import signal
import time

# The signals that the program's limits raise, and the limit each shows.
LIMIT_SIGNALS = {"SIGXCPU": "cpu", "SIGXFSZ": "file size"}
# The signals by which a program that runs out of memory ends.
FATAL_SIGNALS = ("SIGABRT", "SIGSEGV", "SIGBUS")
# How often the watchdog looks at the clock and the processes, in seconds.
WATCH_PERIOD = 0.05


class Guard:
    """The program's limits, enforced from outside it: rlimits that gdb
    sees the signals of first, and a watchdog that kills it."""

    def __init__(self, settings):
        self.settings = settings
        self.pid = None
        # Why the watchdog ended the run, set before it kills the program.
        self.ended = None
        self.allocation_failed = False

    def limit(self, pid):
        """The program's own limits, lower than gdb's: a soft limit of CPU
        raises SIGXCPU, which gdb stops at, and the hard one a second later
        kills it; a file grown past its limit raises SIGXFSZ."""
        self.pid = pid
        limits = self.settings["limits"]
        cpu = math.ceil(limits["cpu"])
        wanted = [(resource.RLIMIT_CPU, cpu, cpu + 1),
                  (resource.RLIMIT_FSIZE, limits["file_size"], limits["file_size"]),
                  (resource.RLIMIT_CORE, 0, 0)]
        if limits["memory"] is not None:
            wanted.append((resource.RLIMIT_AS, limits["memory"], limits["memory"]))
        for which, soft, hard in wanted:
            _, ceiling = resource.prlimit(pid, which)
            if ceiling != resource.RLIM_INFINITY:
                soft, hard = min(soft, ceiling), min(hard, ceiling)
            resource.prlimit(pid, which, (soft, hard))

    def watch(self, done):
        """Ends the run at its time, and when the program has as many
        processes as it may: a fork bomb is ended, not left to spin."""
        deadline = time.monotonic() + self.settings["time_limit"]
        processes = self.settings["limits"]["processes"]
        ours = lineage()
        while not done.wait(min(WATCH_PERIOD, max(0.0, deadline - time.monotonic()))):
            if time.monotonic() >= deadline:
                self.end_by("time")
                return
            if processes is not None and tasks_besides(ours) >= processes:
                self.end_by("processes")
                return

    def end_by(self, why):
        self.ended = why
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def out_of_memory(self):
        """Whether a program ending by a signal ran out of its address
        space: an allocation failed, or it came near its limit."""
        if self.allocation_failed:
            return True
        try:
            status = pathlib.Path(f"/proc/{self.pid}/status").read_text(encoding="utf-8")
        except OSError:
            return False
        peak = re.search(r"VmPeak:\s+(\d+) kB", status)
        return peak is not None and self.settings["limits"]["memory"] is not None and \
            int(peak.group(1)) * 1024 >= self.settings["limits"]["memory"] * 0.9


def lineage():
    """gdb's process and those above it in the run's namespace."""
    found, pid = set(), os.getpid()
    while pid > 0 and pid not in found:
        found.add(pid)
        try:
            stat = pathlib.Path(f"/proc/{pid}/stat").read_text(encoding="utf-8")
        except OSError:
            break
        pid = int(stat.rsplit(")", 1)[1].split()[1])
    return found


def tasks_besides(ours):
    """The processes and threads that /proc shows, but for those of `ours`."""
    count = 0
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) not in ours:
            try:
                count += len(os.listdir(f"/proc/{entry}/task"))
            except OSError:
                continue
    return count
