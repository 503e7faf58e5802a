# Timing helpers of the speed scripts (sourced).

seconds() {  # runs "$@" and prints the wall time in seconds, or "failed"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  local status=$?
  end=$(date +%s.%N)
  [ $status -eq 0 ] || { echo failed; return; }
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() {  # of the numbers in $1, or "failed" when any run failed
  [[ $1 == *failed* ]] && { echo failed; return; }
  tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
