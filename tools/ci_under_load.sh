#!/usr/bin/env bash
# Runs the whole CI job (.ci/run) in a fresh clone of this checkout's HEAD
# while stress-ng keeps every core busy, RUNS times in a row (default 3), each
# in a clone of its own, stopping at the first failure. A test that holds only
# on an idle machine fails here: run it before landing anything that touches
# timing, signals, openings or threads.
#
#   tools/ci_under_load.sh [RUNS]
set -euo pipefail
runs=${1:-3}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS]   (RUNS a whole number of runs, 3 by default)" >&2
    exit 2
fi
checkout="$(cd "$(dirname "$0")/.." && pwd)"
# Every run is of the commit checked out now, even if HEAD moves meanwhile.
commit=$(git -C "$checkout" rev-parse HEAD)

if ! command -v stress-ng >/dev/null; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "ci_under_load: stress-ng is missing (run as root to install it)" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq stress-ng
fi

clone=$(mktemp -d)
stress= job=
cleanup() {
    # The job runs in a process group of its own, which goes with all its builds.
    if [[ -n $job ]]; then
        kill -- "-$job" 2>/dev/null || true
        wait "$job" 2>/dev/null || true
    fi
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
    echo "ci_under_load: run $run of $runs, of $commit"
    rm -rf "$clone"
    git clone -q --no-checkout "$checkout" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    # In the background, so that a signal to this script ends it at once.
    setsid bash -c 'cd "$1" && exec bash .ci/run' ci_run "$clone" &
    job=$!
    status=0
    wait "$job" || status=$?
    job=
    if ((status != 0)); then
        echo "ci_under_load: run $run of $runs failed (exit status $status)" >&2
        exit 1
    fi
done
echo "ci_under_load: $runs runs passed under load"
