#!/usr/bin/env bash
# Times `vorn analyze` against FFmpeg's own decoding of both streams of the
# same file (ffmpeg -i FILE -f null -), on two generated 720 x 576 recordings
# of MINUTES minutes (default 10): MPEG-2 with MP2 audio, H.264 with AAC.
# Each round runs the reference and the tool one after the other, ROUNDS
# rounds (default 5), and the ratio is that of the medians (limit 1.10).
# Then the resident memory of `vorn analyze` (peak, /usr/bin/time -v) on
# the MPEG-2 recording of MINUTES and of LONG_MINUTES (default 60) minutes:
# the peak should stay below 150 MB and grow by a few MB an hour at most.
# Wall-clock timings: the machine's load (uptime) is printed beside them.
# Usage: [ROUNDS=N] [MINUTES=M] [LONG_MINUTES=L] bench/vorn_analyze_speed.sh [BUILD_DIR]  (default build/release)
set -uo pipefail
. "$(dirname "$0")/timing.sh"
cd "$(dirname "$0")/.."
build=${1:-build/release}
rounds=${ROUNDS:-5}
minutes=${MINUTES:-10}
long_minutes=${LONG_MINUTES:-60}
vorn="$build/vorn"
[ -x "$vorn" ] || { echo "no $vorn: run ./build.sh or ./demo.sh first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
work=${WORK_DIR:-$(mktemp -d)}
[ -n "${WORK_DIR:-}" ] || trap 'rm -rf "$work"' EXIT

# Programme-like pictures with changing shots and a tone over noise.
generate() {  # path seconds video-codec-options audio-codec-options
  [ -s "$1" ] && return 0
  echo "generating $1" >&2
  ffmpeg -nostdin -y -hide_banner -loglevel error \
    -f lavfi -i "testsrc2=s=720x576:r=25:d=$2" \
    -f lavfi -i "sine=f=440:r=48000:d=$2,volume=0.3[a];anoisesrc=r=48000:d=$2:a=0.05:seed=7[n];[a][n]amix=inputs=2" \
    -map 0:v -map 1:a -ac 2 $3 $4 "$1"
}
mpeg2="$work/sd-mpeg2-$minutes.mpg"
h264="$work/sd-h264-$minutes.mp4"
mpeg2_long="$work/sd-mpeg2-$long_minutes.mpg"
generate "$mpeg2" $((minutes * 60)) "-c:v mpeg2video -b:v 5M -g 12" "-c:a mp2 -b:a 192k" || exit 1
generate "$h264" $((minutes * 60)) "-c:v libx264 -preset veryfast -g 50" "-c:a aac -b:a 128k" || exit 1


echo "load before: $(uptime)"
# Beside `vorn analyze`, each round times the same pass without the stages
# (--raw) and the content finder alone in the audio-video framework (`vorn
# find --framework av`): the finder reads the whole audio before its first
# picture, so no pass that feeds it from one decoding of each stream, with
# the pictures in a bounded queue, can end before the audio decoding plus
# the video decoding that follows it; the finder's line shows that floor.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
for file in "$mpeg2" "$h264"; do
  reference="" tool="" raw="" finder=""
  for ((round = 0; round < rounds; ++round)); do
    reference+="$(seconds ffmpeg -nostdin -threads 0 -i "$file" -f null -) "
    tool+="$(seconds "$vorn" analyze "$file" --quiet --format json) "
    raw+="$(seconds "$vorn" analyze "$file" --quiet --raw --format json) "
    finder+="$(seconds "$vorn" find "$file" --framework av --quiet --format json) "
  done
  r=$(median "$reference") t=$(median "$tool") w=$(median "$raw") f=$(median "$finder")
  if [[ "$r $t $w $f" == *failed* ]]; then
    printf "%-22s ffmpeg %s, vorn analyze %s, --raw %s, find --framework av %s\n" "$(basename "$file")" "$r" "$t" "$w" "$f"
  else
    printf "%-22s ffmpeg -f null %6.2f s  vorn analyze %6.2f s  ratio %s (limit 1.10)\n" "$(basename "$file")" \
      "$r" "$t" "$(ratio "$t" "$r")"
    printf "%-22s %24s analyze --raw %6.2f s  ratio %s;  find --framework av %6.2f s  ratio %s\n" "" "" \
      "$w" "$(ratio "$w" "$r")" "$f" "$(ratio "$f" "$r")"
  fi
done
echo "load after: $(uptime)"

peak_mb() {  # peak resident memory of vorn $1 (analyze, find, beats) on $2, in MB
  /usr/bin/time -v "$vorn" "$1" "$2" --quiet --format json 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}
if [ "${LONG_MINUTES:-60}" != 0 ]; then
  generate "$mpeg2_long" $((long_minutes * 60)) "-c:v mpeg2video -b:v 5M -g 12" "-c:a mp2 -b:a 192k" || exit 1
  # find and beats show what of the growth the objects' own records take.
  for command in analyze find beats; do
    short=$(peak_mb $command "$mpeg2")
    long=$(peak_mb $command "$mpeg2_long")
    printf "peak resident memory of %-7s %6s MB (%d min) %6s MB (%d min): %5.1f MB an hour more\n" "$command" \
      "$short" "$minutes" "$long" "$long_minutes" \
      "$(awk -v a="$short" -v b="$long" -v m="$minutes" -v l="$long_minutes" 'BEGIN { print (b - a) * 60 / (l - m) }')"
  done
  printf "peak resident memory of analyze %6s MB (%d min of H.264)\n" "$(peak_mb analyze "$h264")" "$minutes"
  echo "limit for analyze: below 150 MB"
fi
