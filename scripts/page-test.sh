#!/usr/bin/env bash
# Tests the audition page in headless Chromium, on pages that tarnwell itself writes (--html): one over the
# example archives and a few hundred synthetic samples, with their WAV files, checked by tests/page/page_test.py
# against tarnwell's own listing (--json -l); the names that the page exports are fed back with --names and must
# name the files (tests/page/names_round_trip.py). Then the same checks, less playback, on a page of 100,000
# samples from tests/page/make_fixture.py, without WAV files. Screenshots (light and dark) go to build/page/.
# Installs Chromium, its driver and Selenium first (scripts/deps.sh page).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh build page
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tarnwell awdbuild >/dev/null
python=/usr/bin/python3  # Debian's, which has python3-selenium
out=$root/build/page
rm -rf "$out/run" "$out/big"
mkdir -p "$out/run"

cd "$out/run"
cp "$root"/examples/*.awd* .
"$root/build/tools/awdbuild" synth many.awd --coded-mb 1 --samples 300 --state 3 >/dev/null
# The example archives first, so that the screenshots show several archives, a sample playing a while and the
# "same as" flag, not only the first rows of the synthetic one.
archives=(sfx.awd music.awd.clz voice.awd.clz many.awd)
"$root/build/tarnwell" -q --html page.html -d out "${archives[@]}"
"$root/build/tarnwell" --json -l -d out "${archives[@]}" > list.json
"$python" "$root/tests/page/page_test.py" page.html list.json --export-names names.tsv \
  --screenshot "$out/screenshot.png" --dark-screenshot "$out/screenshot-dark.png"
"$root/build/tarnwell" -q --names names.tsv -d named "${archives[@]}"
"$root/build/tarnwell" --json -l --names names.tsv -d named "${archives[@]}" > named.json
"$python" "$root/tests/page/names_round_trip.py" named.json names.tsv
# Every file that the listing names is there.
"$python" -c 'import json, os, sys
doc = json.load(open("named.json", encoding="utf-8"))
missing = [s["path"] for a in doc["archives"] for s in a["samples"] if not os.path.exists(s["path"])]
sys.exit("files missing: %s" % missing[:3] if missing else 0)'

cd "$root"
"$python" tests/page/make_fixture.py "$out/big" --samples 100000 --archives 8 --no-wav
"$python" tests/page/page_test.py "$out/big/samples.html" "$out/big/expect.json" --no-wav
