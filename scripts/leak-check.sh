#!/usr/bin/env bash
# Runs tarnwell under Valgrind over a folder of a few hundred mixed files (archives plain and compressed, archives
# cut short at random lengths or with bytes after them, archives with a wrong Adler-32, files that are no
# archives) and checks that nothing leaks: no heap block lost and no file descriptor of the program's own left
# open at exit, after every archive and after the error that ends a run.
#
# Most damaged archives are extracted as far as they go, but some end the run (a directory cut short, a position
# past the end of a compressed archive's content, damaged zlib data). A quick run of each file alone sorts them:
# the folder of the long run holds every file that lets the run go on, and one that ends it, named to come last;
# the first few others that end a run are each run alone under Valgrind as well.
#   scripts/leak-check.sh [FILES_PER_KIND]    (default 40: about 330 files)
set -euo pipefail
cd "$(dirname "$0")/.."
per_kind=${1:-40}

bash scripts/deps.sh build leaks
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tarnwell awdbuild >/dev/null
tarnwell=$(pwd)/build/tarnwell
awdbuild=$(pwd)/build/tools/awdbuild
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n "${KEEP:-}" ]] && trap - EXIT
mkdir "$work/made" "$work/in" "$work/out" "$work/ends"
cd "$work/made"

RANDOM=7  # a fixed random state: the same folder on every run
"$awdbuild" wav a.wav tone --seconds 0.05 --rate 8000
"$awdbuild" wav b.wav noise --seconds 0.04 --rate 11025 --state 2
"$awdbuild" wav c.wav sweep --seconds 0.06 --rate 8000
"$awdbuild" wav d.wav stereo --seconds 0.03 --rate 8000

# Good archives of varied make-up, then damaged copies of each.
for ((i = 0; i < per_kind; i++)); do
  options=()
  case $((i % 4)) in
    1) options+=(--compress 9) ;;
    3) options+=(--compress 6) ;;
  esac
  case $((i % 5)) in
    0) options+=(a.wav b.wav) ;;
    1) options+=(--ex 5 a.wav --pass 2 c.wav --pass 3 d.wav) ;;
    2) options+=(--codec 3 b.wav --codec 2 a.wav) ;;
    3) options+=(--pass 3 d.wav --ex 0 c.wav) ;;
    4) options+=(--id 0x1000 c.wav --pass 2 a.wav b.wav) ;;
  esac
  name=$(printf 'good%03d.awd' "$i")
  "$awdbuild" build "$name" --name "s$i" "${options[@]}"
  size=$(stat -c %s "$name")
  for cut in 1 2 3; do
    head -c $((RANDOM % size)) "$name" > "$(printf 'cut%03d-%d.awd' "$i" "$cut")"
  done
  { cat "$name"; head -c $((RANDOM % 3000)) /dev/zero | tr '\0' 'j'; } > "$(printf 'tail%03d.awd' "$i")"
  if ((i % 4 % 2 == 1)); then
    cp "$name" "$(printf 'adler%03d.awd.clz' "$i")"
    printf '\x55' | dd of="$(printf 'adler%03d.awd.clz' "$i")" bs=1 seek=$((size - 1)) conv=notrunc status=none
  fi
  printf 'notes %d\n' "$i" > "$(printf 'text%03d.txt' "$i")"
  head -c $((RANDOM % 500)) /dev/urandom > "$(printf 'bytes%03d.bin' "$i")"
done
printf 'AWAD' > awad-only.awd
printf 'AW' > short.awd
: > empty.awd
printf '\0\0\0\0\x78\x01\0\0' > other-zlib.awd.clz

# Sort: the files that let a run go on, and those that end it.
cd "$work/out"
goes_on=0
for file in "$work"/made/*; do
  status=0
  "$tarnwell" "$file" > /dev/null 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    cp "$file" "$work/in/"
    goes_on=$((goes_on + 1))
  elif [[ $status -eq 1 ]]; then
    cp "$file" "$work/ends/"
  else
    echo "leak-check: $(basename "$file") ended with exit code $status" >&2
    exit 1
  fi
  rm -rf "$work"/out/*
done
ends=("$work"/ends/*)
[[ ${#ends[@]} -gt 0 ]] || { echo "leak-check: no file ends a run: the folder misses damaged archives" >&2; exit 1; }
cp "${ends[0]}" "$work/in/zz-ends-the-run.awd"
mkdir "$work/in/folder.awd"

# Checks one Valgrind log: no error, no leak, and every descriptor open at exit inherited from the caller.
failures=0
check_log() {
  local log=$1 what=$2
  local own
  own=$(awk '/Open (file|AF_UNIX socket) descriptor/ {fd = $0; getline; if ($0 !~ /inherited from parent/) print fd}' "$log")
  if ! grep -q "ERROR SUMMARY: 0 errors" "$log" || ! grep -Eq "All heap blocks were freed|definitely lost: 0 bytes" "$log" ||
    [[ -n "$own" ]]; then
    echo "leak-check: $what:" >&2
    grep -E "lost|ERROR SUMMARY|Open .*descriptor|FILE DESCRIPTORS" "$log" >&2 || true
    failures=$((failures + 1))
  fi
}
valgrind_run() {
  valgrind --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=definite,indirect,possible \
    --track-fds=yes --log-file="$1" "$tarnwell" "${@:2}"
}

began=$(date +%s)
status=0
valgrind_run "$work/long.log" "$work/in/*" > "$work/long.out" 2> "$work/long.err" || status=$?
archives=$(grep -c '^Processing ' "$work/long.out" || true)
written=$(find "$work/out" -name '*.wav' | wc -l)
echo "one run over $(ls "$work/in" | wc -l) files: $archives archives, $written files written, exit $status," \
  "$(( $(date +%s) - began )) s"
[[ $status -eq 1 ]] || { echo "leak-check: the run should end with the last file's error" >&2; failures=$((failures + 1)); }
check_log "$work/long.log" "the run over the folder"

rm -rf "$work"/out/*
alone=0
for file in "${ends[@]:1:8}"; do
  valgrind_run "$work/alone.log" "$file" > /dev/null 2>&1 || true
  check_log "$work/alone.log" "$(basename "$file") alone"
  alone=$((alone + 1))
done
echo "$alone archives that end a run, each alone: checked"
[[ $failures -eq 0 ]] || exit 1
echo "leak-check: no leaks, no descriptors left open ($goes_on files let the run go on, ${#ends[@]} end it)"
