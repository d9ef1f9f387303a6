#!/usr/bin/env bash
# Rebuilds the example archives in examples/ from audio that awdbuild synthesises (tones, sweeps, noise bursts,
# chords, stereo), then extracts them with tarnwell and prints how close each extracted file comes to its
# source: the signal-to-noise ratio in dB of IMA ADPCM coding followed by tarnwell's decoding.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target awdbuild tarnwell >/dev/null
awdbuild=$(pwd)/build/tools/awdbuild
tarnwell=$(pwd)/build/tarnwell
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sources: name, then awdbuild wav arguments.
wav() { "$awdbuild" wav "$work/$1.wav" "${@:2}"; }
wav tone      tone   --freq 440 --seconds 1
wav sweep     sweep  --freq 100 --to 3200 --seconds 1.5
wav noise     noise  --seconds 1 --state 7
wav chord     chord  --freq 220 --seconds 1
wav stereo    stereo --freq 330 --seconds 2 --rate 44100
wav pad       chord  --freq 110 --seconds 2
wav low       tone   --freq 180 --seconds 1 --rate 11025
wav chirp     sweep  --freq 300 --to 2400 --seconds 0.8 --rate 11025

mkdir -p examples
rm -f examples/*.awd examples/*.awd.clz
# sfx: four one-channel samples of pass 1.
(cd "$work" && "$awdbuild" build sfx.awd --name sfx --id 0x1000 tone.wav sweep.wav noise.wav chord.wav)
# music: a stereo stream in pass 2 and a chord stream in pass 3, compressed (zlib header 0x78 0xDA).
(cd "$work" && "$awdbuild" build music.awd.clz --compress 9 --name music --pass 2 --id 0x2000 stereo.wav --pass 3 --id 0x3000 pad.wav)
# voice: entries with "EX" tags, one sample in each pass, compressed (zlib header 0x78 0x9C).
(cd "$work" && "$awdbuild" build voice.awd.clz --compress 6 --name voice --ex 12 --id 0x4000 low.wav --pass 2 chirp.wav \
  --pass 3 --ex 0 tone.wav)
cp "$work"/sfx.awd "$work"/music.awd.clz "$work"/voice.awd.clz examples/
ls -l examples

# Extract and compare every file with its source.
mkdir "$work/out"
(cd "$work/out" && "$tarnwell" ../sfx.awd ../music.awd.clz ../voice.awd.clz >/dev/null)
echo "SNR of the extracted files against their sources (dB):"
snr() { printf '  %-32s %s\n' "$2" "$("$awdbuild" snr "$work/$1.wav" "$work/out/$2")"; }
snr tone   sfx_samples_srd/00001000.wav
snr sweep  sfx_samples_srd/00001001.wav
snr noise  sfx_samples_srd/00001002.wav
snr chord  sfx_samples_srd/00001003.wav
snr stereo music_streams_std/00002000.wav
snr pad    music_streams_scd/00003000.wav
snr low    voice_samples_srd/00004000.wav
snr chirp  voice_streams_std/00004001.wav
snr tone   voice_streams_scd/00004002.wav
