#!/usr/bin/env bash
# A long history before and after: generates stores of the given sizes (conversations of 20
# messages) into a temporary directory, builds the comparison commit beside this tree (a git
# worktree with its own build directory, through ccache when present) and prints one table.
#   bench/history_scale.sh [SIZE...]          default: 0 1000 5000 20000
# ZELK_BIN: this tree's binary (default build/mcp-ai-zelk); ZELK_BEFORE_BIN: the other one
# (default: built from ZELK_BEFORE_COMMIT, d3e53f7).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sizes=("$@")
((${#sizes[@]})) || sizes=(0 1000 5000 20000)
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-history-XXXXXX")"
trap 'git -C "$here" worktree remove --force "$work/before" 2>/dev/null || true; rm -rf "$work"' EXIT

after="${ZELK_BIN:-$here/build/mcp-ai-zelk}"
before="${ZELK_BEFORE_BIN:-}"
if [ -z "$before" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  git -C "$here" worktree add --detach "$work/before" "${ZELK_BEFORE_COMMIT:-d3e53f7}" >/dev/null
  ln -s "$here/page/node_modules" "$work/before/page/node_modules"
  cmake -S "$work/before" -B "$work/before/build" -DCMAKE_BUILD_TYPE=Release -DZELK_BUILD_TESTS=OFF \
    -DZELK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  nice cmake --build "$work/before/build" -j2 --target mcp-ai-zelk >/dev/null
  before="$work/before/build/mcp-ai-zelk"
fi

for size in "${sizes[@]}"; do python3 "$here/bench/make_store.py" "$work/stores/$size" "$size"; done
node "$here/bench/history_scale.mjs" --before "$before" --after "$after" --stores "$work/stores" "${sizes[@]}"
