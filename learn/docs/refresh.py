"""The one command that rewrites every generated part of the documents (the
row table, the lifetime chart, the experiments' diffs, the single file, the
step-through pages and their picture, the speed chart), from a build of the
test command. Every check of a generated part names it when the part is stale.

  python3 -m learn.docs.refresh ready   fails, naming what is missing, unless
                                        the refresh has all it needs; the
                                        refresh asks it before it writes anything
"""
import os
import pathlib
import shutil
import sys

from learn.errors import LearnError, report

COMMAND = "cmake --build build --target refresh"

PROJECT = pathlib.Path(__file__).resolve().parent.parent.parent
BROWSER = PROJECT / "learn" / "browser"
CHROMIUM_NAMES = ("chromium", "chromium-browser", "google-chrome")


def missing():
    """What the refresh needs and this machine lacks, each with how to get it."""
    lacking = []
    if shutil.which(os.environ.get("GDB", "gdb")) is None:
        lacking.append("gdb (Debian: apt-get install gdb)")
    if shutil.which("node") is None:
        lacking.append("Node.js (Debian: apt-get install nodejs npm)")
    if not (BROWSER / "node_modules" / "playwright-core").is_dir():
        folder = BROWSER.relative_to(PROJECT)
        lacking.append(f"the browser's npm packages (npm ci --prefix {folder})")
    if not os.environ.get("CHROMIUM") and not any(shutil.which(name) for name in CHROMIUM_NAMES):
        lacking.append("Chromium (Debian: apt-get install chromium)")
    return lacking


def ready(argv):
    argv = sys.argv[1:] if argv is None else argv
    if argv != ["ready"]:
        raise LearnError("the one command is: python3 -m learn.docs.refresh ready")
    lacking = missing()
    if lacking:
        raise LearnError("nothing was rewritten; first install " + "; ".join(lacking))


def main(argv=None):
    return report("refresh", ready, argv)


if __name__ == "__main__":
    sys.exit(main())
