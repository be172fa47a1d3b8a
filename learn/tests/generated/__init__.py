"""Small C++ programs made from seeds (program.py), and what must hold of the
record and the page of each (invariants.py); `python3 -m learn.tests.generated`
runs them."""
