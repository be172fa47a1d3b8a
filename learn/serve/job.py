"""One run of the playground, in a process of its own: reads a job as JSON
on standard input, {"kind": "program" or "experiment", "name", "text",
"time_limit", "max_rows"}, makes its page as explore.py makes a page, and
writes one JSON answer on standard output:

  {"page": HTML, "notes": [...]}                   the run's page
  {"compile": MESSAGE, "diagnostics": [{"line", "column", "severity", "message"}]}
  {"error": MESSAGE}                               no page could be made

The server ends this process, and all it started, when the run is abandoned.

  python3 -m learn.serve.job < JOB.json
"""
import argparse
import ctypes
import json
import os
import pathlib
import re
import signal
import sys
import tempfile

from learn import compile as compiling
from learn import errors
from learn import explore as exploring

SUFFIX = {"program": ".cpp", "experiment": ".edit"}
PR_SET_PDEATHSIG = 1
# What g++ and clang++ begin a diagnostic with: FILE:LINE:COLUMN: KIND: what.
DIAGNOSTIC = re.compile(r"^(?P<file>[^\n:]+):(?P<line>\d+):(?P<column>\d+): "
                        r"(?P<severity>fatal error|error|warning|note): (?P<message>.*)$", re.M)


def diagnostics(said, file_name):
    """The diagnostics of `said`, the compiler's words, that point at the
    learner's own file."""
    return [{"line": int(found["line"]), "column": int(found["column"]),
             "severity": "error" if found["severity"] == "fatal error" else found["severity"],
             "message": found["message"]}
            for found in DIAGNOSTIC.finditer(said) if found["file"] == file_name]


def run_job(job):
    """The answer to `job`, as the module's docstring says."""
    file_name = job["name"] + SUFFIX[job["kind"]]
    with tempfile.TemporaryDirectory(prefix="learn-serve-") as work:
        # The compiler and the program run as another user, who reads it.
        pathlib.Path(work).chmod(0o755)
        source = pathlib.Path(work) / file_name
        source.write_text(job["text"], encoding="utf-8")
        arguments = argparse.Namespace(
            file=str(source), output=str(pathlib.Path(work) / "page.html"), record=None,
            compiler="g++", standard="17", flag=[], time_limit=job["time_limit"],
            max_rows=job["max_rows"])
        try:
            output, notes = exploring.explore(arguments)
        except compiling.CompileError as error:
            # The learner knows their file by its name, not by this folder.
            said = str(error).replace(f"{work}/", "")
            return {"compile": said, "diagnostics": diagnostics(said, file_name)}
        except errors.LearnError as error:
            return {"error": errors.one_line(error).replace(f"{work}/", "")}
        return {"page": pathlib.Path(output).read_text(encoding="utf-8"),
                "notes": [note.replace(f"{work}/", "") for note in notes]}


def main():
    # A run ends with the server that asked for it, even one killed, and with
    # it the sandbox that the run made.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() == 1:
        return 1
    job = json.load(sys.stdin)
    json.dump(run_job(job), sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
