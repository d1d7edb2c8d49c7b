"""Watches the strategy's calls into the demo host and prints the play.

Put in place of the strategy's `Rovanti`, it forwards every call to the demo
host.  Each time the strategy reads the latest result, it prints one line per
spin played since the last line; each time the strategy selects a chip for a
new stake, it checks the balance the strategy counts against the table's.
"""

from table_layout import describe

# The ladder step that bets on each kind of area.
STEP_OF_KIND = {"low": 1, "high": 1, "dozen": 2, "six": 3, "corner": 4,
                "street": 5, "split": 6, "number": 7}


class HostRecorder:
    def __init__(self, host):
        self._host = host
        self._printed = 0
        self.mismatches = 0

    def __getattr__(self, name):
        return getattr(self._host, name)

    def click_at_base_unit(self, casino, table, currency, chip, balance, initial_balance,
                           version):
        wheel = self._host.current_table()
        # A stake's first chip: the strategy passes its balance from before the stake.
        if not wheel.stakes() and round(balance * 100) != wheel.balance:
            self.mismatches += 1
            print(f"  ! the strategy counts {balance}, the table holds {wheel.balance / 100:.2f}")
        return self._host.click_at_base_unit(casino, table, currency, chip, balance,
                                             initial_balance, version)

    def result_check(self, casino, table, i):
        result = self._host.result_check(casino, table, i)
        if i == 1:
            self._print_new_spins()
        return result

    def _print_new_spins(self):
        spins = self._host.current_table().spins
        for spin in spins[self._printed:]:
            print(_spin_line(spin))
        self._printed = len(spins)


def _spin_line(spin):
    head = f"spin {spin.index:4d}"
    tail = f"result {spin.number:2d}  balance {spin.balance / 100:8.2f}"
    if not spin.stakes:
        return f"{head}  {'no stake':<44}  {tail}"
    areas = ", ".join(describe(area) for area in spin.stakes)
    step = STEP_OF_KIND[next(iter(spin.stakes))[0]]
    staked = sum(spin.stakes.values())
    won = f"won {spin.returned / 100:.2f}" if spin.returned else "lost"
    return (f"{head}  step {step}  {areas:<22} stake {staked / 100:7.2f}  {tail}  {won}")
