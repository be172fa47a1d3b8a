"""The facts' format: what the builder refuses before it reads a fact, and
that the facts the tests and the probe make hold to it."""
import unittest

from learn.record import facts


def a_frame(**fields):
    frame = {"function": {"name": "D::D()", "kind": "constructor", "class": "D",
                          "deleting": False, "artificial": False},
             "file": "/main.cpp", "line": 3, "frame": 100,
             "this": facts.reference(0x10, "demo::D", 8, "D"), "source": None}
    frame.update(fields)
    return frame


def a_write(**fields):
    event = {"kind": "write", "data": "D built\n", "frames": [a_frame()],
             "objects": [{"address": 0x10, "type": "demo::D", "inside": None,
                          "variable": facts.place("d", "main", "automatic", 3, (1, 9), True),
                          "region": None}]}
    event.update(fields)
    return event


class FactsTest(unittest.TestCase):
    def test_facts_that_hold_to_the_format_pass(self):
        events = [
            {"kind": "start", "main": {"file": "/main.cpp", "line": 1}},
            a_write(),
            {"kind": "construct", "this": facts.reference(0x20, "demo::D", 8, "D"),
             "function": a_frame()["function"], "frame": 96,
             "source": facts.moved(facts.reference(0x10, "demo::D", 8, "D"), "copy")},
            {"kind": "constructed", "this": facts.reference(0x20, "demo::D", 8, "D")},
            {"kind": "destroy", "this": facts.reference(0x20, "demo::D", 8, "D")},
            {"kind": "end", "status": 0, "signal": None, "stopped": None},
        ]
        self.assertIs(facts.validate(events), events)

    def test_facts_that_do_not_are_refused_with_where_and_what(self):
        frame_without_line = a_frame()
        del frame_without_line["line"]
        cases = [
            ("no kind", [{"data": "x"}], "event 1 is of no kind of event"),
            ("an unknown kind", [{"kind": "jump"}], "no kind of event"),
            ("a field missing", [{"kind": "write", "data": "x", "frames": []}],
             "event 1 (write) lacks 'objects'"),
            ("a field of the wrong type", [a_write(data=b"x")],
             "'data' is bytes"),
            ("a frame without its line", [a_write(frames=[frame_without_line])],
             "frame 0 lacks 'line'"),
            ("a bool for a number", [a_write(frames=[a_frame(line=True)])], "'line' is bool"),
            ("a function of no kind",
             [a_write(frames=[a_frame(function={**a_frame()["function"], "kind": "lambda"})])],
             "no kind of function 'lambda'"),
            ("a source without its kind",
             [a_write(frames=[a_frame(source=facts.reference(1, "D", 8, "D"))])],
             "source lacks 'kind'"),
            ("a step of no kind",
             [a_write(objects=[{**a_write()["objects"][0],
                                "variable": facts.place("d", "main", "automatic", 3, None,
                                                        True, [{"jump": 1}])}])],
             "is no step of a path"),
            ("a storage of no kind",
             [a_write(objects=[{**a_write()["objects"][0],
                                "variable": facts.place("d", "main", "register", 3, None,
                                                        True)}])],
             "no storage 'register'"),
            ("a construct without its frame",
             [{"kind": "construct", "this": facts.reference(1, "D", 8, "D"),
               "function": a_frame()["function"], "source": None}],
             "lacks 'frame'"),
        ]
        for label, events, message in cases:
            with self.subTest(label):
                with self.assertRaises(facts.FactsError) as raised:
                    facts.validate(events)
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
