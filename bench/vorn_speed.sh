#!/usr/bin/env bash
# Times the vorn commands on a generated ten-minute 720 x 576 H.264 recording
# with stereo audio against FFmpeg's own decoding of the streams each reads.
# Timings are wall-clock: run it on an otherwise idle machine.
# Usage: bench/vorn_speed.sh [BUILD_DIR]   (default build/release)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
vorn="$build/vorn"
[ -x "$vorn" ] || { echo "no $vorn: run ./build.sh or ./demo.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/ten-minutes.mp4"
echo "generating $file"
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i "testsrc2=s=720x576:r=25:d=600" -f lavfi -i "sine=f=440:r=48000:d=600" \
  -map 0:v -map 1:a -ac 2 -c:v libx264 -preset veryfast -g 50 -c:a aac -b:a 128k "$file" || exit 1

seconds() {  # runs "$@" and prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  local status=$?
  end=$(date +%s.%N)
  [ $status -eq 0 ] || { echo "failed($status)"; return; }
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

audio=$(seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:a -f null -)
video=$(seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:v -f null -)
both=$(seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:v -map 0:a -f null -)
printf "%-28s %8.2f s\n" "ffmpeg decode audio" "$audio" "ffmpeg decode video" "$video" \
  "ffmpeg decode video+audio" "$both"
report() {  # name, reference, command...
  local name=$1 reference=$2
  shift 2
  local took
  took=$(seconds "$@")
  if [[ $took == failed* ]]; then
    printf "%-28s %s\n" "$name" "$took"
  else
    printf "%-28s %8.2f s  ratio %.2f (limit 1.30)\n" "$name" "$took" "$(awk -v a="$took" -v b="$reference" 'BEGIN { print a / b }')"
  fi
}
report "vorn find --framework audio" "$audio" "$vorn" find "$file" --framework audio --quiet
report "vorn find --framework video" "$video" "$vorn" find "$file" --framework video --quiet
# av reads the whole audio before the first picture, so its two decodings
# follow each other where FFmpeg's run side by side.
report "vorn find --framework av" "$both" "$vorn" find "$file" --framework av --quiet
report "vorn beats" "$audio" "$vorn" beats "$file" --quiet
