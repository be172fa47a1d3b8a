#!/usr/bin/env python3
"""Fails unless the numbered transcript that the README shows (its first
```text block, each row as "NN | text") is the golden one, byte for byte, with
its rows numbered from 0.

  readme_transcript.py README GOLDEN
"""
import pathlib
import re
import sys


def main(readme_path, golden_path):
    readme = pathlib.Path(readme_path).read_text()
    block = re.search(r"```text\n(.*?)```", readme, re.S)
    if block is None:
        sys.exit(f"{readme_path} shows no transcript block")
    rows = []
    for number, line in enumerate(block.group(1).splitlines()):
        match = re.fullmatch(r" ?(\d+) \|(?: (.*))?", line)
        if match is None or int(match.group(1)) != number:
            sys.exit(f"{readme_path}: transcript row {number} reads {line!r}")
        rows.append(match.group(2) or "")
    shown = "\n".join(rows) + "\n"
    if shown != pathlib.Path(golden_path).read_text():
        sys.exit(f"{readme_path}'s transcript differs from {golden_path}")
    print(f"the README's transcript is the golden one: {len(rows)} rows")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
