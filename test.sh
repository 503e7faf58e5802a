#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: a
# normal build, one with AddressSanitizer and UndefinedBehaviorSanitizer,
# where any report fails the run, and the 32-bit Windows DLL with its test
# programs cross-built with MinGW-w64 and run under Wine. Between them, the
# tests that use threads under ThreadSanitizer and a short run of every
# fuzz harness (fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash cmake/install-deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== normal build"
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build"
(
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_BENCH=OFF
)

echo "== ThreadSanitizer build (the tests labelled tsan)"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TSAN=ON -DVORN_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target vorn_tsan_tests
ctest --test-dir build/tsan -L tsan --output-on-failure -j "$jobs"

echo "== fuzz harnesses, 12 s each"
JOBS=$jobs bash fuzz/run.sh 12

echo "== Windows build (i686 DLL) under Wine"
# A fresh Wine prefix for this run, booted once; its server stays up between
# the test programs and is shut down with the prefix at the end.
wine_prefix=$(mktemp -d "${TMPDIR:-/tmp}/vorn-wine.XXXXXX")
export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$wine_prefix"' EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
rm -rf build/wine/wine-results
run_suite build/wine -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCH=OFF
bash cmake/wine-summary.sh build/wine/wine-results

echo "== Windows zip"
rm -rf build/wine/package
(cd build/wine && cpack -G ZIP -B package >/dev/null)
zip=$(ls build/wine/package/vorn-*.zip)
listing=$(python3 -m zipfile -l "$zip")
for file in bin/vorn.dll lib/vorn.lib include/vorn/VornComponent.h; do
  grep -q "$file" <<<"$listing" || { echo "the zip lacks $file" >&2; exit 1; }
done
echo "$(basename "$zip"): vorn.dll, vorn.lib and the headers"
