#!/usr/bin/env python3
"""The playground under load: starts the server (python3 -m learn.serve on a
free port of 127.0.0.1), sends it RUNS requests at once, each a small program
of its own, and reads every answer. It measures; it asserts only that every
request was answered, with a page or "busy", that none was lost, and that
nothing of any run is left running after.

  python3 bench/playground_load.py [--runs 30] [--jobs 2] [--queue 20]

Prints the answers by kind, runs a minute, the median and 95th percentile
time from sending to the page, the server's resident memory at its peak (read
from /proc every 50 ms) and what is left running. Needs what the server needs.
"""
import argparse
import concurrent.futures
import contextlib
import http.client
import json
import pathlib
import statistics
import subprocess
import sys
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent

PROGRAM = """#include <cstdio>
struct Item {{
  explicit Item(int n) : n(n) {{ std::printf("make %d\\n", n); }}
  ~Item() {{ std::printf("end %d\\n", n); }}
  int n;
}};
int main() {{
  Item a({0});
  Item b({0} + 1);
}}
"""


def post(port, index):
    """(what the answer was, seconds from sending to its last line)."""
    body = json.dumps({"kind": "program", "name": f"load-{index}",
                       "text": PROGRAM.format(index)}).encode("utf-8")
    start = time.monotonic()
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    with contextlib.closing(connection):
        connection.request("POST", "/run", body=body,
                           headers={"Content-Type": "application/json"})
        response = connection.getresponse()
        if response.status in (429, 503):
            response.read()
            return "busy", time.monotonic() - start
        if response.status != 200:
            return f"HTTP {response.status}", time.monotonic() - start
        last = None
        while line := response.readline():
            if line.strip():
                last = json.loads(line)
    kind = next((key for key in ("page", "compile", "error") if key in (last or {})), "lost")
    return kind, time.monotonic() - start


def resident(pid):
    """The resident memory of `pid` and every process below it, in KiB."""
    parents, sizes = {}, {}
    for status in pathlib.Path("/proc").glob("[0-9]*/status"):
        with contextlib.suppress(OSError, KeyError, ValueError):
            lines = status.read_text(encoding="utf-8").splitlines()
            fields = dict(line.split(":", 1) for line in lines if ":" in line)
            own = int(status.parent.name)
            parents.setdefault(int(fields["PPid"]), []).append(own)
            sizes[own] = int(fields.get("VmRSS", "0 kB").split()[0])
    total, todo = 0, [pid]
    while todo:
        own = todo.pop()
        total += sizes.get(own, 0)
        todo.extend(parents.get(own, []))
    return total


def server_only(pid):
    with contextlib.suppress(OSError):
        for line in pathlib.Path(f"/proc/{pid}/status").read_text(encoding="utf-8").splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def children(pid):
    found = []
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(OSError):
            listed = (task / "children").read_text(encoding="utf-8")
            found += [int(child) for child in listed.split()]
    return found


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--runs", type=int, default=30, help="requests sent at once")
    parser.add_argument("--jobs", type=int, default=2, help="the server's runs at once")
    parser.add_argument("--queue", type=int, default=20, help="the server's queue")
    arguments = parser.parse_args()
    with subprocess.Popen([sys.executable, "-m", "learn.serve", "--port", "0", "--jobs",
                           str(arguments.jobs), "--queue", str(arguments.queue)],
                          cwd=ROOT, stdout=subprocess.PIPE, text=True) as server:
        said = server.stdout.readline()
        if not said:
            print("playground_load: the server did not start", file=sys.stderr)
            return 2
        port = int(said.split("http://127.0.0.1:")[1].split("/")[0])
        peak = {"server": 0, "all": 0}
        done = threading.Event()

        def watch():
            while not done.wait(0.05):
                peak["server"] = max(peak["server"], server_only(server.pid))
                peak["all"] = max(peak["all"], resident(server.pid))

        watcher = threading.Thread(target=watch)
        watcher.start()
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(arguments.runs) as pool:
            answers = list(pool.map(lambda index: post(port, index), range(arguments.runs)))
        elapsed = time.monotonic() - start
        done.set()
        watcher.join()
        left = children(server.pid)
        server.terminate()
        server.wait()
    kinds = {kind: sum(1 for each, _ in answers if each == kind)
             for kind in sorted({kind for kind, _ in answers})}
    pages = [seconds for kind, seconds in answers if kind == "page"]
    print(f"{arguments.runs} requests at once, {arguments.jobs} jobs, queue {arguments.queue}: "
          + ", ".join(f"{count} {kind}" for kind, count in kinds.items()))
    if pages:
        print(f"pages: {len(pages) / elapsed * 60:.1f} runs a minute; time to page median "
              f"{statistics.median(pages):.2f} s, 95th percentile {percentile(pages, 0.95):.2f} s")
    print(f"resident memory at peak: server {peak['server'] / 1024:.0f} MiB, with its runs "
          f"{peak['all'] / 1024:.0f} MiB")
    print(f"left running after the last answer: {len(left)} processes")
    answered = sum(count for kind, count in kinds.items() if kind in ("page", "busy"))
    return 0 if answered == arguments.runs and not left else 1


if __name__ == "__main__":
    sys.exit(main())
