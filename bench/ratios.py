#!/usr/bin/env python3
"""Reads text_bench's JSON output on standard input and prints each
operation's time as a ratio to its baseline's from the same run, beside the
goal. With repetitions it compares medians."""
import json
import sys

GOALS = {"BM_SplitTokens": 1.1, "BM_FormatDecimal": 1.5, "BM_FormatHexSuffix": 1.5}
SIZES = ("1048576", "8388608")

benchmarks = json.load(sys.stdin)["benchmarks"]
medians = [b for b in benchmarks if b.get("aggregate_name") == "median"]
times = {b["run_name"]: b["real_time"] for b in (medians or benchmarks)}

for name, time in times.items():
    operation, _, size = name.partition("/")
    if operation not in GOALS:
        continue
    baseline = times[operation + "Baseline" + ("/" + size if size else "")]
    ratio = time / baseline
    verdict = "meets" if ratio <= GOALS[operation] else "MISSES"
    print(f"{name:24} {ratio:5.2f}x its baseline ({verdict} the goal of {GOALS[operation]}x)")

for operation in ("BM_SplitTokens", "BM_SplitTokensBaseline"):
    small, large = (times.get(f"{operation}/{size}") for size in SIZES)
    if small and large:
        print(f"{operation:24} 8 MiB takes {large / small:5.2f}x as long as 1 MiB")
