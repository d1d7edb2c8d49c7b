"""Watches the strategy's calls into the demo host.

Put in place of the strategy's `Rovanti`, it forwards every call to the demo
host.  Each time the strategy selects a chip for a new stake, it checks the
balance the strategy counts against the table's; each time the strategy reads
the latest result, it hands the spins played since the last read to
`on_spins`; and it keeps the summary record the strategy saves.
"""


class HostRecorder:
    def __init__(self, host, on_spins=None, echo=print):
        self._host = host
        self._on_spins = on_spins
        self._echo = echo
        self._seen = 0
        self.mismatches = 0
        self.summary = None

    def __getattr__(self, name):
        return getattr(self._host, name)

    def click_at_base_unit(self, casino, table, currency, chip, balance, initial_balance,
                           version):
        wheel = self._host.current_table()
        # A stake's first chip: the strategy passes its balance from before the stake.
        if not wheel.stakes() and round(balance * 100) != wheel.balance:
            self.mismatches += 1
            self._echo(f"  ! the strategy counts {balance}, "
                       f"the table holds {wheel.balance / 100:.2f}")
        return self._host.click_at_base_unit(casino, table, currency, chip, balance,
                                             initial_balance, version)

    def result_check(self, casino, table, i):
        result = self._host.result_check(casino, table, i)
        if i == 1 and self._on_spins is not None:
            spins = self._host.current_table().spins
            if len(spins) > self._seen:
                self._on_spins(spins[self._seen:])
                self._seen = len(spins)
        return result

    def save_data(self, record):
        self.summary = list(record)
        return self._host.save_data(record)
