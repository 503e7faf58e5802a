#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on everything of ours) in build/fuzz and runs
# each for SECONDS (default 15) on a corpus that starts from fuzz/seeds/.
# RUNS=N stops each after N executions instead; PARALLEL=K runs K harnesses
# at a time (default 1); HARNESSES="codec options" picks some. Any crash,
# leak, timeout or out-of-memory fails the run; its input is kept in
# build/fuzz/artifacts/ and the log in build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
parallel=${PARALLEL:-1}
harnesses=(${HARNESSES:-finder_state analyzer_state analyzer_feed codec options})

bash cmake/install-deps.sh fuzz

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON \
  -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target vorn_fuzzers >/dev/null
mkdir -p "$build/logs" "$build/artifacts"

run_one() {
  local name=$1
  local corpus=$build/corpus/$name
  mkdir -p "$corpus"
  cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  local limit=(-max_total_time="$seconds")
  [ -n "${RUNS:-}" ] && limit=(-runs="$RUNS")
  local extra=()
  # The option parser prints usage lines and help on every other input.
  [ "$name" = options ] && extra=(-close_fd_mask=3)
  "$build/fuzz/vorn_fuzz_$name" "${limit[@]}" "${extra[@]}" -timeout=20 -rss_limit_mb=2560 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "$corpus" >"$build/logs/$name.log" 2>&1
}

failed=()
pids=()
names=()
report() {
  local name=$1 status=$2
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$name.log" | awk '{print $2}' | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} executions, no failure"
  else
    echo "fuzz $name: FAILED (status $status), see $build/logs/$name.log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$build/logs/$name.log" | head -3 || true
    failed+=("$name")
  fi
}
for name in "${harnesses[@]}"; do
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    status=0
    wait "${pids[0]}" || status=$?
    report "${names[0]}" "$status"
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  report "${names[$i]}" "$status"
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failures in ${failed[*]}"; exit 1; }
