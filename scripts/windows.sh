#!/usr/bin/env bash
# The Windows build: cross-builds tarnwell.exe, its tests and the tools for 64-bit Windows with MinGW-w64
# (build-windows/, toolchain cmake/mingw-w64.cmake) and runs every test under Wine, in a Wine prefix of its own
# inside the build folder. Then both builds, Linux and Windows, extract the example archives: every file they
# write must be the same, byte for byte and by name, and what they print the same apart from the separator in
# paths and the line ends (LF on Linux, CR LF on Windows). The Wine server of the prefix is stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh build test windows
build=$root/build-windows
wine=/usr/lib/wine/wine64
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
# No prompts to install Wine's .NET and HTML engines into the new prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
mkdir -p "$WINEPREFIX"

# One Wine server for the whole run: every program of the build and the tests attaches to it. A server that an
# earlier run left in this prefix (the prefix is this build folder's own) is stopped first.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
began=$SECONDS
"$wine" wineboot --init >/dev/null 2>&1
echo "Wine prefix ready in $((SECONDS - began)) s: $WINEPREFIX"
# Windows' administrative share of drive C: (\\localhost\C$), where the tests try a shared output folder: Wine
# finds a share \\HOST\SHARE in dosdevices/unc/HOST/SHARE.
mkdir -p "$WINEPREFIX/dosdevices/unc/localhost"
ln -sfn "$WINEPREFIX/drive_c" "$WINEPREFIX/dosdevices/unc/localhost/c\$"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build "$build" -j2
# Now and then Wine fails to start a test's process at all (no output, a hundredth of a second): a test that fails
# runs once more, so that only a failure that repeats fails the step.
ctest --test-dir "$build" --output-on-failure -j2 --repeat until-pass:2

# The example archives through both builds.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tarnwell >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"; /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
mkdir "$work/linux" "$work/windows"
(cd "$work/linux" && "$root/build/tarnwell" "$root/examples/*" > ../linux.txt)
# The Windows build is given the same folder as Windows writes it: Z: is the host's root under Wine.
pattern="Z:${root//\//\\}\\examples\\*"
(cd "$work/windows" && "$wine" "$build/tarnwell.exe" "$pattern" > ../windows.txt)

failed=0
if ! diff -r "$work/linux" "$work/windows"; then
  echo "windows.sh: the two builds wrote different files" >&2
  failed=1
fi
lines=$(wc -l < "$work/windows.txt")
crlf=$(grep -c $'\r$' "$work/windows.txt" || true)
if [[ "$crlf" -ne "$lines" ]]; then
  echo "windows.sh: $((lines - crlf)) of the Windows build's $lines lines do not end with CR LF" >&2
  failed=1
fi
if ! diff <(sed 's/\r$//' "$work/windows.txt" | tr '\\' '/') "$work/linux.txt"; then
  echo "windows.sh: the two builds printed different text (beyond separators and line ends)" >&2
  failed=1
fi
[[ $failed -eq 0 ]] || exit 1
echo "windows.sh: the example archives give the same $(find "$work/linux" -name '*.wav' | wc -l) files on both" \
  "builds, and the same $lines lines of text apart from separators and line ends"
