#!/usr/bin/env bash
# Generates the shot material into a temporary folder (or DIR), runs the cut
# and shot stage on every file and prints the score tables.
#   bench/shots/run.sh [BUILD_DIR] [DIR]      (QUICK=1: one file of each kind)
# SEED=N generates another set of the same kinds (default 1; the scores of
# other seeds show how well the settings carry over to unseen material).
# DETECT="cmd" replaces the driver: it is run as `cmd FILE` and prints the
# JSON with "cuts" and "shots" (e.g. DETECT="vorn analyze --format json").
# SETTINGS="name=value ..." passes settings to the driver.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/dev}
dir=${2:-}
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
driver="$build/bench/shots/vorn_shots_eval"
if [ -z "${DETECT:-}" ] && [ ! -x "$driver" ]; then
  echo "run.sh: $driver is missing (cmake --build $build --target vorn_shots_eval)" >&2
  exit 2
fi
if ! ls "$dir"/*.mkv > /dev/null 2>&1; then
  python3 "$here/generate.py" "$dir" --seed "${SEED:-1}" ${QUICK:+--quick}
fi

detect() {
  local file=$1
  if [ -n "${DETECT:-}" ]; then
    $DETECT "$file"
    return
  fi
  local info w h rate
  info=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate -of csv=p=0 "$file")
  IFS=, read -r w h rate <<< "$info"
  ffmpeg -nostdin -v error -i "$file" -map 0:v:0 -f rawvideo -pix_fmt yuv420p - | "$driver" "$w" "$h" "$rate" ${SETTINGS:-}
}

for file in "$dir"/*.mkv; do
  detect "$file" > "${file%.mkv}.result.json" &
  while [ "$(jobs -r | wc -l)" -ge "${JOBS:-4}" ]; do wait -n; done
done
wait
python3 "$here/score.py" "$dir"
