"""The room's limits and its claims, which need neither gdb nor a compiler."""
import pathlib
import socket
import tempfile
import unittest

from learn import sandbox


class LimitsTest(unittest.TestCase):
    """A limit is a positive, finite number, and a run's time is bounded."""

    def test_refused(self):
        for changes in ({"time": float("nan")}, {"time": float("inf")}, {"time": 0},
                        {"time": -1}, {"time": 1e300}, {"time": sandbox.MAX_TIME + 1},
                        {"rows": 0}, {"memory": -1}, {"processes": True}, {"cpu": "10"}):
            with self.subTest(**{name: repr(value) for name, value in changes.items()}):
                with self.assertRaises(sandbox.ContainError):
                    sandbox.Limits(**changes).checked()

    def test_kept(self):
        for limits in (sandbox.Limits(), sandbox.Limits(time=sandbox.MAX_TIME),
                       sandbox.Limits(time=0.5, rows=1, processes=1)):
            with self.subTest(limits=limits):
                self.assertEqual(limits.checked(), limits)


class ClaimsTest(unittest.TestCase):
    """Rooms open at once never share a uid."""

    def test_spare_uids(self):
        first, first_claim = sandbox.spare_uid()
        second, second_claim = sandbox.spare_uid()
        try:
            self.assertNotEqual(first, second)
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as other:
                with self.assertRaises(OSError, msg="a held uid was claimed again"):
                    other.bind(f"\0learn-sandbox-uid-{first}")
        finally:
            first_claim.close()
            second_claim.close()


class ReachableTest(unittest.TestCase):
    """A folder that only its owner may read, or that is inside one, is not
    one for a spare uid."""

    def test_modes(self):
        with tempfile.TemporaryDirectory() as root:
            root = pathlib.Path(root)
            root.chmod(0o755)
            (root / "closed" / "open").mkdir(parents=True)
            for name, mode, reachable in (("open", 0o755, True), ("unlisted", 0o711, False),
                                          ("closed", 0o700, False), ("closed/open", 0o755, False)):
                with self.subTest(folder=name):
                    folder = root / name
                    folder.mkdir(exist_ok=True)
                    folder.chmod(mode)
                    self.assertEqual(bool(sandbox.reachable(folder)), reachable)


if __name__ == "__main__":
    unittest.main()
