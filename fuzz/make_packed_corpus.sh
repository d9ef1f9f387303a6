#!/usr/bin/env bash
# Makes a starting corpus for packed_decoder_fuzz: packed streams of varied inputs, made with packcodec, each
# behind the one byte that picks the reader's chunk size (0: whole chunks).
#   fuzz/make_packed_corpus.sh BUILD_DIR CORPUS_DIR
set -euo pipefail
build=${1:?usage: make_packed_corpus.sh BUILD_DIR CORPUS_DIR}
corpus=${2:?usage: make_packed_corpus.sh BUILD_DIR CORPUS_DIR}
here=$(cd "$(dirname "$0")" && pwd)
packcodec="$build/tools/packcodec"
mkdir -p "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: > "$work/empty"
printf 'a' > "$work/one"
head -c 300 /dev/zero > "$work/zeros"
printf 'abcabcabcabd%.0s' {1..40} > "$work/repeats"
head -c 2000 /dev/urandom > "$work/random"
cat "$here/../src/messages/"*.cpp > "$work/sources.txt"  # not piped: head would cut cat off
head -c 6000 "$work/sources.txt" > "$work/text"
rm "$work/sources.txt"
cat "$here/../tools/message_packer/message_texts.h" > "$work/messages"
head -c 34000 /dev/urandom | tr -dc 'a-d' > "$work/letters" || true

for input in "$work"/*; do
  [[ -f "$input" && "$input" != *.pk ]] || continue
  "$packcodec" encode "$input" "$input.pk" > /dev/null
  name=$(basename "$input")
  for chunk in '\x00' '\x01' '\x07'; do
    { printf "$chunk"; cat "$input.pk"; } > "$corpus/$name-$(printf "$chunk" | od -An -tu1 | tr -d ' ')"
  done
done
echo "corpus: $(ls "$corpus" | wc -l) files in $corpus"
