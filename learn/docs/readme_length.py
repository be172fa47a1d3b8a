"""python3 -m learn.docs.readme_length README --most N: fails when the README
has more than N lines. It is the project's front door: what a newcomer needs
to see what the program shows, run it and find the rest; anything longer
belongs in the guide or a page of its own, linked from it."""
import pathlib
import sys

from learn import errors


class LengthError(errors.LearnError):
    """A README longer than it may be."""


def check(path, most):
    """The README's count of lines, where it is at most `most`."""
    count = len(pathlib.Path(path).read_text(encoding="utf-8").splitlines())
    if count > most:
        raise LengthError(f"{path} has {count} lines, more than {most}: move what a newcomer "
                          "can do without to the guide or a page of its own, and link it")
    return count


def length_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.docs.readme_length",
                                   description="Checks that the README stays short.")
    parser.add_argument("readme")
    parser.add_argument("--most", type=int, required=True, help="the most lines it may have")
    arguments = parser.parse_args(argv)
    count = check(arguments.readme, arguments.most)
    print(f"{arguments.readme} has {count} lines, at most {arguments.most}")


def main(argv=None):
    return errors.report("learn.docs.readme_length", length_command, argv)


if __name__ == "__main__":
    sys.exit(main())
