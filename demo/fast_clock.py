"""A virtual clock that stands in for the `time` module during the demo.

Virtual time runs `speed` times faster than real time, and `sleep` jumps
ahead at once instead of blocking, so a session of hundreds of spins (each
about 25 virtual seconds) plays in a fraction of a real second.  Busy polling
still sees time pass, through the real-time part.  At speed 0 there is no
real-time part: only sleeps move the clock, so a run plays the same on any
machine.
"""

import time as _real_time

DEFAULT_SPEED = 500.0


class FastClock:
    """Offers the two calls the strategy makes of `time`: time() and sleep()."""

    def __init__(self, speed=DEFAULT_SPEED, start=None, timer=_real_time.perf_counter):
        if speed < 0:
            raise ValueError("speed must not be negative")
        self.speed = speed
        self._timer = timer
        self._real_start = timer()
        self._start = _real_time.time() if start is None else start
        self._slept = 0.0

    def time(self):
        real_elapsed = self._timer() - self._real_start
        return self._start + real_elapsed * self.speed + self._slept

    def sleep(self, seconds):
        if seconds < 0:
            raise ValueError("sleep length must be non-negative")
        self._slept += seconds


# The one clock shared by the strategy and the demo host, so both see the
# same virtual time.
CLOCK = FastClock()
