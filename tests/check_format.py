#!/usr/bin/env python3
"""Checks that every C++ source and header that git tracks is formatted as
the committed .clang-format says, as CI's check does, so that the test command
fails wherever CI would on formatting.

  python3 tests/check_format.py --clang-format clang-format --git git SOURCE_DIR
"""
import argparse
import subprocess
import sys


class CheckError(Exception):
    """A tool that could not be run, said in one line."""


def tracked_sources(git, root):
    """The C++ files that git tracks under `root`, as paths relative to it."""
    try:
        listed = subprocess.run([git, "ls-files", "-z", "*.cpp", "*.h"], cwd=root, check=True,
                                capture_output=True)
    except (OSError, subprocess.CalledProcessError) as error:
        raise CheckError(f"cannot list the files git tracks in {root}: {error}") from error
    return [name for name in listed.stdout.decode().split("\0") if name]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--clang-format", required=True, help="the clang-format program")
    parser.add_argument("--git", required=True, help="the git program")
    parser.add_argument("root", help="the project's source folder")
    args = parser.parse_args()
    try:
        sources = tracked_sources(args.git, args.root)
        if not sources:
            raise CheckError(f"git tracks no C++ file in {args.root}")
        status = subprocess.run([args.clang_format, "--dry-run", "--Werror", *sources],
                                cwd=args.root, check=False).returncode
    except (CheckError, OSError) as error:
        sys.exit(f"check_format.py: {error}")
    if status != 0:
        sys.exit("check_format.py: the files named above are not formatted; format them with "
                 "clang-format -i FILE, or all of them with: "
                 "git ls-files '*.cpp' '*.h' | xargs clang-format -i")
    print(f"{len(sources)} C++ files formatted as .clang-format says")


if __name__ == "__main__":
    main()
