#!/bin/sh
# Starts the wine server of the tests' prefix ($WINEPREFIX), to run until the
# tests' cleanup stops it, and makes the prefix on the first run. The server
# and the programs that wineboot leaves running outlive this script, so they
# write to a log of their own: CTest waits for its test's output to close.
set -eu
mkdir -p "$WINEPREFIX"
log="$WINEPREFIX/start.log"
if ! { "$VANTOR_WINESERVER" --persistent && "$VANTOR_WINE" wineboot --init; } \
        >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    exit 1
fi
