#!/usr/bin/env python3
"""Reads the JSON that text_bench writes with --benchmark_out=FILE and prints,
from the medians of one run (or the single times, without repetitions):

- for each input, splitTokens against the floors (its time over the scan
  floor's plus the build floor's; goal: at most 1.3) and against the fastest
  peer that was measured (the peer's time over splitTokens'; goal: at least
  1.5);
- each formatter against std::to_chars writing the same text into a string
  (goal: at most 1.5);
- the peak heap of each splitter for 8 MiB of text, against its result's size.

With --markdown it prints the same as Markdown tables for the README.
"""
import argparse
import collections
import json
import sys

FLOOR_GOAL = 1.3
PEER_GOAL = 1.5
FORMAT_GOAL = 1.5
FLOORS = ("scan floor", "build floor")
FORMATTERS = {"formatDecimal": "to_chars into a string", "formatHexSuffix": "to_chars hex suffix"}
# The benchmark's inputs, in the order the tables show them.
INPUTS = ["mixed-1MiB", "mixed-8MiB", "long-1MiB", "three-words", "64-bytes", "nuls-1MiB",
          "separators-1MiB"]
RUN_COMMAND = "build-release/bench/text_bench --benchmark_out=build-release/bench.json"


# One input's times in ms: splitTokens', its floors', and every peer's by
# name; splitTokens over the floors, the fastest peer and its time over
# splitTokens' (None where no peer was measured).
SplitRow = collections.namedtuple(
    "SplitRow", "input ours scan build floor_ratio best_peer peer_ratio peers")


class InputError(Exception):
    """A mistake in what the script was given, said in one line."""


def times(benchmarks):
    medians = [b for b in benchmarks if b.get("aggregate_name") == "median"]
    chosen = medians or [b for b in benchmarks if b.get("run_type") != "aggregate"]
    return {b["run_name"]: b for b in chosen}


