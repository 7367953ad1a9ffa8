#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine. Safe to run again: it only does what is missing.
#   ./setup.sh        install what is missing, build, and start the program
#   ./setup.sh test   install what is missing, build, and run every suite (C++, Node, browser, window)
#   ./setup.sh check  the C++ suites under the sanitizers, the fuzz targets (bounded, seeded),
#                     and the Windows build's suites under Wine
#   ./setup.sh windows  cross-build mcp-ai-zelk.exe and its C++ suites for Windows
set -euo pipefail
cd "$(dirname "$0")"
mode="${1:-start}"
build_dir="${ZELK_BUILD_DIR:-build}"

# What each mode needs, beyond what the one before it has.
build_packages=(build-essential cmake pkg-config libboost-dev nlohmann-json3-dev libpcre2-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgtk-3-dev libwebkit2gtk-4.1-dev)
# At run time: the browser opener, the export's save dialog and file-manager call, the fonts.
run_packages=(xdg-utils zenity libglib2.0-bin fonts-noto-cjk fonts-noto-color-emoji)
# The browser suites and PDF export (chromium, poppler-utils), the window suites under a
# private X display (xvfb, xauth) whose screenshots imagemagick's `import` takes, with a
# window manager (openbox) for minimising and raising and a clipboard owner (xclip) for
# pasting, and the Thai font the language suite shows.
test_packages=(chromium poppler-utils xvfb xauth imagemagick openbox xclip fonts-thai-tlwg)
# clang with libFuzzer and the sanitizers' run-times.
check_packages=(clang-14 libclang-rt-14-dev)
# The Windows build: the MinGW-w64 cross compilers (the -posix flavour has std::thread), Wine
# to run what they build, and dpkg-dev to unpack the libraries' Debian source packages.
windows_packages=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev)

install_missing() {
  local missing=() sudo=""
  for package in "$@"; do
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
  # The page's libraries (pinned in page/package-lock.json), inlined into the page at build.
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

# Runs a stage and prints how long it took. The stage runs as a job of its own, so that
# `set -e` holds inside it even where the caller tests its status.
stage() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "[setup] $name" >&2
  "$@" &
  wait $! || status=$?
  echo "[setup] $name: $((SECONDS - started)) s$( ((status)) && echo ", failed")" >&2
  return $status
}

# -O2, as Debian builds its packages, rather than CMake's -O3: a build two cores finish sooner.
build() {
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "$@" >/dev/null
  cmake --build "$build_dir" -j2
}

# Every suite of the Release build, two at a time; the few that share something say so
# in tests/CMakeLists.txt.
release_suites() {
  ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 900
}

# The sanitizer trees build only what they run, at -O1 to keep the build short. One clang
# tree serves the address and undefined-behaviour sanitizers and libFuzzer (its suites and
# fuzzers share the instrumented libraries); a second tree has the thread sanitizer, for the
# suites where threads meet.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DZELK_BUILD_BENCH=OFF)
checked_dir="$build_dir-asan"
threaded_dir="$build_dir-tsan"
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export TSAN_OPTIONS="second_deadlock_stack=1"

