"""How output is cut into rows: the one rule that the record, the
experiments' diffs and the README's check of its transcript all use.

Rows count the newlines: the text before the first newline is row 0, and each
newline opens the next row, except a newline that ends the output, which
closes the last row and opens none. Row 0 is a row like any other where it
holds text; empty, it is only the sign that the output starts with a newline,
and is left out. A row belongs to the write of its first character, whatever
ends the lines; an empty row, to the write of the newline that closes it.

  "\\n  a" "\\n  b"  -> rows 1 "  a" (write 0), 2 "  b" (write 1)
  "a\\n" "b\\n"      -> rows 0 "a" (write 0), 1 "b" (write 1)
  "a" "b\\n" "c\\n"   -> rows 0 "ab" (write 0), 1 "c" (write 2): write 1 owns none
"""


def split(chunks):
    """[(row, text, index of the chunk that owns it)] of the output that
    `chunks`, the texts of its writes in order, make together."""
    return [(number, text, owner) for number, text, owner, _ in spans(chunks)]


def spans(chunks):
    """As `split`, each row with the index of the last chunk that holds its
    text (its owner's, for an empty row): a row from owner to last was
    written a piece at a time, by last - owner + 1 writes.

      "a" "b\\n" "c" -> (0, "ab", 0, 1), (1, "c", 2, 2)
      "\\n  a" "\\n  b" -> (1, "  a", 0, 0), (2, "  b", 1, 1): a newline is no text
    """
    total = sum(len(chunk) for chunk in chunks)
    rows, number, text, owner, last, position = [], 0, "", None, None, 0
    for index, chunk in enumerate(chunks):
        for char in chunk:
            position += 1
            if char != "\n":
                if owner is None:
                    owner = index
                text, last = text + char, index
                continue
            if text or number > 0:
                whose = owner if owner is not None else index
                rows.append((number, text, whose, last if last is not None else whose))
            if position == total:
                return rows
            number, text, owner, last = number + 1, "", None, None
    if text:
        rows.append((number, text, owner, last))
    return rows


def continues_row(last, chunk):
    """Whether `chunk`, written after output whose last character is `last`
    (None before any), owns no row: it goes on with a row that holds text
    already, and any newline it holds is its last character. A `last` that
    is not ASCII may be part of a character that `chunk` ends, which would
    move into it, so such a chunk is never said to own none.

      last "a", chunk "b\\n" -> True    last "a", chunk "b\\nc" -> False
      last "\\n", chunk "b"  -> False   last None, chunk "b"    -> False
    """
    return last is not None and last != "\n" and last.isascii() and "\n" not in chunk[:-1]


def of_transcript(transcript):
    """[(row, text)] of a whole transcript."""
    return [(number, text) for number, text, _ in split([transcript])]
