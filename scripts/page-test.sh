#!/usr/bin/env bash
# Tests the audition page (src/driver/audition_page.html) in headless Chromium: makes a fake output tree of a
# few hundred samples with WAV files and a page over it, runs tests/page/page_test.py on it (saving light and
# dark screenshots in build/page/), then the same checks, less playback, on a page of 100,000 samples without
# WAV files. Installs Chromium, its driver and Selenium first (scripts/deps.sh page).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh page
python=/usr/bin/python3  # Debian's, which has python3-selenium
out=build/page

"$python" tests/page/make_fixture.py "$out/small" --samples 200
"$python" tests/page/page_test.py "$out/small/samples.html" "$out/small/expect.json" \
  --screenshot "$out/screenshot.png" --dark-screenshot "$out/screenshot-dark.png"

"$python" tests/page/make_fixture.py "$out/big" --samples 100000 --archives 8 --no-wav
"$python" tests/page/page_test.py "$out/big/samples.html" "$out/big/expect.json" --no-wav
