"""Stand-in for the host's table module at import time.

Tests replace `Vantor.Rovanti` with a `support.RecordingHost` to script and
record the calls a session makes.
"""
