"""How the server has one program compiled and recorded: `Runner.run(job)`,
a coroutine whose cancellation ends the run and everything it started.

Each run is a process of learn.serve.job in a PID namespace of its own with a
private /tmp, made by bubblewrap: killing bubblewrap ends every process in
the namespace, and the namespace's /tmp goes with it, so that nothing of an
abandoned run is left, whatever it forked, and no list of processes is kept.
"""
import asyncio
import json
import shutil
import sys

from learn.record import run as recording

class RunFailed(Exception):
    """The run's process ended without an answer."""


def find_bwrap():
    return shutil.which("bwrap")


class Runner:
    def __init__(self, bwrap, time_limit=recording.TIME_LIMIT, max_rows=recording.MAX_ROWS):
        self.bwrap = bwrap
        self.time_limit, self.max_rows = time_limit, max_rows

    def command(self):
        return [self.bwrap, "--dev-bind", "/", "/", "--proc", "/proc", "--tmpfs", "/tmp",
                "--unshare-pid", "--die-with-parent", "--new-session", "--chdir",
                str(recording.PROJECT), sys.executable, "-m", "learn.serve.job"]

    async def run(self, job):
        """The job's answer (see learn.serve.job), {"kind", "name", "text"}
        run within the server's limits."""
        job = {**job, "time_limit": self.time_limit, "max_rows": self.max_rows}
        process = await asyncio.create_subprocess_exec(
            *self.command(), stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE,
            stderr=asyncio.subprocess.PIPE)
        try:
            out, err = await process.communicate(json.dumps(job).encode("utf-8"))
        finally:
            if process.returncode is None:
                process.kill()
                await process.wait()
        if process.returncode != 0 or not out:
            last = (err.decode("utf-8", "replace").strip().splitlines() or ["no message"])[-1]
            raise RunFailed(f"the run ended with no page (status {process.returncode}): {last}")
        return json.loads(out)
