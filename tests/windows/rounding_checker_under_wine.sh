#!/bin/sh
# The Windows build's rounding checker under wine, for the test that runs
# the checker program it is given (tests/python/test_offline_rounding.py).
exec "$VANTOR_WINE" "$VANTOR_WINDOWS_ROUNDING_CHECKER" "$@"
