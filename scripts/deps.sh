#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs: "build" (the program), "test" (the test suite and its
# checks), "bench" (the benchmarks), "fuzz" (clang and its sanitizer and libFuzzer runtimes, for the fuzz
# targets and the sanitized tests), "leaks" (Valgrind, for the leak check), "windows" (MinGW-w64 with zlib, Wine
# and GoogleTest's sources, for the Windows build and its tests under Wine), "package" (what scripts/package.sh
# uses to make the release packages and try them), "page" (headless Chromium, its WebDriver and Selenium for
# Debian's python3, for the tests of the audition page). Run as root it installs what is missing with apt-get;
# otherwise it prints the command to run.
set -euo pipefail

packages=(cmake ninja-build g++ zlib1g-dev nlohmann-json3-dev)
for purpose in "$@"; do
  case "$purpose" in
    build) ;;
    # sox: an independent reader of the WAV files written; python3: reads the JSON output back; mandoc: checks the
    # manual page
    test) packages+=(libgtest-dev libgmock-dev sox python3 mandoc) ;;
    bench) packages+=(libbenchmark-dev sox ffmpeg strace time) ;;  # sox, ffmpeg: timing peers of bench/e2e.sh
    fuzz) packages+=(clang libclang-rt-dev) ;;
    leaks) packages+=(valgrind) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest) ;;
    # dpkg-dev: dpkg-shlibdeps computes the .deb's Depends; man-db: man -w finds the installed manual page;
    # icoutils: wrestool lists the resources of tarnwell.exe; unzip; python3: checks the icon against its script
    package) packages+=(dpkg-dev man-db icoutils unzip python3) ;;
    page) packages+=(chromium chromium-driver python3-selenium) ;;
    *) echo "deps.sh: unknown purpose $purpose" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
