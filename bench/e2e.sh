#!/usr/bin/env bash
# End-to-end timing of tarnwell against the best that two cores allow, and against two general audio tools.
#
#   bash bench/e2e.sh [--rounds N] [--dir FOLDER] [--build FOLDER] [--baseline PROGRAM] [--no-peers] [--no-html]
#
# It builds tarnwell, the archive builder, the benchmarks and bench/e2e_parts (Release) in the build folder
# (default build-e2e) and makes with the builder, from fixed random states, three archives:
#   plain       about 50 MB of coded data in 3000 samples
#   compressed  the same, zlib-compressed at level 9
#   tiny        100,000 samples of about 100 coded bytes (15 MB): thousands of short sound effects
# For each, one run of tarnwell gives the list of the files it writes (names and sizes, in its order). Then in
# N alternating rounds (default 5) it times, all in one folder of the page cache (default /dev/shm/tarnwell-e2e):
#   tarnwell     tarnwell on the archive (wall time)
#   floor 1t/2t  e2e_parts writing the same files from memory on one and on two threads (wall time; the CPU
#                time of the one-thread floor is the writing part of the bound)
#   read         e2e_parts reading a plain archive whole as tarnwell reads it (CPU time)
#   inflate      e2e_parts inflating a compressed archive whole with the program's inflater (CPU time)
# The decoding part is the number of samples written, at the rates of the DecodeChunk benchmark. From the
# medians of the parts it prints the two-core bound:
#   bound = max(the one part that cannot be split, (decode + write + read or inflate) / 2)
# where the part that cannot be split is reading (plain) or inflating (compressed), and tarnwell's ratio to it.
# With --baseline it also times another build of tarnwell (an earlier one, say) on each archive in the same
# rounds and prints its ratio to this one. Unless --no-html, it also times tarnwell with --html (the audition
# page written beside the files) on each archive and prints what the page adds. With the peers it also times, on the coded data of the plain
# archive, sox (-t ima) and ffmpeg (adpcm_ima_ws)
# decoding to 16-bit WAV (other IMA variants: only their speed is compared). Last come tarnwell's peak memory
# and its system calls per sample. Check the load first (uptime): other work on the machine shows in every
# figure; the script prints the load before and after.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
build="$root/build-e2e"
dir=""
peers=1
html=1
baseline=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-peers) peers=0; shift ;;
    --no-html) html=0; shift ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    *) echo "e2e.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
build=$(realpath -m "$build")
if [[ -z "$dir" ]]; then
  if [[ -d /dev/shm && -w /dev/shm ]]; then dir=/dev/shm/tarnwell-e2e; else dir=/tmp/tarnwell-e2e; fi
fi

bash "$root/scripts/deps.sh" build bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF -DTARNWELL_BENCH=ON >/dev/null
ninja -C "$build" -j2 tarnwell awdbuild tarnwell_bench e2e_parts >/dev/null
tarnwell="$build/tarnwell"
awdbuild="$build/tools/awdbuild"
parts="$build/bench/e2e_parts"

rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
echo "Folder: $dir ($(df -T . | awk 'NR == 2 { print $2 }')); $(nproc) cores;" \
  "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

"$awdbuild" synth plain.awd --coded-mb 50 --samples 3000 --state 1 --coded-out coded.ima
"$awdbuild" synth compressed.awd.clz --coded-mb 50 --samples 3000 --state 1 --compress 9
"$awdbuild" synth tiny.awd --coded-mb 10 --samples 100000 --state 3
"$awdbuild" synth small.awd --coded-mb 5 --samples 300 --state 2
"$awdbuild" synth small.awd.clz --coded-mb 5 --samples 300 --state 2 --compress 9
archives=(plain compressed tiny)
declare -A file=([plain]=plain.awd [compressed]=compressed.awd.clz [tiny]=tiny.awd)

clean() { rm -rf plain_* compressed_* tiny_* small_* sox.wav ffmpeg.wav page.html; }

