"""Stand-in for the host's graph module at import time (see fakes/Rovanti.py)."""
