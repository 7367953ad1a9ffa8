#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine. Safe to run again: it only does what is missing.
#   ./setup.sh        install what is missing, build, and start the program
#   ./setup.sh test   install what is missing, build, and run every test
set -euo pipefail
cd "$(dirname "$0")"
mode="${1:-start}"
build_dir="${ZELK_BUILD_DIR:-build}"

apt_packages=(build-essential cmake pkg-config libboost-dev nlohmann-json3-dev libpcre2-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev xdg-utils zenity chromium xvfb xauth wrk fonts-noto-cjk
  fonts-noto-color-emoji fonts-thai-tlwg libgtk-3-dev libwebkit2gtk-4.1-dev x11-utils imagemagick
  clang-14 libclang-rt-14-dev poppler-utils libglib2.0-bin)

install_missing() {
  local missing=() sudo=""
  for package in "${apt_packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if ((${#missing[@]})); then
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "[setup] installing: ${missing[*]}" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  # The page's markdown library (pinned in page/package-lock.json), inlined into the page at build.
  if [ ! -f page/node_modules/.package-lock.json ] || [ page/package-lock.json -nt page/node_modules/.package-lock.json ]; then
    echo "[setup] installing the page's build dependencies" >&2
    (cd page && npm ci --no-audit --no-fund --loglevel=error)
  fi
  # The test clients (pinned in tests/package-lock.json).
  if [ ! -f tests/node_modules/.package-lock.json ] || [ tests/package-lock.json -nt tests/node_modules/.package-lock.json ]; then
    echo "[setup] installing the test clients" >&2
    (cd tests && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

build() {
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" -j2
}

# The C++ suites again under the sanitizers, and the fuzz targets. One clang tree serves
# the address and undefined-behaviour sanitizers and libFuzzer (its suites and fuzzers
# share the instrumented libraries); a second tree has the thread sanitizer, for the suites
# where threads meet. Both build only what they run, at -O1 to keep the build short.
sanitized_checks() {
  local checked="$build_dir-asan" threaded="$build_dir-tsan"
  local flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DZELK_BUILD_BENCH=OFF)
  export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1"
  export TSAN_OPTIONS="second_deadlock_stack=1"

  echo "[setup] address and undefined-behaviour sanitizers, and the fuzz targets" >&2
  cmake -S . -B "$checked" "${flags[@]}" -DCMAKE_CXX_COMPILER=clang++-14 -DZELK_FUZZ=ON \
    -DZELK_SANITIZE=address,undefined >/dev/null
  local suites=(base_tests store_tests core_tests mcp_tests web_tests service_tests)
  local fuzzers=(codecs_fuzz http_request_fuzz mcp_lines_fuzz settings_rules_fuzz title_heuristics_fuzz
    vscode_bridge_fuzz)
  cmake --build "$checked" -j2 --target "${suites[@]}" "${fuzzers[@]}"
  ctest --test-dir "$checked" --output-on-failure --timeout 900 -L cpp
  ctest --test-dir "$checked" --output-on-failure -L fuzz -j2

  echo "[setup] thread sanitizer" >&2
  # -Wno-tsan: the sanitizer's note on Asio's fences, once per inlined use.
  cmake -S . -B "$threaded" "${flags[@]}" -DZELK_SANITIZE=thread -DCMAKE_CXX_FLAGS=-Wno-tsan >/dev/null
  cmake --build "$threaded" -j2 --target core_tests store_tests web_tests
  ctest --test-dir "$threaded" --output-on-failure --timeout 900 -L concurrency
}

# Our logo goes into the storage directory when none is there.
place_logo() {
  local storage="$HOME/.mcp-ai-zelk"
  [ -d "$build_dir/data" ] && storage="$build_dir/data"
  if [ -f page/logo.png ] && [ ! -f "$storage/logo.png" ]; then
    install -d -m 0700 "$storage"
    install -m 0600 page/logo.png "$storage/logo.png"
  fi
}

install_missing
build
case "$mode" in
  test)
    ctest --test-dir "$build_dir" --output-on-failure --timeout 900
    sanitized_checks
    ;;
  start)
    place_logo
    echo "[setup] starting $build_dir/mcp-ai-zelk (Ctrl+C ends it)" >&2
    exec "$build_dir/mcp-ai-zelk"
    ;;
  *)
    echo "usage: $0 [test]" >&2
    exit 2
    ;;
esac