# The decoding rates (samples per second, one and two channels) from the benchmark.
"$build/bench/tarnwell_bench" --benchmark_filter='BM_DecodeChunk/' --benchmark_format=csv 2>/dev/null >decode.csv
monoRate=$(awk -F, '$1 ~ /BM_DecodeChunk\/1"?$/ { print $7 }' decode.csv)
stereoRate=$(awk -F, '$1 ~ /BM_DecodeChunk\/2"?$/ { print $7 }' decode.csv)

# One run of each archive gives the files that tarnwell writes, in its order, and the samples decoded.
declare -A decode=() count=()
for a in "${archives[@]}"; do
  clean
  "$tarnwell" "${file[$a]}" | sed -n 's/^Unpacking \([^ ]*\) .*/\1/p' >"$a.paths"
  xargs -a "$a.paths" stat -c '%s %n' >"$a.list"
  count[$a]=$(wc -l <"$a.list")
  read -r mono stereo < <("$parts" samples "$a.list")
  decode[$a]=$(awk -v m="$mono" -v s="$stereo" -v mr="$monoRate" -v sr="$stereoRate" \
    'BEGIN { printf "%.4f", m / mr + s / sr }')
done
clean
echo "Decoding rates (DecodeChunk benchmark): $(awk -v r="$monoRate" 'BEGIN { printf "%.0f", r / 1e6 }') M" \
  "samples/s with one channel, $(awk -v r="$stereoRate" 'BEGIN { printf "%.0f", r / 1e6 }') M with two"

# Every timed figure: a name and its command.
declare -A command=()
names=()
for a in "${archives[@]}"; do
  command[$a]="$tarnwell ${file[$a]}"
  command[$a-floor1]="$parts write $a.list 1"
  command[$a-floor2]="$parts write $a.list 2"
  names+=("$a" "$a-floor1" "$a-floor2")
  if [[ -n "$baseline" ]]; then
    command[$a-baseline]="$baseline ${file[$a]}"
    names+=("$a-baseline")
  fi
  if [[ $html -eq 1 ]]; then
    command[$a-html]="$tarnwell --html page.html ${file[$a]}"
    names+=("$a-html")
  fi
done
command[read]="$parts read plain.awd"
command[tiny-read]="$parts read tiny.awd"
command[inflate]="$parts inflate compressed.awd.clz"
names+=(read tiny-read inflate)
if [[ $peers -eq 1 ]]; then
  command[sox]="sox -V1 -t ima -r 22050 -c 1 coded.ima -e signed-integer -b 16 sox.wav"
  command[ffmpeg]="ffmpeg -v error -y -f u8 -ar 22050 -ac 1 -c:a adpcm_ima_ws -i coded.ima -c:a pcm_s16le ffmpeg.wav"
  names+=(sox ffmpeg)
fi
declare -A wall=() cpu=()

# Wall and CPU seconds (user + system, to the millisecond) of one run of a figure, from a clean folder and a
# settled page cache. The commands' words are split as they stand (the folder's path has no spaces); their
# output is dropped.
timed() {
  clean
  sync
  local TIMEFORMAT='%3R %3U %3S'
  # shellcheck disable=SC2086
  { time ${command[$1]} >/dev/null 2>&1; } 2>time.txt
  wall[$1]+="$(awk '{ print $1 }' time.txt) "
  cpu[$1]+="$(awk '{ printf "%.3f", $2 + $3 }' time.txt) "
}