address_sanitizer_build() {
  cmake -S . -B "$checked_dir" "${sanitizer_flags[@]}" -DCMAKE_CXX_COMPILER=clang++-14 -DZELK_FUZZ=ON \
    -DZELK_SANITIZE=address,undefined >/dev/null
  local suites=(platform_tests base_tests store_tests core_tests mcp_tests desktop_tests web_tests service_tests) fuzzers=()
  for source in fuzz/*_fuzz.cpp; do fuzzers+=("$(basename "$source" .cpp)"); done
  cmake --build "$checked_dir" -j2 --target "${suites[@]}" "${fuzzers[@]}"
}

thread_sanitizer_build() {
  # -Wno-tsan: the sanitizer's note on Asio's fences, once per inlined use.
  cmake -S . -B "$threaded_dir" "${sanitizer_flags[@]}" -DZELK_SANITIZE=thread -DCMAKE_CXX_FLAGS=-Wno-tsan >/dev/null
  cmake --build "$threaded_dir" -j2 --target core_tests store_tests web_tests
}

# Each stage runs to its end even when an earlier one failed, so that one run shows every
# failure; the mode fails when any stage did.
failed=()
run_stage() {
  local name=$1
  stage "$@" || failed+=("$name")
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

# The Windows build's libraries, built from Debian's own sources with the cross compilers
# into a prefix of the build tree: PCRE2 (10.42-1, the release's revision: the security
# revision's source is not served) and simdjson from their source packages, GoogleTest from
# the sources libgtest-dev installs. The source packages come through a private apt state
# in the build tree, so the machine's apt configuration and lists stay as they are.
windows_dir="$build_dir-windows"
windows_deps="$PWD/$windows_dir/deps"
windows_toolchain="$PWD/cmake/mingw-w64.cmake"

windows_dependencies() {
  local work="$PWD/$windows_dir/deps-build"
  [ -f "$windows_deps/.complete" ] && return 0
  rm -rf "$work" "$windows_deps"
  mkdir -p "$work/apt/lists/partial" "$work/src" "$windows_deps/include"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$work/apt/sources.list"
  local apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
  apt-get -qq "${apt_options[@]}" update
  (cd "$work/src" && apt-get -qq "${apt_options[@]}" source pcre2=10.42-1 simdjson=3.0.1-1 >/dev/null 2>&1)
  local cross=(-DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$windows_deps" -DBUILD_SHARED_LIBS=OFF)
  cmake -S "$work/src/pcre2-10.42" -B "$work/pcre2" "${cross[@]}" -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=ON >/dev/null
  cmake --build "$work/pcre2" -j2 --target install >/dev/null
  cmake -S "$work/src/simdjson-3.0.1" -B "$work/simdjson" "${cross[@]}" -DSIMDJSON_DEVELOPER_MODE=OFF >/dev/null
  cmake --build "$work/simdjson" -j2 --target install >/dev/null
  cmake -S /usr/src/googletest -B "$work/googletest" "${cross[@]}" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work/googletest" -j2 --target install >/dev/null
  # Header-only libraries serve both builds as they are.
  ln -sfn /usr/include/nlohmann "$windows_deps/include/nlohmann"
  ln -sfn /usr/include/boost "$windows_deps/include/boost"
  mkdir -p "$windows_deps/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$windows_deps/share/cmake/"
  rm -rf "$work"
  touch "$windows_deps/.complete"
}

windows_build() {
  windows_dependencies
  # A test's own wine prefix and the link of a test's discovery each start Wine: one
  # wineserver kept running for the whole build and run saves seconds a test.
  start_wine
  cmake -S . -B "$windows_dir" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DZELK_WINDOWS_DEPS="$windows_deps" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DZELK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$windows_dir" -j2
}

# Wine with a prefix of the build tree's own, so that no other Wine user of the machine is
# touched, its server started once and kept for the run.
# The server and the services the first start leaves running hold no stream of ours (a
# caller reading our output through a pipe would wait for them), and go when we end.
export WINEPREFIX="$PWD/$windows_dir/wine" WINEDEBUG=-all
wine_started=""
start_wine() {
  [ -n "$wine_started" ] && return 0
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
  wine_started=1
  trap stop_wine EXIT
}
stop_wine() {
  [ -n "$wine_started" ] && /usr/lib/wine/wineserver -k 2>/dev/null
  wine_started=""
  return 0
}

windows_suites() {
  start_wine
  local status=0
  ctest --test-dir "$windows_dir" --output-on-failure -j2 --timeout 900 || status=$?
  return $status
}

case "$mode" in
  start)
    install_missing "${build_packages[@]}" "${run_packages[@]}"
    build
    place_logo
    echo "[setup] starting $build_dir/mcp-ai-zelk (Ctrl+C ends it)" >&2
    exec "$build_dir/mcp-ai-zelk"
    ;;
  test)
    stage "install" install_missing "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}"
    # The benchmarks are built by their own instructions (bench/README.md), not by the suites.
    stage "Release build" build -DZELK_BUILD_BENCH=OFF
    run_stage "Release suites" release_suites
    ;;
  check)
    stage "install" install_missing "${build_packages[@]}" "${check_packages[@]}"
    stage "address and undefined-behaviour sanitizer build" address_sanitizer_build
    run_stage "suites under the address and undefined-behaviour sanitizers" \
      ctest --test-dir "$checked_dir" --output-on-failure -j2 --timeout 900 -L cpp
    run_stage "fuzz targets" ctest --test-dir "$checked_dir" --output-on-failure -j2 -L fuzz
    stage "thread sanitizer build" thread_sanitizer_build
    run_stage "suites under the thread sanitizer" \
      ctest --test-dir "$threaded_dir" --output-on-failure -j2 --timeout 900 -L concurrency
    stage "install the Windows toolchain" install_missing "${windows_packages[@]}"
    stage "Windows build" windows_build
    run_stage "Windows suites under Wine" windows_suites
    ;;
  windows)
    stage "install" install_missing "${build_packages[@]}" "${windows_packages[@]}"
    stage "Windows build" windows_build
    echo "[setup] built $windows_dir/mcp-ai-zelk.exe" >&2
    ;;
  *)
    echo "usage: $0 [test | check | windows]" >&2
    exit 2
    ;;
esac

if ((${#failed[@]})); then
  echo "[setup] failed: ${failed[*]}" >&2
  exit 1
fi
