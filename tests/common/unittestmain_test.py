#!/usr/bin/python3
"""The exit status unittestmain gives CTest: 77 (a skip) only when nothing ran but skips, whether
each test skipped itself or a class skipped as a whole in setUpClass; 0 when anything passed; 1 on
a failure."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = {
    "class skips in setUpClass": ("""
class T(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise unittest.SkipTest("port 162 is held")
    def test_a(self):
        pass
""", 77),
    "every test skips": ("""
class T(unittest.TestCase):
    def test_a(self):
        self.skipTest("no peer")
    def test_b(self):
        self.skipTest("no peer")
""", 77),
    "one passes, one skips": ("""
class T(unittest.TestCase):
    def test_a(self):
        pass
    def test_b(self):
        self.skipTest("no peer")
""", 0),
    "one fails, one skips": ("""
class T(unittest.TestCase):
    def test_a(self):
        self.fail("broken")
    def test_b(self):
        self.skipTest("no peer")
""", 1),
}


class UnittestMain(unittest.TestCase):
    def test_exit_status_by_what_ran(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, (body, status) in CASES.items():
                with self.subTest(name):
                    script = os.path.join(folder, "case.py")
                    with open(script, "w", encoding="utf-8") as f:
                        f.write(f"import sys, unittest\nsys.path.insert(0, {HERE!r})\nimport unittestmain\n"
                                f"{body}\nunittestmain.run([sys.argv[0]])\n")
                    run = subprocess.run([sys.executable, script], capture_output=True, text=True, check=False)
                    self.assertEqual(run.returncode, status, run.stderr)


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    import unittestmain  # noqa: E402
    unittestmain.run(sys.argv)
