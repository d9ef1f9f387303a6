#!/usr/bin/env bash
# End-to-end timing of tarnwell against the floor of writing its output and against two general audio tools.
#
#   bash bench/e2e.sh [--rounds N] [--dir FOLDER] [--build FOLDER] [--coded-mb M] [--samples N]
#
# It builds tarnwell and the archive builder (Release) in the build folder (default build-e2e), makes with the
# builder and a fixed random state a plain and a compressed archive of about M MB (default 50) of coded data in N
# samples (default 3000), and the same coded data alone, then times in N alternating rounds (default 5):
#   plain       tarnwell on the plain archive
#   compressed  tarnwell on the compressed archive
#   floor       cp of a file as large as all of tarnwell's output (every coded byte becomes 4 output bytes)
#   sox         sox decoding the coded data to 16-bit WAV (-t ima)
#   ffmpeg      ffmpeg decoding the coded data to 16-bit WAV (adpcm_ima_ws)
# The peers decode other IMA variants, so only their speed is compared, never their samples. Everything is read
# and written in one folder (default /dev/shm/tarnwell-e2e, else /tmp/tarnwell-e2e), so all figures come from the
# page cache of the same file system. It prints the median of each figure, its ratio to the floor and the
# speed-up over each peer, tarnwell's peak memory for a 5 MB and an M MB archive, and the system calls per
# sample. Check the load first (uptime): other work on the machine shows in every figure.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
build="$root/build-e2e"
codedMb=50
samples=3000
dir=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --coded-mb) codedMb=$2; shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    *) echo "e2e.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z "$dir" ]]; then
  if [[ -d /dev/shm && -w /dev/shm ]]; then dir=/dev/shm/tarnwell-e2e; else dir=/tmp/tarnwell-e2e; fi
fi

bash "$root/scripts/deps.sh" build bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF >/dev/null
ninja -C "$build" -j2 tarnwell awdbuild >/dev/null
tarnwell="$build/tarnwell"
awdbuild="$build/tools/awdbuild"

rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
echo "Folder: $dir ($(df -T . | awk 'NR == 2 { print $2 }')); $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"

"$awdbuild" synth plain.awd --coded-mb "$codedMb" --samples "$samples" --state 1 --coded-out coded.ima
"$awdbuild" synth packed.awd.clz --coded-mb "$codedMb" --samples "$samples" --state 1 --compress 9
"$awdbuild" synth small.awd --coded-mb 5 --samples 300 --state 2
"$awdbuild" synth small.awd.clz --coded-mb 5 --samples 300 --state 2 --compress 9

clean() { rm -rf plain_* packed_* small_* floor.out sox.wav ffmpeg.wav; }

# One run of the plain archive shows how much tarnwell writes; the floor copies a file of that size.
clean
"$tarnwell" plain.awd >/dev/null
outputBytes=$(cat plain_*/* | wc -c)
files=$(ls plain_*/ | grep -c '\.wav$')
head -c "$outputBytes" /dev/urandom >floor.in
echo "Coded data: $(stat -c %s coded.ima) bytes in $files samples; output $outputBytes bytes;" \
  "compressed archive $(stat -c %s packed.awd.clz) bytes"

declare -A command=(
  [plain]="$tarnwell plain.awd >/dev/null"
  [compressed]="$tarnwell packed.awd.clz >/dev/null"
  [floor]="cp floor.in floor.out"
  [sox]="sox -V1 -t ima -r 22050 -c 1 coded.ima -e signed-integer -b 16 sox.wav"
  [ffmpeg]="ffmpeg -v error -y -f u8 -ar 22050 -ac 1 -c:a adpcm_ima_ws -i coded.ima -c:a pcm_s16le ffmpeg.wav"
)
names=(plain compressed floor sox ffmpeg)
declare -A times=()

# Seconds of one run of a figure, from a clean folder and a settled page cache.
timed() {
  clean
  sync
  local start=$EPOCHREALTIME
  eval "${command[$1]}"
  local end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.4f", $2 - $1 }'
}

for ((round = 0; round < rounds; ++round)); do
  # The order turns by one every round, so that no figure always runs first or after the same neighbour.
  for ((k = 0; k < ${#names[@]}; ++k)); do
    name=${names[$(((k + round) % ${#names[@]}))]}
    times[$name]+="$(timed "$name") "
  done
done
clean

median() {
  tr ' ' '\n' | grep . | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
declare -A med=()
for name in "${names[@]}"; do med[$name]=$(echo "${times[$name]}" | median); done
echo
echo "Medians of $rounds alternating rounds: seconds; x floor = seconds / floor's;" \
  "x sox, x ffmpeg = the peer's seconds / seconds"
printf '| %-10s | %7s | %7s | %7s | %8s | %s\n' figure seconds "x floor" "x sox" "x ffmpeg" "all rounds"
printf '|%s|%s|%s|%s|%s|%s\n' ------------ --------- --------- --------- ---------- ------------
for name in "${names[@]}"; do
  awk -v n="$name" -v t="${med[$name]}" -v f="${med[floor]}" -v s="${med[sox]}" -v m="${med[ffmpeg]}" \
    -v all="${times[$name]}" \
    'BEGIN { printf "| %-10s | %7.3f | %7.2f | %7.2f | %8.2f | %s\n", n, t, t / f, s / t, m / t, all }'
done

echo
echo "Peak memory of tarnwell (maximum resident set):"
for archive in small.awd small.awd.clz plain.awd packed.awd.clz; do
  clean
  kb=$( { /usr/bin/time -f '%M' "$tarnwell" "$archive" >/dev/null; } 2>&1 | tail -1)
  printf '  %-16s %6s KB  (%s bytes)\n' "$archive" "$kb" "$(stat -c %s "$archive")"
done

if command -v strace >/dev/null; then
  echo
  echo "System calls per sample (strace -c -f, archives of 300 samples):"
  for archive in small.awd small.awd.clz; do
    clean
    strace -c -f -o strace.txt "$tarnwell" "$archive" >/dev/null
    written=$(ls small_*/ | grep -c '\.wav$')
    awk -v n="$written" -v a="$archive" '
      $NF == "total" { total = $4 }
      $NF ~ /^(openat|write|read|lseek|close|pwrite64)$/ { calls[$NF] = $4 }
      END {
        line = sprintf("  %-16s %d samples, %d calls in all, %.2f per sample:", a, n, total, total / n)
        for (c in calls) line = line sprintf(" %s %.2f", c, calls[c] / n)
        print line
      }' strace.txt
  done
  rm -f strace.txt
fi
clean
