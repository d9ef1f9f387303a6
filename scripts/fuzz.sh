#!/usr/bin/env bash
# Runs every libFuzzer target of build-san/ (made by scripts/sanitize.sh) for a bounded time, one after the
# other, with AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any finding: a crash, a sanitizer
# report, a broken check of the target, a leak, a slow input (over 20 s) or memory over 2 GB; the input that
# shows it is kept in build-san/fuzz-findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     SECONDS per target (default 60); all targets by default
# The corpus that fuzzing grows is kept in build-san/fuzz-corpus/<target>/ and used again by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=$(pwd)/build-san
[[ -d "$build/fuzz" ]] || { echo "fuzz.sh: build the targets first (scripts/sanitize.sh)" >&2; exit 2; }
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] ||
  targets=(archive_fuzz decompression_stream_fuzz packed_decoder_fuzz packed_roundtrip_fuzz)

start=$build/fuzz-start
rm -rf "$start"
bash fuzz/make_archive_corpus.sh "$build" "$start/archive_fuzz" "$start/decompression_stream_fuzz" >/dev/null
bash fuzz/make_packed_corpus.sh "$build" "$start/packed_decoder_fuzz" >/dev/null
cp -r "$start/packed_decoder_fuzz" "$start/packed_roundtrip_fuzz"
# Inputs that once showed a fault start every run too.
for target in "${targets[@]}"; do
  if [[ -d fuzz/regressions/$target ]]; then mkdir -p "$start/$target" && cp fuzz/regressions/"$target"/* "$start/$target"/; fi
done

findings=$build/fuzz-findings
mkdir -p "$findings"
# The archive target makes its output folders in the working directory.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for target in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$target
  mkdir -p "$corpus"
  log=$build/fuzz-$target.log
  began=$(date +%s)
  status=0
  (cd "$scratch" && "$build/fuzz/$target" "$corpus" "$start/$target" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-") >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: $(( $(date +%s) - began )) s, ${runs:-?} runs, corpus $(ls "$corpus" | wc -l) files, exit $status"
  if [[ $status -ne 0 ]]; then
    failed+=("$target")
    grep -E "ERROR|runtime error|SUMMARY|Test unit written|deadly signal" "$log" | head -20 || true
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: findings in ${failed[*]} (logs in $build/fuzz-*.log, inputs in $findings)" >&2
  exit 1
fi
