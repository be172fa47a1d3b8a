"""python3 -m learn.record PROGRAM --output FILE.json: records a run of
PROGRAM, built with -g -O0, under gdb (see learn/record/format.py)."""
import argparse
import json
import pathlib
import sys

from . import run
from .format import RecordError


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m learn.record",
                                     description=__doc__.split(":", 1)[1].strip())
    parser.add_argument("program", help="the program to run, built with -g -O0")
    parser.add_argument("--output", required=True, help="the record to write")
    parser.add_argument("--name", help="the program's name in the record")
    parser.add_argument("--source-root", help="where the program's own sources are "
                        "(the project by default)")
    parser.add_argument("--time-limit", type=float, default=run.TIME_LIMIT,
                        help="seconds before the run is stopped (default %(default)s)")
    parser.add_argument("--max-rows", type=int, default=run.MAX_ROWS,
                        help="rows of output before the run is stopped (default %(default)s)")
    arguments = parser.parse_args(argv)
    try:
        made = run.record(arguments.program, arguments.name, arguments.source_root,
                          arguments.time_limit, arguments.max_rows)
        output = pathlib.Path(arguments.output)
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(json.dumps(made, indent=1) + "\n", encoding="utf-8")
    except (RecordError, OSError) as error:
        print(f"learn.record: {error}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
