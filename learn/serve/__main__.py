"""The playground: a page to write C++ in, run it, and step through its run,
row by row with each row's reason, served to this machine's browser.

  python3 -m learn.serve                 then open http://127.0.0.1:8000/
  python3 -m learn.serve --host 0.0.0.0  for a classroom: see --help
"""
import argparse
import asyncio
import ipaddress
import math
import sys

from learn import contained, sandbox
from learn.record import run as recording
from learn.serve import modules
from learn.serve.runner import Runner
from learn.serve.runqueue import RunQueue

try:
    from aiohttp import web
except ImportError:
    web = None

PROG = "python3 -m learn.serve"


class ServeError(Exception):
    """Why the server cannot start."""


def positive(kind, upper):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
        if not 0 < value <= upper or (kind is float and not math.isfinite(value)):
            raise argparse.ArgumentTypeError(f"{text} is not between 0 and {upper}")
        return value
    return parse


def arguments_of(argv):
    parser = argparse.ArgumentParser(prog=PROG, description=__doc__.split("\n\n", 1)[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("--host", default="127.0.0.1",
                        help="the address to listen on (default %(default)s, this machine "
                        "alone); any other lets every machine that reaches it run programs "
                        "here, each in the sandbox")
    parser.add_argument("--port", type=int, default=8000,
                        help="the port (default %(default)s; 0 for any free one)")
    parser.add_argument("--jobs", type=positive(int, 64), default=2,
                        help="runs at once (default %(default)s)")
    parser.add_argument("--queue", type=positive(int, 1000), default=20,
                        help="runs that may wait behind them; past that a run is told the "
                        "server is busy (default %(default)s)")
    parser.add_argument("--time-limit", type=positive(float, 60), default=recording.TIME_LIMIT,
                        help="seconds a program may run (default %(default)s, at most 60)")
    parser.add_argument("--max-rows", type=positive(int, 5000), default=recording.MAX_ROWS,
                        help="rows of output before a run is stopped (default %(default)s)")
    return parser.parse_args(argv)


def check_machine():
    """Raises ServeError where the page cannot be served or a run could not
    be sandboxed."""
    if web is None:
        raise ServeError(f"aiohttp is not installed for {sys.executable} (Debian: apt-get "
                         "install --no-install-recommends python3-aiohttp, and run Debian's "
                         "python3)")
    try:
        contained.require_sandbox()
    except sandbox.ContainError as error:
        raise ServeError(f"no run is served outside the sandbox: {error}") from None
    modules.packages()


def warning_for(host):
    try:
        loopback = ipaddress.ip_address(host).is_loopback
    except ValueError:
        loopback = host == "localhost"
    if loopback:
        return None
    return (f"listening on {host}: anyone who can reach this machine can run programs on it, "
            "each in the sandbox, and read their pages; nothing asks who they are")


async def serve(arguments):
    # Imported only once aiohttp is known to be there, so that its absence is
    # told in one line.
    from learn.serve.app import make_app  # pylint: disable=import-outside-toplevel
    app = make_app(RunQueue(arguments.jobs, arguments.queue),
                   Runner(arguments.time_limit, arguments.max_rows))
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    site = web.TCPSite(runner, arguments.host, arguments.port)
    try:
        await site.start()
    except OSError as error:
        await runner.cleanup()
        raise ServeError(f"cannot listen on {arguments.host}:{arguments.port} "
                         f"({error.strerror})") from None
    host, port = runner.addresses[0][:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"learn.serve: open http://{shown}:{port}/ (Ctrl-C stops the server)", flush=True)
    try:
        await asyncio.Event().wait()
    finally:
        await runner.cleanup()


def main(argv=None):
    arguments = arguments_of(argv)
    try:
        check_machine()
        warning = warning_for(arguments.host)
        if warning:
            print(f"learn.serve: warning: {warning}", file=sys.stderr)
        asyncio.run(serve(arguments))
    except (ServeError, modules.ModulesMissing) as error:
        print(f"learn.serve: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
