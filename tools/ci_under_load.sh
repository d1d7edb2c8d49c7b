#!/usr/bin/env bash
# Runs the whole CI job (.ci/run) from a fresh clone of this checkout's HEAD
# while stress-ng keeps every core busy, RUNS times in a row (default 3),
# stopping at the first failure. A test that holds only on an idle machine
# fails here: run it before landing anything that touches timing, signals,
# openings or threads.
#
#   tools/ci_under_load.sh [RUNS]
set -euo pipefail
runs=${1:-3}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS]   (RUNS a whole number of runs, 3 by default)" >&2
    exit 2
fi
checkout="$(cd "$(dirname "$0")/.." && pwd)"

if ! command -v stress-ng >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "ci_under_load: stress-ng is missing (run as root to install it)" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq stress-ng
fi

clone=$(mktemp -d)
stress=
cleanup() {
    if [[ -n $stress ]]; then
        kill "$stress" 2>/dev/null || true
        wait "$stress" 2>/dev/null || true
    fi
    rm -rf "$clone"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# One worker per core, each at full load for as long as the runs take.
stress-ng --cpu "$(nproc)" --cpu-load 100 --quiet &
stress=$!

for ((run = 1; run <= runs; run++)); do
    echo "ci_under_load: run $run of $runs"
    rm -rf "$clone"
    git clone -q "$checkout" "$clone"
    if ! (cd "$clone" && bash .ci/run); then
        echo "ci_under_load: run $run of $runs failed" >&2
        exit 1
    fi
done
echo "ci_under_load: $runs runs passed under load"
