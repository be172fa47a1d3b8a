"""The room's limits and its claims, which need neither gdb nor a compiler."""
import pathlib
import socket
import tempfile
import unittest

from learn import sandbox
from learn.record.sources import Sources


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


class LinksTest(unittest.TestCase):
    """What a run leaves is read as the plain file it wrote, never through a
    link a program made to have another file read from outside."""

    def test_room_reads(self):
        with tempfile.TemporaryDirectory() as outside, sandbox.Room(as_caller=True) as room:
            secret = pathlib.Path(outside) / "secret"
            secret.write_text("the secret", encoding="utf-8")
            (room.work / "plain").write_text("written", encoding="utf-8")
            (room.work / "link").symlink_to(secret)
            (room.work / "folder").symlink_to(outside, target_is_directory=True)
            self.assertEqual(room.read(room.work / "plain"), b"written")
            self.assertEqual(room.read(room.work / "none"), b"")
            for name in ("link", "folder/secret"):
                with self.subTest(path=name), self.assertRaises(sandbox.ContainError):
                    room.read(room.work / name)

    def test_sources(self):
        with tempfile.TemporaryDirectory() as outside, tempfile.TemporaryDirectory() as root:
            secret = pathlib.Path(outside) / "secret.h"
            secret.write_text("the secret", encoding="utf-8")
            (pathlib.Path(root) / "own.h").write_text("own", encoding="utf-8")
            (pathlib.Path(root) / "link.h").symlink_to(secret)
            sources = Sources(root, root)
            for name, kept in (("own.h", True), ("link.h", False)):
                with self.subTest(file=name):
                    sources.relative(str(pathlib.Path(root) / name))
                    self.assertEqual(name in sources.files, kept)


if __name__ == "__main__":
    unittest.main()
