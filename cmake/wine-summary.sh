#!/usr/bin/env bash
# Adds up the GoogleTest results (XML) of the test programs that ran under
# Wine: ctest counts one entry per program there, this counts the test cases.
set -euo pipefail
dir=$1
total=0 failed=0 skipped=0 disabled=0 programs=0
for file in "$dir"/*.xml; do
  [ -e "$file" ] || continue
  header=$(grep -m1 '<testsuites ' "$file")
  attribute() { sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$header"; }
  total=$((total + $(attribute tests)))
  failed=$((failed + $(attribute failures) + $(attribute errors)))
  disabled=$((disabled + $(attribute disabled)))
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
