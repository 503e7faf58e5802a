#!/usr/bin/env bash
# Adds up the GoogleTest results (XML, one file per test program) of the run
# under Wine: ctest counts one entry per program there, this counts the cases.
# Fails when a case failed or when there are no results at all.
set -euo pipefail
dir=$1

# Value of a numeric attribute of the <testsuites> element of a result file.
attribute() { grep -m1 '<testsuites ' "$1" | sed -n "s/.* $2=\"\([0-9]*\)\".*/\1/p"; }

total=0 failed=0 skipped=0 disabled=0 programs=0
for file in "$dir"/*.xml; do
  [ -e "$file" ] || continue
  total=$((total + $(attribute "$file" tests)))
  failed=$((failed + $(attribute "$file" failures) + $(attribute "$file" errors)))
  disabled=$((disabled + $(attribute "$file" disabled)))
  skipped=$((skipped + $(grep -c 'result="skipped"' "$file" || true)))
  programs=$((programs + 1))
done
if [ "$programs" -eq 0 ]; then
  echo "wine-summary: no test results in $dir" >&2
  exit 1
fi
echo "test cases of the $programs test programs that ran under Wine (ctest above counts each program once):"
echo "wine: $((total - failed - skipped - disabled)) passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
