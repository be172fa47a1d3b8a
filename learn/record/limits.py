"""The run's limits as a command takes them: positive, finite and at most a
bound that the help states, so that no limit is none at all."""
import math

from learn import sandbox
from learn.errors import LearnError

from . import run

MOST_SECONDS = sandbox.MAX_TIME
MOST_ROWS = 100_000


def seconds(text):
    """--time-limit: seconds, more than 0 and at most MOST_SECONDS."""
    try:
        value = float(text)
    except ValueError:
        raise LearnError(f"--time-limit {text}: not a number of seconds") from None
    if not math.isfinite(value) or not 0 < value <= MOST_SECONDS:
        raise LearnError(f"--time-limit {text}: give seconds more than 0 and at most "
                         f"{MOST_SECONDS:g}")
    return value


def rows(text):
    """--max-rows: a whole number of rows, from 1 to MOST_ROWS."""
    try:
        value = int(text)
    except ValueError:
        raise LearnError(f"--max-rows {text}: not a whole number of rows") from None
    if not 0 < value <= MOST_ROWS:
        raise LearnError(f"--max-rows {text}: give a number of rows from 1 to {MOST_ROWS}")
    return value


def add_arguments(parser):
    """The limits' options, --time-limit and --max-rows, on `parser`."""
    parser.add_argument("--time-limit", type=seconds, default=run.TIME_LIMIT, metavar="SECONDS",
                        help=f"seconds before the run is stopped, at most {MOST_SECONDS:g} "
                        "(default %(default)s)")
    parser.add_argument("--max-rows", type=rows, default=run.MAX_ROWS, metavar="N",
                        help=f"rows of output kept before the run is stopped, at most "
                        f"{MOST_ROWS} (default %(default)s)")
