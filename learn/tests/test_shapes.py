"""The record's types hold to the format's field lists, and every recorded
run in testdata/ is of those types, field by field, so that what the type
checker is told of a record is what the recorder writes."""
import copy
import json
import pathlib
import typing
import unittest

from learn import reasons
from learn.record import format as record_format
from learn.record import shapes

TESTDATA = pathlib.Path(__file__).resolve().parent / "testdata"


def mismatches(value, kind, where):
    """Where `value` is not of `kind`, a type of learn.record.shapes."""
    origin, arguments = typing.get_origin(kind), typing.get_args(kind)
    if origin is typing.Union:
        if value is None and type(None) in arguments:
            return []
        found = [mismatches(value, each, where) for each in arguments if each is not type(None)]
        return min(found, key=len)
    if origin is typing.Literal:
        return [] if value in arguments else [f"{where} is {value!r}, not one of {arguments}"]
    if origin in (list, dict):
        return container_mismatches(value, origin, arguments, where)
    if typing.is_typeddict(kind):
        return fields_mismatches(value, kind, where)
    if kind is int and isinstance(value, bool) or not isinstance(value, kind):
        return [f"{where} is {type(value).__name__}, not {kind.__name__}"]
    return []


def container_mismatches(value, origin, arguments, where):
    if not isinstance(value, origin):
        return [f"{where} is not {'a list' if origin is list else 'an object'}"]
    if origin is list:
        return [found for index, item in enumerate(value)
                for found in mismatches(item, arguments[0], f"{where}[{index}]")]
    return [found for key, item in value.items()
            for found in mismatches(key, arguments[0], f"{where} key") +
            mismatches(item, arguments[1], f"{where}[{key!r}]")]


def fields_mismatches(value, kind, where):
    if not isinstance(value, dict):
        return [f"{where} is not an object"]
    fields = typing.get_type_hints(kind)
    extra = set(value) - set(fields)
    lacking = kind.__required_keys__ - set(value)
    found = [f"{where} has {sorted(extra)}, which {kind.__name__} lacks"] if extra else []
    found += [f"{where} lacks {sorted(lacking)}"] if lacking else []
    return found + [each for name, field in fields.items() if name in value
                    for each in mismatches(value[name], field, f"{where}.{name}")]


class ShapesTest(unittest.TestCase):
    def test_the_types_name_the_fields_that_the_format_checks(self):
        for kind, fields in ((shapes.Record, record_format.RECORD_FIELDS),
                             (shapes.Object, record_format.OBJECT_FIELDS),
                             (shapes.Thrown, record_format.EXCEPTION_FIELDS),
                             (shapes.Row, record_format.ROW_FIELDS)):
            with self.subTest(kind.__name__):
                hints = typing.get_type_hints(kind, include_extras=True)
                required = {name for name, hint in hints.items()
                            if typing.get_origin(hint) is not typing.NotRequired}
                self.assertEqual(required, set(fields))
        self.assertEqual(set(typing.get_args(shapes.StorageKind)),
                         set(record_format.STORAGE_KINDS))
        self.assertEqual(set(typing.get_args(shapes.Phase)), set(record_format.PHASES))
        self.assertEqual(set(typing.get_args(shapes.OperationKind)), set(record_format.KINDS))

    def test_every_recorded_run_is_of_the_types(self):
        for path in sorted(TESTDATA.glob("*.json")):
            with self.subTest(path.name):
                record = json.loads(path.read_text(encoding="utf-8"))
                self.assertEqual(mismatches(record, shapes.Record, "the record"), [])
                self.assertEqual([found for entry in record["objects"]
                                  for place in entry["places"]
                                  for found in mismatches(
                                      {key: value for key, value in place.items()
                                       if key != "from"}, shapes.AnyPlace,
                                      f"object {entry['id']}'s place")], [])

    def test_every_reason_of_a_recorded_run_is_of_its_type(self):
        for path in sorted(TESTDATA.glob("*.json")):
            with self.subTest(path.name):
                record = json.loads(path.read_text(encoding="utf-8"))
                self.assertEqual(mismatches(reasons.explain(record), list[shapes.Reason],
                                            "the reasons"), [])

    def test_a_record_of_another_shape_is_told_apart(self):
        record = json.loads((TESTDATA / "compound-objects.json").read_text(encoding="utf-8"))
        cases = [
            ("a row without its objects alive", lambda made: made["rows"][3].pop("alive"),
             "the record.rows[3] lacks ['alive']"),
            ("a field the types do not have", lambda made: made["objects"][0]["storage"].update(
                lifetime="long"), "the record.objects[0].storage has ['lifetime']"),
            ("a storage of no kind", lambda made: made["objects"][0]["storage"].update(
                kind="register"), "the record.objects[0].storage.kind is 'register'"),
            ("a row number that is text", lambda made: made["rows"][0].update(row="1"),
             "the record.rows[0].row is str, not int"),
            ("a move into nothing", lambda made: made["objects"][0]["moves"].append(
                {"into": None, "first": 1, "last": 1, "kind": "move"}),
             "the record.objects[0].moves[1].into is NoneType, not int"),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                made = copy.deepcopy(record)
                change(made)
                found = mismatches(made, shapes.Record, "the record")
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(expected), found)


if __name__ == "__main__":
    unittest.main()
