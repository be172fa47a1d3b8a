"""What the playground's server warns of before it listens beyond this
machine.

  python3 -m unittest learn.tests.test_serve_host      (from the project's root)
"""
import unittest

from learn.serve.__main__ import warning_for


class HostWarningTest(unittest.TestCase):
    def test_warns_of_every_address_but_this_machines_own(self):
        cases = [("127.0.0.1", False), ("::1", False), ("localhost", False),
                 ("127.0.0.2", False), ("0.0.0.0", True), ("::", True), ("192.168.1.20", True),
                 ("classroom.example", True)]
        for host, warned in cases:
            with self.subTest(host):
                warning = warning_for(host)
                self.assertEqual(warning is not None, warned, warning)
                if warned:
                    self.assertIn("anyone who can reach", warning)


if __name__ == "__main__":
    unittest.main()
