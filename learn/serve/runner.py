"""How the server has one program compiled and recorded: `Runner.run(job)`,
a coroutine whose cancellation ends the run and everything it started.

Each run is a process of learn.serve.job, in a session of its own, whose
compiler and program run in bubblewrap's sandbox (learn/sandbox.py), which
ends with the process that made it. The run's temporary files are all in a
folder of its own, removed when it ends, however it ends.
"""
import asyncio
import json
import os
import shutil
import signal
import sys
import tempfile

from learn.record import run as recording


class RunFailed(Exception):
    """The run's process ended without an answer."""


class Runner:
    def __init__(self, time_limit=recording.TIME_LIMIT, max_rows=recording.MAX_ROWS):
        self.time_limit, self.max_rows = time_limit, max_rows

    async def run(self, job):
        """The job's answer (see learn.serve.job), {"kind", "name", "text"}
        run within the server's limits."""
        job = {**job, "time_limit": self.time_limit, "max_rows": self.max_rows}
        folder = tempfile.mkdtemp(prefix="learn-serve-run-")
        try:
            # The sandbox's users, who are not the server's, reach their
            # rooms through it.
            os.chmod(folder, 0o755)
            process = await asyncio.create_subprocess_exec(
                sys.executable, "-m", "learn.serve.job", stdin=asyncio.subprocess.PIPE,
                stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE,
                cwd=recording.PROJECT, env={**os.environ, "TMPDIR": folder},
                start_new_session=True)
            try:
                out, err = await process.communicate(json.dumps(job).encode("utf-8"))
            finally:
                if process.returncode is None:
                    os.killpg(process.pid, signal.SIGKILL)
                    await process.wait()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if process.returncode != 0 or not out:
            last = (err.decode("utf-8", "replace").strip().splitlines() or ["no message"])[-1]
            raise RunFailed(f"the run ended with no page (status {process.returncode}): {last}")
        return json.loads(out)
