"""unittest's main for the Python tests that CTest runs as one test each: when every test of the
run skipped itself, or none ran because a class or module skipped as a whole (setUpClass raising
SkipTest), the exit status is 77, which CTest shows as a skip (SKIP_RETURN_CODE 77) rather than a
pass; the reasons are in the output, as unittest prints them."""

import sys
import unittest

SKIPPED = 77


def run(argv):
    result = unittest.main(argv=argv, verbosity=2, exit=False).result
    if result.wasSuccessful() and result.skipped and len(result.skipped) >= result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0 if result.wasSuccessful() else 1)
