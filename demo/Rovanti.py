"""Demo stand-in for the host application's module Rovanti.

NOT the real host: instead of clicking on an online casino's page, it plays
one simulated European roulette table (casino_table.Table) on the demo's
virtual clock.  Call configure() before anything else.

The betting gates block like a real host's: can_I_bet() waits until bets can
be placed and bet_time_closed() until the current betting window has closed;
both then answer True.  No e-mail is ever sent and nothing is spoken: both
are printed.
"""

import json
import os
import random
from dataclasses import dataclass

import fast_clock
from casino_table import Table, random_results
from chip_plans import chip_counts, chips_and_doubles

DEFAULT_CHIPS = (0.1, 0.2, 0.5, 1, 2, 5)

# Stake limits in the order max_bets() reports them.
LIMIT_KINDS = ("straight_up", "split", "street", "corner",
               "double_street", "dozen_or_column", "even_chance")
DEFAULT_LIMITS = {"straight_up": 50, "split": 100, "street": 150, "corner": 200,
                  "double_street": 300, "dozen_or_column": 500, "even_chance": 1000}

PLANS = ("old-way", "doubles")

SERIES_FILE = "balance_series.json"
SUMMARY_FILE = "session_summary.json"
SUMMARY_FIELDS = ("date", "casino", "strategy", "base_unit", "initial_balance",
                  "goal", "balance", "outcome", "total_time")


@dataclass
class _Setup:
    casino: str
    table_name: str
    currency: str
    limits: dict
    plan: str
    out_dir: str
    table: Table
    saved_series: list


_setup = None


def configure(*, out_dir, seed=None, casino="Demo_Casino", table="Demo European",
              currency="EUR", balance=100.0, chips=DEFAULT_CHIPS, limits=None,
              plan="old-way", clock=None, open_seconds=15.0, spin_seconds=10.0,
              light_seconds=12.0, results=None, history_size=20):
    """Opens a fresh table; every later call must name this casino and table.

    `limits` overrides entries of DEFAULT_LIMITS; `plan` is "old-way" (chip
    counts) or "doubles" (chips and presses of the double button); `clock`
    defaults to the demo's shared fast clock.  The table's numbers come from
    `results` (see casino_table), by default a fair wheel seeded with `seed`;
    the first `history_size` of them are on the screen when the table opens.
    """
    global _setup
    if plan not in PLANS:
        raise ValueError(f"plan must be one of {PLANS}, not {plan!r}")
    unknown = set(limits or ()) - set(LIMIT_KINDS)
    if unknown:
        raise ValueError(f"unknown limit kinds: {sorted(unknown)}")
    os.makedirs(out_dir, exist_ok=True)
    draw = results or random_results(random.Random(seed))
    wheel = Table(clock=clock or fast_clock.CLOCK, draw=draw, chips=chips, balance=balance,
                  open_seconds=open_seconds, spin_seconds=spin_seconds,
                  light_seconds=light_seconds, history_size=history_size)
    _setup = _Setup(casino, table, currency, {**DEFAULT_LIMITS, **(limits or {})},
                    plan, out_dir, wheel, [])


def current_table():
    """The table configure() opened, for the demo to inspect."""
    if _setup is None:
        raise RuntimeError("Rovanti.configure() has not been called")
    return _setup.table


def table_limits():
    """The table's stake limits by kind, as configure() set them."""
    current_table()
    return dict(_setup.limits)


def _at(casino, table, currency=None):
    current_table()
    if (casino, table) != (_setup.casino, _setup.table_name):
        raise LookupError(f"no table {table!r} at casino {casino!r}")
    if currency is not None and currency != _setup.currency:
        raise ValueError(f"the table plays in {_setup.currency}, not {currency!r}")
    return _setup.table


# Table state and betting gates.

def is_light(casino, table):
    return _at(casino, table).is_light()


def mute(casino, table):
    _at(casino, table)
    print("[speech] table sound muted")


def speak_message():
    print("[speech] The table is not ready yet, please wait.")


def bet_time_closed(casino, table):
    _at(casino, table).wait_until_closed()
    return True


def can_I_bet(casino, table):
    _at(casino, table).wait_until_open()
    return True


def result_check(casino, table, i):
    return _at(casino, table).result(i)


def max_bets(casino, table):
    _at(casino, table)
    return [_setup.limits[kind] for kind in LIMIT_KINDS]


def get_base_units(casino, table, currency):
    return list(_at(casino, table, currency).chips)


# Chip plans.

def optimize_bet_placement(casino, table, currency, areas, amount, version):
    """"Old way" on tables that place chip counts, else (chips, doubles)."""
    chips = _at(casino, table, currency).chips
    if _setup.plan == "old-way":
        return "Old way"
    return chips_and_doubles(chips, amount)


def find_best_combination(casino, table, currency, amount, version):
    return chip_counts(_at(casino, table, currency).chips, amount)


# Clicks on the table.

def click_at_base_unit(casino, table, currency, chip, balance, initial_balance, version):
    _at(casino, table, currency).select_chip(chip)


def click_at_double(casino, table, initial_balance, version):
    _at(casino, table).double_stakes()


def click_on_first_half(casino, table):
    _at(casino, table).place_chip(("low",))


def click_on_second_half(casino, table):
    _at(casino, table).place_chip(("high",))


def click_on_twelve(casino, table, dozen):
    _at(casino, table).place_chip(("dozen", dozen))


def click_on_six(casino, table, first_street):
    _at(casino, table).place_chip(("six", first_street))


def click_on_square(casino, table, base, _unused):
    _at(casino, table).place_chip(("corner", base))


def click_on_triple(casino, table, street):
    _at(casino, table).place_chip(("street", street))


def click_on_cheval(casino, table, a, b):
    _at(casino, table).place_chip(("split", a, b))


def click_on_number(casino, table, number):
    _at(casino, table).place_chip(("number", number))


# Report and persistence.

def format_time(seconds):
    minutes, secs = divmod(int(seconds), 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours}h {minutes:02d}m {secs:02d}s"


def save_balance(series):
    """Keeps every saved series, in order, in one JSON list."""
    current_table()
    _setup.saved_series.append(list(series))
    _write_json(SERIES_FILE, _setup.saved_series, indent=None)


def save_data(record):
    if len(record) != len(SUMMARY_FIELDS):
        raise ValueError(f"a summary has {len(SUMMARY_FIELDS)} values, not {len(record)}")
    current_table()
    _write_json(SUMMARY_FILE, dict(zip(SUMMARY_FIELDS, record)), indent=2)


def send_email(casino, table, to_addr, outcome, currency, base_unit, initial_balance,
               balance, goal, total_time, strategy, *, from_addr):
    print(f"[e-mail, not sent] from {from_addr} to {to_addr}\n"
          f"  Subject: {strategy} at {casino} / {table}: {outcome}\n"
          f"  Base unit {base_unit} {currency}, goal {goal} {currency}\n"
          f"  Balance {initial_balance} -> {balance} {currency} in {total_time}")


def _write_json(name, value, indent):
    with open(os.path.join(_setup.out_dir, name), "w", encoding="utf-8") as file:
        json.dump(value, file, indent=indent)
        file.write("\n")
