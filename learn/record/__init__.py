"""The record of a run: a program run under gdb, each row of its output tied
to the statement that caused it and the objects it concerns."""
