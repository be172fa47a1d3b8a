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
            {"kind": "more", "data": " and more\n"},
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
            ("an unknown kind", [{"kind": "leap"}], "no kind of event"),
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
            ("the rest of a row with frames", [{"kind": "more", "data": "x", "frames": []}],
             "has 'frames'"),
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

    def test_every_field_is_held_to_its_type_whether_required_or_not(self):
        # A write with each field that may be left out present, each path's
        # step of every kind, so that a fault in any one kind of check shows.
        steps = [{"member": "a"}, {"base": "B", "virtual": True}, {"index": 1},
                 {"element": 2, "storage": 0x30}, {"value": True}, {"within": True},
                 {"buffer": True}, {"pointee": "owns"}]
        full = {**facts.place("d", "main", "automatic", 3, (1, 9), True, steps), "binding": "E"}
        named = {"address": 0x10, "type": "demo::D", "variable": full}
        whole = {"object": facts.reference(0x40, "demo::W", 16, "W"), "path": [{"member": "d"}]}
        write = a_write(frames=[a_frame(arrays=["new[]"], via="std::make_unique")],
                        objects=[{**a_write()["objects"][0], "variable": full, "by_value": True,
                                  "frame": "f", "library": None},
                                 {"address": 0x50, "type": "demo::D", "inside": whole,
                                  "variable": None, "region": None}],
                        names=[named], parameters=[named])
        self.assertEqual(facts.validate([write]), [write])

        def variable(**fields):
            return a_write(objects=[{**write["objects"][0], "variable": {**full, **fields}}])
        without_call = dict(full)
        del without_call["call"]
        cases = [
            # (what is wrong, the event, what the message must say)
            ("a required field missing", a_write(objects=[{**write["objects"][0],
                                                           "variable": without_call}]),
             "object 0's variable lacks 'call'"),
            ("a field no fact has", a_write(data="x", bytes=1), "has 'bytes'"),
            ("a nested field no fact has", variable(scope=1), "variable has 'scope'"),
            ("an optional field of the wrong type", variable(binding=1), "'binding' is int"),
            ("an optional field of the wrong type in a frame",
             a_write(frames=[a_frame(via=3)]), "'via' is int"),
            ("a list's entry of the wrong type", a_write(frames=[a_frame(arrays=["new()"])]),
             "'new()' is none of"),
            ("null for an object", a_write(frames=[a_frame(function=None)]),
             "'function' is NoneType"),
            ("a list for an object", a_write(objects=[[]]), "object 0 is list"),
            ("a number for a list", write | {"names": 1}, "'names' is int"),
            ("a wrong entry of a list that may be left out",
             write | {"parameters": [{**named, "address": "0x10"}]},
             "parameter 0: 'address' is str"),
            ("a step with a field its kind lacks", variable(path=[{"member": "a", "index": 1}]),
             "is no step of a path"),
            ("a step's value of the wrong type", variable(path=[{"within": False}]),
             "is no step of a path"),
            ("a whole's object of no reference",
             a_write(objects=[{**write["objects"][1], "inside": {**whole, "object": {}}}]),
             "inside's object lacks 'address'"),
            ("a catch with its exception named",
             {"kind": "catch", "exception": "E", "frames": []}, "'exception' is str"),
            ("a source of no kind of copy",
             {"kind": "assign", "this": facts.reference(1, "D", 8, "D"),
              "source": facts.moved(facts.reference(2, "D", 8, "D"), "swap")},
             "'swap' is none of"),
        ]
        for label, event, message in cases:
            with self.subTest(label):
                with self.assertRaises(facts.FactsError) as raised:
                    facts.validate([event])
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
