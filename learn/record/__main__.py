"""python3 -m learn.record PROGRAM --output FILE.json: records a run of
PROGRAM, built with -g -O0, under gdb (see learn/record/format.py)."""
import json
import sys

from learn import errors

from . import limits, run


def record_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.record",
                                     description=__doc__.split(":", 1)[1].strip())
    parser.add_argument("program", help="the program to run, built with -g -O0")
    parser.add_argument("--output", required=True, help="the record to write")
    parser.add_argument("--name", help="the program's name in the record")
    parser.add_argument("--source-root", help="where the program's own sources are "
                        "(the project by default)")
    limits.add_arguments(parser)
    arguments = parser.parse_args(argv)
    output = errors.output_path("--output", arguments.output, [arguments.program], ".json")
    made = run.record(arguments.program, arguments.name, arguments.source_root,
                      arguments.time_limit, arguments.max_rows)
    errors.write_output("--output", output, json.dumps(made, indent=1) + "\n")


def main(argv=None):
    return errors.report("learn.record", record_command, argv)


if __name__ == "__main__":
    sys.exit(main())
