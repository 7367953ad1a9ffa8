#!/usr/bin/env bash
# Finding a conversation in a long history: generates stores of the given sizes
# (conversations of 20 messages, as for history_scale.sh) into a temporary directory and
# prints the search timings beside their yardsticks.
#   bench/search_scale.sh [SIZE...]          default: 1000 5000
# ZELK_BIN: the binary (default build/mcp-ai-zelk); SEARCH_RUNS: timed runs per text (15).
# When search_bench is built (build/bench/search_bench, or ZELK_SEARCH_BENCH), it runs on the
# same stores after: CPU time per search, which a busy machine disturbs less.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sizes=("$@")
((${#sizes[@]})) || sizes=(1000 5000)
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-search-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export ZELK_BIN="${ZELK_BIN:-$here/build/mcp-ai-zelk}"
for size in "${sizes[@]}"; do python3 "$here/bench/make_store.py" "$work/stores/$size" "$size"; done
status=0
node "$here/bench/search_scale.mjs" --stores "$work/stores" --runs "${SEARCH_RUNS:-15}" "${sizes[@]}" || status=$?
in_process="${ZELK_SEARCH_BENCH:-$here/build/bench/search_bench}"
if [ -x "$in_process" ]; then
  for size in "${sizes[@]}"; do ZELK_SEARCH_STORE="$work/stores/$size" "$in_process"; done
fi
exit "$status"
