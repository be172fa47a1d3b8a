#!/usr/bin/env python3
"""Runs bench/ratios.py as a user would, on a table of inputs: a whole run, a
run that measured no peer, and inputs that are not a run at all."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

RATIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ratios.py")


def entry(name, real_time, time_unit="ns", **counters):
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate",
            "aggregate_name": "median", "real_time": real_time, "time_unit": time_unit,
            **counters}


def run_of(peers):
    """A run of text_bench over two inputs, with the peers `peers`."""
    benchmarks = []
    for text in ("mixed-1MiB", "three-words"):
        benchmarks += [entry(f"split/splitTokens/{text}", 100),
                       entry(f"split/scan floor/{text}", 20),
                       entry(f"split/build floor/{text}", 70)]
        benchmarks += [entry(f"split/{peer}/{text}", 900) for peer in peers]
    benchmarks += [entry("format/formatDecimal", 8), entry("format/to_chars into a string", 8),
                   entry("format/formatHexSuffix", 8), entry("format/to_chars hex suffix", 12)]
    benchmarks += [entry(f"peak heap/{s}/mixed-8MiB", 1, "ms", peak_MiB=33.1, result_MiB=32.0)
                   for s in ["splitTokens"] + peers]
    return json.dumps({"context": {}, "benchmarks": benchmarks})


def ratios(*args, stdin=""):
    return subprocess.run([sys.executable, RATIOS, *args], input=stdin, capture_output=True,
                          text=True, timeout=60, check=False)


def table_rows(markdown):
    """Each row of each Markdown table, as its cells; a table's rule row left out."""
    return [line.split("|")[1:-1] for line in markdown.splitlines()
            if line.startswith("|") and not line.startswith("|---")]


class Ratios(unittest.TestCase):
    def test_runs_that_are_runs(self):
        cases = [
            ("both peers", run_of(["absl::StrSplit", "boost::tokenizer"]), "9.0×",
             "absl::StrSplit takes"),
            ("no peer", run_of([]), "—", "no peer measured"),
        ]
        for name, run, peer_cell, summary in cases:
            with self.subTest(name):
                markdown = ratios("--markdown", stdin=run)
                self.assertEqual(markdown.returncode, 0, markdown.stderr)
                rule_cells = [line.count("|") - 1 for line in markdown.stdout.splitlines()
                              if line.startswith("|---")]
                tables = markdown.stdout.strip().split("\n\n")
                self.assertEqual(len(tables), 3)
                for table, cells in zip(tables, rule_cells):
                    rows = table_rows(table)
                    self.assertTrue(all(len(row) == cells for row in rows), table)
                split_rows = table_rows(tables[0])[1:]
                self.assertEqual([row[0].strip() for row in split_rows],
                                 ["mixed-1MiB", "three-words"])
                self.assertEqual([row[4].strip() for row in split_rows], ["1.11", "1.11"])
                self.assertEqual(split_rows[0][-1].strip(), peer_cell)

                with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as file:
                    file.write(run)
                try:
                    plain = ratios(file.name)
                finally:
                    os.unlink(file.name)
                self.assertEqual(plain.returncode, 0, plain.stderr)
                self.assertIn(summary, plain.stdout)
                self.assertIn("goals: all met", plain.stdout)

    def test_inputs_that_are_not_runs(self):
        cases = [
            ("an empty object", "{}", "no benchmarks"),
            ("not JSON", "Benchmark   Time   CPU\n", "not JSON"),
            ("a list", "[1, 2]", "no benchmarks"),
            ("entries of another program", '{"benchmarks": [{"name": "x"}]}', "not the JSON"),
            ("only formatters' baselines",
             json.dumps({"benchmarks": [entry("format/to_chars into a string", 8)]}),
             "none of"),
        ]
        for name, text, said in cases:
            with self.subTest(name):
                result = ratios(stdin=text)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertIn("--benchmark_out=", result.stderr)

    @unittest.skipUnless(hasattr(os, "openpty"), "no pseudo-terminals here")
    def test_refuses_to_wait_on_a_terminal(self):
        controller, terminal = os.openpty()
        try:
            result = subprocess.run([sys.executable, RATIOS], stdin=terminal, capture_output=True,
                                    text=True, timeout=60, check=False)
        finally:
            os.close(terminal)
            os.close(controller)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("< build-release/bench.json", result.stderr)


if __name__ == "__main__":
    unittest.main()
