#!/usr/bin/env python3
"""Draws the speed chart of splitTokens from one run of text_bench: for each
input, the time of splitTokens, of its two floors added up, and of each peer
measured, each as a multiple of splitTokens' time on a logarithmic axis, with
the medians written beside the bars. Plain SVG, made with the standard library
only, the same bytes for the same run.

  python3 bench/chart.py            # writes bench/results/text_bench.svg
  python3 bench/chart.py --check    # fails if that file is not current

The run it reads is bench/results/text_bench.json, text_bench's JSON output
(--benchmark_out); --run and --chart name other files.
"""
import argparse
import json
import math
import pathlib
import sys
from xml.sax.saxutils import escape

sys.dont_write_bytecode = True  # run by a test: leave nothing in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
# The medians and their units are read as ratios.py reads them; imported only
# once no bytecode is to be written.
import ratios  # pylint: disable=wrong-import-position

RESULTS = pathlib.Path(__file__).resolve().parent / "results"
OURS = "splitTokens"
FLOORS = ("scan floor", "build floor")
COLOURS = {OURS: "#0969da", "floors": "#59636e", "absl::StrSplit": "#bc4c00",
           "boost::tokenizer": "#8250df"}
OTHER_PEER = "#1a7f37"

WIDTH = 540
LABELS = 150          # left column: the names of the bars
BARS = 280           # the logarithmic axis
BAR = 16
ROW = 22
GROUP_GAP = 14
FONT = 15


def read_run(path):
    """Per input, in the benchmark's own order: each splitter's median in ms."""
    try:
        run = json.loads(path.read_text())
    except (OSError, ValueError) as error:
        sys.exit(f"chart.py: cannot read the benchmark run {shown(path)}: {error}")
    entries = ratios.times(run.get("benchmarks", []))
    inputs = {}
    for name, entry in sorted(entries.items(), key=lambda item: item[1].get("family_index", 0)):
        kind, _, rest = name.partition("/")
        if kind != "split":
            continue
        implementation, _, input_name = rest.rpartition("/")
        inputs.setdefault(input_name, {})[implementation] = ratios.milliseconds(entry)
    complete = {text: times for text, times in inputs.items()
                if OURS in times and all(floor in times for floor in FLOORS)}
    if not complete:
        sys.exit(f"chart.py: {shown(path)} holds no splitTokens run with both floors; "
                 "make it with text_bench --benchmark_out=FILE")
    return complete, run.get("context", {})


def axis(ratios_shown):
    """The powers of ten that the axis spans: from the one at or below the
    smallest ratio to the one at or above the largest."""
    low = math.floor(math.log10(min(ratios_shown)))
    high = max(math.ceil(math.log10(max(ratios_shown))), low + 1)
    return low, high


def x_of(ratio, span):
    low, high = span
    return LABELS + BARS * (math.log10(ratio) - low) / (high - low)


def text(x, y, content, **style):
    """An SVG text at (x, y); `style` may set its anchor, weight, size and fill."""
    style = {"anchor": "start", "weight": "normal", "size": FONT, "fill": "#1f2328", **style}
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-size="{style["size"]}" '
            f'text-anchor="{style["anchor"]}" font-weight="{style["weight"]}" '
            f'fill="{style["fill"]}">{escape(content)}</text>')


def bar_rows(inputs):
    """Per input: its name, splitTokens' time and its bars (label, time, colour)."""
    rows = []
    for name, times in inputs.items():
        ours = times[OURS]
        bars = [(OURS, ours, COLOURS[OURS]),
                ("floors, added", sum(times[floor] for floor in FLOORS), COLOURS["floors"])]
        bars += [(peer, value, COLOURS.get(peer, OTHER_PEER))
                 for peer, value in sorted(times.items()) if peer != OURS and peer not in FLOORS]
        rows.append((name, ours, bars))
    return rows


def grid(span, top, height):
    """Grid lines at each power of ten, drawn first so that bars lie over them."""
    lines = []
    for power in range(span[0], span[1] + 1):
        x = x_of(10.0 ** power, span)
        lines.append(f'<line x1="{x:.1f}" y1="{top - 6}" x2="{x:.1f}" y2="{height - 38}" '
                     f'stroke="{"#59636e" if power == 0 else "#d1d9e0"}" stroke-width="1"/>')
        lines.append(text(x, height - 20, f"{10.0 ** power:g}×", anchor="middle", size=13,
                          fill="#59636e"))
    return lines


def chart(inputs, context):
    rows = bar_rows(inputs)
    span = axis([value / ours for _, ours, bars in rows for _, value, _ in bars])
    top = 70
    height = top + sum(ROW + len(bars) * ROW + GROUP_GAP for _, _, bars in rows) + 46
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height}" '
           f'viewBox="0 0 {WIDTH} {height}" font-family="Helvetica, Arial, sans-serif" '
           'role="img" aria-labelledby="title">',
           '<title id="title">splitTokens beside its floors and peers: time as a multiple of '
           'splitTokens\' time, per input</title>',
           f'<rect width="{WIDTH}" height="{height}" fill="#ffffff"/>',
           text(8, 24, "Each splitter's time ÷ splitTokens' time", weight="bold", size=17),
           text(8, 46, f"medians of one run of text_bench, {context.get('date', 'undated')[:10]}; "
                       "log axis, shorter is faster", size=13, fill="#59636e")]
    out += grid(span, top, height)
    y = top
    for name, ours, bars in rows:
        out.append(text(8, y + 16, name, weight="bold"))
        y += ROW
        for label, value, colour in bars:
            ratio = value / ours
            out.append(text(LABELS - 8, y + 13, label, anchor="end"))
            out.append(f'<rect x="{LABELS}" y="{y}" width="{x_of(ratio, span) - LABELS:.1f}" '
                       f'height="{BAR}" fill="{colour}"/>')
            out.append(text(x_of(ratio, span) + 5, y + 13, ratios.show(value), size=13))
            y += ROW
        y += GROUP_GAP
    out.append("</svg>")
    return "\n".join(out) + "\n"


def shown(path):
    """A path as the project names it, where it is inside the project."""
    try:
        return str(path.resolve().relative_to(RESULTS.parent.parent))
    except ValueError:
        return str(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--run", type=pathlib.Path, default=RESULTS / "text_bench.json",
                        help="text_bench's JSON output (default: %(default)s)")
    parser.add_argument("--chart", type=pathlib.Path, default=RESULTS / "text_bench.svg",
                        help="the SVG to write or check (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail if the chart is not the one the run gives")
    args = parser.parse_args()
    inputs, context = read_run(args.run)
    drawn = chart(inputs, context)
    if args.check:
        current = args.chart.read_text() if args.chart.exists() else None
        if current != drawn:
            command = "python3 bench/chart.py" + "".join(
                f" --{name} {value}" for name, value in (("run", args.run), ("chart", args.chart))
                if value != parser.get_default(name))
            sys.exit(f"{shown(args.chart)} is not the chart of {shown(args.run)}: "
                     f"remake it with {command}")
        print(f"{shown(args.chart)} is the chart of {shown(args.run)}")
        return 0
    args.chart.write_text(drawn)
    print(f"wrote {shown(args.chart)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
