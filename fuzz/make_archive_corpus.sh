#!/usr/bin/env bash
# Makes the starting corpora of archive_fuzz and decompression_stream_fuzz from small archives that awdbuild
# builds: plain and compressed (both recognised zlib headers), one and two channels, "EX" tags, a codec that is
# not decoded, all three passes, and an archive with no entries.
#   fuzz/make_archive_corpus.sh BUILD_DIR ARCHIVE_CORPUS DECOMPRESSION_CORPUS
# The decompression corpus holds the zlib streams of the compressed archives (their prefix dropped) behind a
# few scripts of reads, rewinds and seeks (see decompression_stream_fuzz.cpp for the layout).
set -euo pipefail
build=${1:?usage: make_archive_corpus.sh BUILD_DIR ARCHIVE_CORPUS DECOMPRESSION_CORPUS}
archives=${2:?usage: make_archive_corpus.sh BUILD_DIR ARCHIVE_CORPUS DECOMPRESSION_CORPUS}
streams=${3:?usage: make_archive_corpus.sh BUILD_DIR ARCHIVE_CORPUS DECOMPRESSION_CORPUS}
awdbuild="$(cd "$build" && pwd)/tools/awdbuild"
mkdir -p "$archives" "$streams"
archives=$(cd "$archives" && pwd)
streams=$(cd "$streams" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Short sources keep the inputs small: a few dozen coded bytes each.
"$awdbuild" wav tone.wav tone --seconds 0.01 --rate 8000
"$awdbuild" wav noise.wav noise --seconds 0.008 --rate 8000 --state 3
"$awdbuild" wav sweep.wav sweep --seconds 0.02 --rate 4000 --freq 200
"$awdbuild" wav stereo.wav stereo --seconds 0.005 --rate 8000

build() { "$awdbuild" build "$@"; }
build one.awd tone.wav
build two.awd --id 0x10 tone.wav noise.wav
build passes.awd tone.wav --pass 2 sweep.wav --pass 3 noise.wav
build tagged.awd --ex 3 tone.wav --ex 0 --pass 2 stereo.wav
build codec.awd --codec 3 noise.wav --codec 2 tone.wav
build stereo.awd --pass 3 stereo.wav tone.wav
"$awdbuild" empty empty.awd
for level in 9 6; do
  build "one-$level.awd.clz" --compress "$level" tone.wav
  build "passes-$level.awd.clz" --compress "$level" tone.wav --pass 2 sweep.wav --pass 3 --ex 2 noise.wav
  build "codec-$level.awd.clz" --compress "$level" --codec 3 noise.wav --codec 2 --pass 2 stereo.wav
done
cp ./*.awd ./*.awd.clz "$archives/"

# Scripts: byte 0 the source's largest read (0: any), byte 1 the number of operations, then 3 bytes each.
#   read all; read in pieces after a skip; rewind-and-seek accesses back and forth; refused seeks in between.
scripts=(
  '\x00\x01\x00\xff\x0f'
  '\x07\x04\x00\x10\x00\x04\x20\x00\x00\x08\x00\x02\x00\x00'
  '\x00\x05\x01\x40\x00\x01\x08\x00\x03\x04\x00\x01\x30\x00\x07\x00\x00'
  '\x01\x06\x01\x60\x00\x05\x01\x00\x06\x00\x00\x01\x10\x00\x04\x08\x00\x00\x00\x01'
)
for clz in ./*.awd.clz; do
  tail -c +5 "$clz" > stream
  for i in "${!scripts[@]}"; do
    { printf "${scripts[$i]}"; cat stream; } > "$streams/$(basename "$clz" .awd.clz)-$i"
  done
done
echo "corpus: $(ls "$archives" | wc -l) archives in $archives, $(ls "$streams" | wc -l) streams in $streams"