for ((round = 0; round < rounds; ++round)); do
  # The order turns by one every round, so that no figure always runs first or after the same neighbour.
  for ((k = 0; k < ${#names[@]}; ++k)); do timed "${names[$(((k + round) % ${#names[@]}))]}"; done
done
clean

median() {
  tr ' ' '\n' | grep . | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
m() { echo "${wall[$1]}" | median; }
c() { echo "${cpu[$1]}" | median; }

echo
echo "Medians of $rounds alternating rounds (seconds). Parts: decode (benchmark rate), write (CPU of the"
echo "one-thread floor), read or inflate (CPU); bound = max(read or inflate, (decode + write + read or inflate) / 2)."
printf '| %-10s | %7s | %6s | %6s | %6s | %7s | %6s | %8s | %8s | %8s | %7s |\n' archive samples decode write read \
  inflate bound "floor 1t" "floor 2t" tarnwell "x bound"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' ------------ --------- -------- -------- -------- --------- -------- \
  ---------- ---------- ---------- ---------
for a in "${archives[@]}"; do
  serial=$(c read)
  [[ $a == tiny ]] && serial=$(c tiny-read)
  inflate=-
  if [[ $a == compressed ]]; then serial=$(c inflate); inflate=$serial; fi
  read=$([[ $a == compressed ]] && echo - || echo "$serial")
  awk -v a="$a" -v n="${count[$a]}" -v d="${decode[$a]}" -v w="$(c "$a-floor1")" -v s="$serial" -v r="$read" \
    -v i="$inflate" -v f1="$(m "$a-floor1")" -v f2="$(m "$a-floor2")" -v t="$(m "$a")" 'BEGIN {
      bound = (d + w + s) / 2; if (s > bound) bound = s
      printf "| %-10s | %7d | %6.3f | %6.3f | %6s | %7s | %6.3f | %8.3f | %8.3f | %8.3f | %7.2f |\n",
        a, n, d, w, r, i, bound, f1, f2, t, t / bound }'
done
echo "Inflating the compressed archive alone (CPU): $(c inflate) s."
echo "tarnwell's CPU (user + system, medians):" \
  "$(for a in "${archives[@]}"; do printf '%s %s s; ' "$a" "$(c "$a")"; done)"
if [[ -n "$baseline" ]]; then
  for a in "${archives[@]}"; do
    awk -v p="$baseline" -v a="$a" -v b="$(m "$a-baseline")" -v t="$(m "$a")" \
      'BEGIN { printf "Baseline %s on %s: %.3f s, %.2f times this build\047s %.3f s\n", p, a, b, b / t, t }'
  done
fi
if [[ $html -eq 1 ]]; then
  for a in "${archives[@]}"; do
    awk -v a="$a" -v h="$(m "$a-html")" -v t="$(m "$a")" -v hc="$(c "$a-html")" -v tc="$(c "$a")" \
      'BEGIN { printf "With --html on %s: %.3f s, %.2f times without (CPU %.3f s, %.2f times)\n", a, h, h / t, hc, hc / tc }'
  done
fi
echo "All rounds (wall seconds):"
for name in "${names[@]}"; do printf '  %-18s %s\n' "$name" "${wall[$name]}"; done
if [[ $peers -eq 1 ]]; then
  echo "Peers on the coded data of the plain archive: sox $(m sox) s, ffmpeg $(m ffmpeg) s; tarnwell on the plain" \
    "archive is $(awk -v p="$(m sox)" -v t="$(m plain)" 'BEGIN { printf "%.2f", p / t }')x faster than sox and" \
    "$(awk -v p="$(m ffmpeg)" -v t="$(m plain)" 'BEGIN { printf "%.2f", p / t }')x faster than ffmpeg."
fi

echo
echo "Peak memory of tarnwell (maximum resident set):"
for archive in small.awd small.awd.clz plain.awd compressed.awd.clz tiny.awd; do
  clean
  kb=$( { /usr/bin/time -f '%M' "$tarnwell" "$archive" >/dev/null; } 2>&1 | tail -1)  # /usr/bin/time: peak memory
  printf '  %-20s %7s KB  (%s bytes)\n' "$archive" "$kb" "$(stat -c %s "$archive")"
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
      $NF ~ /^(openat|write|read|lseek|close|pwrite64|futex)$/ { calls[$NF] = $4 }
      END {
        line = sprintf("  %-16s %d samples, %d calls in all, %.2f per sample:", a, n, total, total / n)
        for (c in calls) line = line sprintf(" %s %.2f", c, calls[c] / n)
        print line
      }' strace.txt
  done
  rm -f strace.txt
fi
clean
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
