#!/usr/bin/env python3
"""Fails unless single-file/compound-objects.cpp is current and every given
compiler builds it alone, as C++17, into a program that prints the golden
transcript and exits with status 0.

  single_file_test.py SOURCES GOLDEN WORK_FOLDER COMPILER...

SOURCES is the build folder's list of the demonstration's files.
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SINGLE_FILE = ROOT / "single-file" / "compound-objects.cpp"


def main(sources, golden, work, compilers):
    failed = 0
    if subprocess.run([sys.executable, "-m", "learn.docs.single_file", sources, "--check"],
                      cwd=ROOT, check=False).returncode != 0:
        failed += 1
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    expected = pathlib.Path(golden).read_bytes()
    for compiler in compilers:
        if compiler.endswith("-NOTFOUND"):
            print(f"not run: {compiler}")
            continue
        program = work / pathlib.Path(compiler).name
        build = subprocess.run([compiler, "-std=c++17", str(SINGLE_FILE), "-o", str(program)],
                               capture_output=True, text=True, check=False)
        run = subprocess.run([str(program)], capture_output=True, check=False) \
            if build.returncode == 0 else None
        if run is None:
            fault = f"it does not compile:\n{build.stderr}"
        elif run.returncode != 0:
            fault = f"its program exits with status {run.returncode}"
        elif run.stdout != expected:
            fault = (f"its program does not print {golden}; to change the transcript on purpose, "
                     'see "Changing the golden transcript on purpose" in CONTRIBUTING.md')
        else:
            print(f"ok   {compiler}")
            continue
        failed += 1
        print(f"FAIL {compiler}: {fault}")
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
