"""The one error of the learner's tools, and the one place that reports it.

Library code raises LearnError (or a kind of it, named by its stage) with a
message that is one line for the learner and the exit status it means; each
command's `main` runs its body through `report`, which prints `prog: message`
once and returns that status. Nothing else prints an error or exits.
"""
import argparse
import pathlib
import sys

# The exit statuses, one for each way a command fails.
BAD_INPUT = 1       # a bad input, or a check that failed
CANNOT_RUN = 2      # the run could not happen: a tool missing, a run that went wrong
INTERRUPTED = 130   # Ctrl-C: 128 + SIGINT, as a shell reports it


class LearnError(Exception):
    """Why a command cannot do what it was asked, and its exit status."""

    status = BAD_INPUT

    def __init__(self, message, status=None):
        super().__init__(message)
        if status is not None:
            self.status = status


def one_line(text):
    """`text` as the learner's line: what follows a first line (a compiler's
    own messages, say) stays, indented under it."""
    lines = str(text).strip().splitlines() or [""]
    return "\n".join([lines[0]] + [f"  {line}" for line in lines[1:]])


def report(prog, body, *arguments):
    """Runs `body(*arguments)` and returns its exit status (0 where it
    returns None); a LearnError, an OSError no stage answered or Ctrl-C is
    told in one line `prog: message`, with its status."""
    try:
        status = body(*arguments)
    except LearnError as error:
        print(f"{prog}: {one_line(error)}", file=sys.stderr)
        return error.status
    except KeyboardInterrupt:
        print(f"{prog}: interrupted", file=sys.stderr)
        return INTERRUPTED
    except OSError as error:
        where = f"{error.filename}: " if error.filename else ""
        print(f"{prog}: {where}{error.strerror or error}", file=sys.stderr)
        return CANNOT_RUN
    return 0 if status is None else status


class ArgumentParser(argparse.ArgumentParser):
    """argparse, whose mistakes are LearnErrors: one line, status 1, and a
    word on a file whose name starts with '-', which argparse takes for an
    option."""

    def __init__(self, *arguments, **options):
        super().__init__(*arguments, **options)
        self.given = []

    def parse_known_args(self, args=None, namespace=None):
        self.given = list(sys.argv[1:] if args is None else args)
        return super().parse_known_args(args, namespace)

    def error(self, message):
        known = {option for action in self._actions for option in action.option_strings}
        dashed = [given for given in self.given
                  if given.startswith("-") and given.split("=", maxsplit=1)[0] not in known and
                  (pathlib.Path(given).exists() or pathlib.Path(given).suffix)]
        if dashed:
            raise LearnError(f"{dashed[0]} is taken for an option; to name a file that "
                             f"starts with '-', put '--' before it: {self.prog} -- {dashed[0]}")
        raise LearnError(f"{message} (see {self.prog} --help)")


def output_path(option, path, refused, suffix):
    """`path`, given as `option`, as a file the command may write: never one
    of `refused` (the files the run reads), nor a folder, nor a file of the
    learner's that is not of this kind (`suffix`)."""
    path = pathlib.Path(path)
    if any(pathlib.Path(other).resolve() == path.resolve() for other in refused):
        raise LearnError(f"{option} {path} is a file this run reads: give another file, "
                         "so that it is not overwritten")
    if path.is_dir():
        raise LearnError(f"{option} {path} is a folder: give the file to write")
    if path.exists() and path.suffix != suffix:
        raise LearnError(f"{option} {path} exists and is no {suffix} file: give another "
                         "file, so that it is not overwritten")
    return path


def write_output(option, path, text):
    """Writes `text` to `path`, given as `option`; why it cannot, as a
    LearnError that names the option."""
    path = pathlib.Path(path)
    above = next(folder for folder in path.absolute().parents if folder.exists())
    if not above.is_dir():
        raise LearnError(f"cannot write {option} {path}: {above} is a file, not a folder; "
                         f"choose another {option}")
    try:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    except OSError as error:
        raise LearnError(f"cannot write {option} {path}: {error.strerror or error}; choose "
                         f"another {option}") from None
