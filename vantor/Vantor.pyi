# What help(Vantor) shows, for editors: the built module's signatures and
# docstrings. Every parameter takes any object.

from typing import Any

def read_data_from_file(file_path, /) -> Any: ...

def process_data(data, /) -> str:
    """
    Parse HTML form data for Vantor strategy.

    Accepted keys (aliases):
      - 'vantor_mode', 'mode', 'selection', 'strategy'
        → 'ftw' | 'fixed-high' | 'fixed-low'  (default: 'ftw')
    Returns:
      mode:str
    """

def Vantor_Strategy(casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version, liveStats) -> None:
    """
    Vantor — European roulette

    Ladder (1 unit per attempt, scaled by level_mult: 1→5→25→… after each full-ladder fail):
      1) Even (High/Low) — 1 try.  (FTW or Fixed High/Low)
      2) Dozen (respect HL window) — 1 try.
      3) Sixline in that dozen — up to 3 tries.
      4) Corner in that sixline — up to 3 tries. Avoid numbers already hit during this ladder if possible.
      5) Street (one of the two in the sixline) — up to 3 tries. Avoid numbers already hit during this ladder if possible.
      6) Split in that street — up to 7 tries. Avoid numbers already hit during this ladder if possible.
      7) Single from last split — up to 18 tries.

    On ANY win → reset to Step 1.  
    After a FULL 36-loss ladder → level_mult *= 5 and restart Step 1.  
    Recovery: on any win where balance >= last_peak → set level_mult = 1 and reset to Step 1.

    number:
      ['ftw']          → follow the last non-zero High/Low
      ['fixed-high']   → always High
      ['fixed-low']    → always Low
      0                → read APPDATA form via process_data(data)
    """

def Vantor_Simulator(base_unit, initial_balance, goal, max_loss) -> str | None: ...

def Vantor_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked=False) -> float: ...

def Vantor_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username) -> tuple[Any, float]: ...
