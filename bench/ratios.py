#!/usr/bin/env python3
"""Reads text_bench's JSON output on standard input and prints, from the
medians of one run (or the single times, without repetitions):

- for each input, splitTokens against the floors (its time over the scan
  floor's plus the build floor's; goal: at most 1.3) and against the fastest
  peer that was measured (the peer's time over splitTokens'; goal: at least
  1.5);
- each formatter against std::to_chars doing the same work (goal: at most 1.5);
- the peak heap of each splitter for 8 MiB of text, against its result's size.

With --markdown it prints the same as a Markdown table for the README.
"""
import json
import sys

FLOOR_GOAL = 1.3
PEER_GOAL = 1.5
FORMAT_GOAL = 1.5
FORMATTERS = {"formatDecimal": "to_chars decimal", "formatHexSuffix": "to_chars hex suffix"}
# The benchmark's inputs, in the order the tables show them.
INPUTS = ["mixed-1MiB", "mixed-8MiB", "long-1MiB", "three-words", "64-bytes", "nuls-1MiB",
          "separators-1MiB"]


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


def main(markdown):
    entries = times(json.load(sys.stdin)["benchmarks"])
    split = {}
    for name, entry in entries.items():
        kind, _, rest = name.partition("/")
        if kind == "split":
            implementation, _, text = rest.rpartition("/")
            split.setdefault(text, {})[implementation] = milliseconds(entry)
    rows, misses = [], 0
    order = [text for text in INPUTS if text in split] + sorted(set(split) - set(INPUTS))
    for text in order:
        measured = split[text]
        ours = measured["splitTokens"]
        floors = measured["scan floor"] + measured["build floor"]
        peers = {k: v for k, v in measured.items()
                 if k not in ("splitTokens", "scan floor", "build floor")}
        floor_ratio = ours / floors
        best_peer = min(peers, key=peers.get) if peers else None
        peer_ratio = peers[best_peer] / ours if best_peer else None
        misses += floor_ratio > FLOOR_GOAL
        misses += peer_ratio is not None and peer_ratio < PEER_GOAL
        rows.append((text, ours, measured["scan floor"], measured["build floor"], floor_ratio,
                     best_peer, peers.get(best_peer), peer_ratio,
                     {k: peers[k] for k in sorted(peers)}))
    formats = []
    for ours, baseline in FORMATTERS.items():
        if f"format/{ours}" in entries and f"format/{baseline}" in entries:
            a, b = (milliseconds(entries[f"format/{n}"]) for n in (ours, baseline))
            misses += a / b > FORMAT_GOAL
            formats.append((ours, a, baseline, b, a / b))
    peaks = [(name.split("/")[1], entries[name]["peak_MiB"], entries[name]["result_MiB"])
             for name in sorted(entries) if name.startswith("peak heap/")]

    if markdown:
        peer_names = sorted({p for row in rows for p in row[8]})
        print("| Input | splitTokens | scan floor | build floor | ÷ floors (≤ 1.3) | "
              + " | ".join(peer_names) + " | fastest peer ÷ splitTokens (≥ 1.5) |")
        print("|---" * (6 + len(peer_names)) + "|")
        for text, ours, scan, build, fr, _, _, pr, peers in rows:
            cells = [show(peers[p]) if p in peers else "—" for p in peer_names]
            print(f"| {text} | {show(ours)} | {show(scan)} | {show(build)} | {fr:.2f} | "
                  + " | ".join(cells) + f" | {pr:.1f}× |" if pr else " — |")
        print()
        print("| Formatter | Time | std::to_chars, same work | Ratio (≤ 1.5) |")
        print("|---|---|---|---|")
        for ours, a, baseline, b, ratio in formats:
            print(f"| `{ours}` | {show(a)} | {show(b)} | {ratio:.2f} |")
        print()
        print("| Splitter, 8 MiB of mixed words | Peak heap | Its result |")
        print("|---|---|---|")
        for name, peak, result in peaks:
            print(f"| {name} | {peak:.1f} MiB | {result:.1f} MiB |")
        return 0

    for text, ours, scan, build, fr, best_peer, peer_time, pr, _ in rows:
        verdict = "meets" if fr <= FLOOR_GOAL else "MISSES"
        print(f"{text:16} splitTokens {show(ours):>10}: {fr:4.2f}x the floors "
              f"({verdict} <= {FLOOR_GOAL})", end="")
        if best_peer:
            verdict = "meets" if pr >= PEER_GOAL else "MISSES"
            print(f"; {best_peer} takes {pr:4.1f}x as long ({verdict} >= {PEER_GOAL})")
        else:
            print("; no peer measured")
    for ours, a, baseline, b, ratio in formats:
        verdict = "meets" if ratio <= FORMAT_GOAL else "MISSES"
        print(f"{ours:16} {show(a)}: {ratio:4.2f}x {baseline} ({verdict} <= {FORMAT_GOAL})")
    for name, peak, result in peaks:
        print(f"{name:16} peak heap {peak:.1f} MiB for a result of {result:.1f} MiB")
    print(f"goals: {'all met' if misses == 0 else f'{misses} missed'}")
    return 0


if __name__ == "__main__":
    sys.exit(main("--markdown" in sys.argv[1:]))
