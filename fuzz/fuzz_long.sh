#!/usr/bin/env bash
# Long random fuzzing, run by a person on purpose (CI runs the bounded, seeded runs of the
# ctest label "fuzz" instead). Builds the fuzz targets if needed, then fuzzes each for the
# given time with a random seed, keeping what it learns in <build>/fuzz/long-corpus/.
#   fuzz/fuzz_long.sh [seconds per target, default 600] [target...]
# A finding is written to <build>/fuzz/findings/<target>/. Fix it, then copy the input to
# fuzz/regressions/<target>/ under a name that says what it holds: every later check
# replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build_dir="${ZELK_BUILD_DIR:-build}-asan"
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DZELK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZELK_FUZZ=ON -DZELK_SANITIZE=address,undefined >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus="$build_dir/fuzz/long-corpus/$target"
  findings="$build_dir/fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  options=(-timeout=10 -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1
    -artifact_prefix="$findings/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  echo "[fuzz] $target for $seconds s" >&2
  if ! "$build_dir/fuzz/$target" "${options[@]}" "$corpus" "fuzz/corpus/$target" 2>"$build_dir/fuzz/$target.log"; then
    echo "[fuzz] $target found an input: see $build_dir/fuzz/$target.log and $findings/" >&2
    grep -E "broken promise|ERROR: |SUMMARY" "$build_dir/fuzz/$target.log" >&2 || true
    status=1
  fi
done
exit $status