def milliseconds(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * scale


def show(ms):
    if ms >= 0.1:
        return f"{ms:.3f} ms"
    return f"{ms * 1e3:.1f} µs" if ms >= 1e-3 else f"{ms * 1e6:.0f} ns"


def cells(values):
    return "| " + " | ".join(values) + " |"


def read_run(source):
    """The entries of one run of text_bench, by name, from the open file `source`."""
    try:
        run = json.load(source)
    except json.JSONDecodeError as error:
        raise InputError(f"not JSON ({error}); give the file that {RUN_COMMAND} writes") from error
    benchmarks = run.get("benchmarks") if isinstance(run, dict) else None
    if not benchmarks:
        raise InputError(f"no benchmarks in the input; give the file that {RUN_COMMAND} writes")
    return times(benchmarks)


def split_rows(entries):
    """A SplitRow per input that has splitTokens and both floors, in the
    tables' order; and the inputs left out for lacking one of those three."""
    split = {}
    for name, entry in entries.items():
        kind, _, rest = name.partition("/")
        if kind == "split":
            implementation, _, text = rest.rpartition("/")
            split.setdefault(text, {})[implementation] = milliseconds(entry)
    rows, partial = [], []
    for text in [text for text in INPUTS if text in split] + sorted(set(split) - set(INPUTS)):
        measured = split[text]
        if any(name not in measured for name in ("splitTokens",) + FLOORS):
            partial.append(text)
            continue
        ours = measured["splitTokens"]
        peers = {k: v for k, v in measured.items() if k not in ("splitTokens",) + FLOORS}
        best_peer = min(peers, key=peers.get) if peers else None
        rows.append(SplitRow(text, ours, measured["scan floor"], measured["build floor"],
                             ours / sum(measured[floor] for floor in FLOORS), best_peer,
                             peers[best_peer] / ours if best_peer else None, peers))
    return rows, partial


def format_rows(entries):
    """Per formatter measured with its baseline: (formatter, its time, the
    baseline, its time, the ratio)."""
    formats = []
    for ours, baseline in FORMATTERS.items():
        if f"format/{ours}" in entries and f"format/{baseline}" in entries:
            a, b = (milliseconds(entries[f"format/{n}"]) for n in (ours, baseline))
            formats.append((ours, a, baseline, b, a / b))
    return formats


def print_markdown(rows, formats, peaks, out):
    peer_names = sorted({p for row in rows for p in row.peers})
    print(cells(["Input", "splitTokens", "scan floor", "build floor", "÷ floors (≤ 1.3)"]
                + peer_names + ["fastest peer ÷ splitTokens (≥ 1.5)"]), file=out)
    print("|---" * (6 + len(peer_names)) + "|", file=out)
    for row in rows:
        print(cells([row.input, show(row.ours), show(row.scan), show(row.build),
                     f"{row.floor_ratio:.2f}"]
                    + [show(row.peers[p]) if p in row.peers else "—" for p in peer_names]
                    + [f"{row.peer_ratio:.1f}×" if row.peer_ratio is not None else "—"]),
              file=out)
    print(file=out)
    print(cells(["Formatter", "Time", "std::to_chars into a string", "Ratio (≤ 1.5)"]), file=out)
    print("|---" * 4 + "|", file=out)
    for ours, a, _, b, ratio in formats:
        print(cells([f"`{ours}`", show(a), show(b), f"{ratio:.2f}"]), file=out)
    print(file=out)
    print(cells(["Splitter, 8 MiB of mixed words", "Peak heap", "Its result"]), file=out)
    print("|---" * 3 + "|", file=out)
    for name, peak, result in peaks:
        print(cells([name, f"{peak:.1f} MiB", f"{result:.1f} MiB"]), file=out)


def print_text(rows, formats, peaks, out):
    misses = 0
    for row in rows:
        misses += row.floor_ratio > FLOOR_GOAL
        verdict = "meets" if row.floor_ratio <= FLOOR_GOAL else "MISSES"
        line = (f"{row.input:16} splitTokens {show(row.ours):>10}: {row.floor_ratio:4.2f}x the "
                f"floors ({verdict} <= {FLOOR_GOAL})")
        if row.best_peer:
            misses += row.peer_ratio < PEER_GOAL
            verdict = "meets" if row.peer_ratio >= PEER_GOAL else "MISSES"
            line += (f"; {row.best_peer} takes {row.peer_ratio:4.1f}x as long "
                     f"({verdict} >= {PEER_GOAL})")
        else:
            line += "; no peer measured"
        print(line, file=out)
    for ours, a, baseline, _, ratio in formats:
        misses += ratio > FORMAT_GOAL
        verdict = "meets" if ratio <= FORMAT_GOAL else "MISSES"
        print(f"{ours:16} {show(a)}: {ratio:4.2f}x {baseline} ({verdict} <= {FORMAT_GOAL})",
              file=out)
    for name, peak, result in peaks:
        print(f"{name:16} peak heap {peak:.1f} MiB for a result of {result:.1f} MiB", file=out)
    print(f"goals: {'all met' if misses == 0 else f'{misses} missed'}", file=out)


def report(entries, markdown, out):
    rows, partial = split_rows(entries)
    formats = format_rows(entries)
    peaks = [(name.split("/")[1], entries[name]["peak_MiB"], entries[name]["result_MiB"])
             for name in sorted(entries) if name.startswith("peak heap/")]
    if not (rows or formats or peaks):
        raise InputError("none of splitTokens with both floors, the formatters with their "
                         f"baselines, or the peak heap was measured; run {RUN_COMMAND} "
                         "without --benchmark_filter")
    (print_markdown if markdown else print_text)(rows, formats, peaks, out)
    for text in partial:
        print(f"ratios.py: {text}: splitTokens or a floor not measured, left out", file=sys.stderr)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Compares the medians of one run of text_bench.",
        epilog=f"Make the JSON with: {RUN_COMMAND}")
    parser.add_argument("json", nargs="?", type=argparse.FileType("r", encoding="utf-8"),
                        default=None, help="text_bench's JSON output (default: standard input)")
    parser.add_argument("--markdown", action="store_true", help="print Markdown tables")
    args = parser.parse_args(argv)
    source = args.json or sys.stdin
    if source is sys.stdin and sys.stdin.isatty():
        parser.exit(2, f"{parser.prog}: reads text_bench's JSON: give its file, or pipe it in: "
                    "python3 bench/ratios.py < build-release/bench.json\n")
    try:
        with source:
            report(read_run(source), args.markdown, sys.stdout)
    except InputError as error:
        parser.exit(1, f"{parser.prog}: {error}\n")
    except (KeyError, TypeError, ValueError, AttributeError) as error:
        parser.exit(1, f"{parser.prog}: not the JSON of text_bench (at {error!r}); give the file "
                    f"that {RUN_COMMAND} writes\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
