#!/usr/bin/env bash
# One fuzz run that gives the same result on every run of the same commit: the committed
# seeds, a fixed seed for the mutations, a bounded number of runs, and a scratch corpus
# emptied first (new inputs go there, so no earlier run's inputs change this one).
#   bounded_run.sh <target> <scratch-dir> <seed-dir> <runs> [libFuzzer options...]
set -euo pipefail
target=$1 scratch=$2 seeds=$3 runs=$4
shift 4
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$target" "$@" -runs="$runs" -print_final_stats=1 "$scratch" "$seeds"
