"""What the program has written to its standard output so far, as the probe
counts it against the run's limits of rows and bytes; plain Python, which the
probe runs inside gdb and the tests run without it."""
from learn.record.rows import continues_row


class Output:
    """The bytes written so far, each as one character, and the limits."""

    def __init__(self, max_rows, max_bytes):
        self.max_rows, self.max_bytes = max_rows, max_bytes
        self.bytes = self.newlines = 0
        self.row_zero = False  # whether row 0 holds text
        self.last = None       # the last character written

    def within(self, data):
        """What of a write's `data` the limit of rows keeps: up to the
        newline that closes the last row kept (an empty row 0 is no row), or
        None where the output is past the limit already."""
        if self.bytes == 0:
            self.row_zero = not data.startswith("\n")
        limit = self.max_rows + (0 if self.row_zero else 1)
        if self.newlines >= limit:
            return None
        cut = -1
        for _ in range(limit - self.newlines):
            cut = data.find("\n", cut + 1)
            if cut < 0:
                return data
        return data[:cut + 1]

    def continues_row(self, kept):
        """Whether `kept`, written next, owns no row (rows.continues_row)."""
        return continues_row(self.last, kept)

    def add(self, kept, data):
        """Counts `kept`, what `within` kept of `data`; returns whether the
        output is now past its limits."""
        self.last = kept[-1]
        self.bytes += len(kept)
        self.newlines += kept.count("\n")
        return len(kept) < len(data) or self.bytes > self.max_bytes
