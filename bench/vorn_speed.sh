#!/usr/bin/env bash
# Times the vorn commands on a generated ten-minute 720 x 576 H.264 recording
# with stereo audio against FFmpeg's own decoding of the streams each reads.
# Timings are wall-clock: run it on an otherwise idle machine. Every command
# runs ROUNDS times (default 5), the rounds one after the other so that a
# disturbance touches the references and the tool alike; the ratios are those
# of the medians.
# Usage: [ROUNDS=N] bench/vorn_speed.sh [BUILD_DIR]   (default build/release)
set -uo pipefail
. "$(dirname "$0")/timing.sh"
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${ROUNDS:-5}
vorn="$build/vorn"
[ -x "$vorn" ] || { echo "no $vorn: run ./build.sh or ./demo.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/ten-minutes.mp4"
echo "generating $file"
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i "testsrc2=s=720x576:r=25:d=600" -f lavfi -i "sine=f=440:r=48000:d=600" \
  -map 0:v -map 1:a -ac 2 -c:v libx264 -preset veryfast -g 50 -c:a aac -b:a 128k "$file" || exit 1


names=("ffmpeg decode audio" "ffmpeg decode video" "ffmpeg decode video+audio"
       "vorn find --framework audio" "vorn find --framework video" "vorn find --framework av" "vorn beats")
# Index of the reference of each vorn command in names.
references=(- - - 0 1 2 0)
run() {  # runs command number $1
  case $1 in
    0) seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:a -f null - ;;
    1) seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:v -f null - ;;
    2) seconds ffmpeg -nostdin -threads 0 -i "$file" -map 0:v -map 0:a -f null - ;;
    3) seconds "$vorn" find "$file" --framework audio --quiet ;;
    4) seconds "$vorn" find "$file" --framework video --quiet ;;
    5) seconds "$vorn" find "$file" --framework av --quiet ;;
    6) seconds "$vorn" beats "$file" --quiet ;;
  esac
}
declare -a times
for ((round = 0; round < rounds; ++round)); do
  for ((i = 0; i < ${#names[@]}; ++i)); do times[i]+="$(run $i) "; done
done
echo "median of $rounds runs each"
for ((i = 0; i < ${#names[@]}; ++i)); do
  took=$(median "${times[i]}")
  if [[ $took == failed ]]; then
    printf "%-28s failed\n" "${names[i]}"
  elif [[ ${references[i]} == - ]]; then
    printf "%-28s %8.2f s\n" "${names[i]}" "$took"
  else
    reference=$(median "${times[references[i]]}")
    printf "%-28s %8.2f s  ratio %.2f (limit 1.30)\n" "${names[i]}" "$took" \
      "$(awk -v a="$took" -v b="$reference" 'BEGIN { print a / b }')"
  fi
done
