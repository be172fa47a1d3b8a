"""python3 -m learn.docs.readme_transcript README GOLDEN: fails unless the
numbered transcript the README shows (its first ```text block, each row as
"NN | text", numbered from 0) is the golden transcript's, row for row, as the
rows are counted everywhere else."""
import pathlib
import re
import sys

from learn import errors
from learn.record import rows as row_rule


class TranscriptError(errors.LearnError):
    """The README's transcript is not the golden one."""


def shown_rows(readme, name):
    block = re.search(r"```text\n(.*?)```", readme, re.S)
    if block is None:
        raise TranscriptError(f"{name} shows no transcript block")
    rows = []
    for number, line in enumerate(block.group(1).splitlines()):
        match = re.fullmatch(r" ?(\d+) \|(?: (.*))?", line)
        if match is None or int(match.group(1)) != number:
            raise TranscriptError(f"{name}: transcript row {number} reads {line!r}")
        rows.append(match.group(2) or "")
    return rows


def check(readme_path, golden_path):
    shown = shown_rows(pathlib.Path(readme_path).read_text(encoding="utf-8"), readme_path)
    golden = dict(row_rule.of_transcript(pathlib.Path(golden_path).read_text(encoding="utf-8")))
    # An empty row 0 is no row of the output: it is shown to number the rest.
    last = max(golden, default=0)
    for number in range(max(last, len(shown) - 1) + 1):
        have = shown[number] if number < len(shown) else None
        want = golden.get(number, "" if number == 0 else None)
        if have != want:
            raise TranscriptError(f"{readme_path}: row {number} reads {have!r}, but in "
                                  f"{golden_path} it is {want!r}")
    return len(shown)


def transcript_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.docs.readme_transcript",
                                   description="Checks the README's transcript.")
    parser.add_argument("readme")
    parser.add_argument("golden")
    arguments = parser.parse_args(argv)
    count = check(arguments.readme, arguments.golden)
    print(f"the README's transcript is the golden one: {count} rows")


def main(argv=None):
    return errors.report("learn.docs.readme_transcript", transcript_command, argv)


if __name__ == "__main__":
    sys.exit(main())
