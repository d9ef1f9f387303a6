#!/usr/bin/env bash
# Makes the release packages and tries each one as a user would:
#   build-package/packages/  tarnwell_<version>_amd64.deb and tarnwell-<version>-linux-x86_64.tar.gz, from a Linux
#                            release build of their own (build-package/);
#   build-windows/packages/  tarnwell-<version>-win64.zip, from the Windows build (build-windows/, as
#                            scripts/windows.sh makes it; only the program is built here).
# Then: the .deb is installed with dpkg, its program and manual page are found, and it is removed again (as root,
# and only when no tarnwell package is installed already); the program of the .tar.gz and the one of the .zip
# (under Wine) extract the example archives, and must write the same files and print the same text as
# scripts/windows.sh asks of the two builds. Each package's name, size and contents are printed. A second run
# only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh build windows package
linux_build=$root/build-package
windows_build=$root/build-windows
wine=/usr/lib/wine/wine64
export WINEPREFIX=$windows_build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="

work=$(mktemp -d)
installed_deb=0
cleanup() {
  if [[ $installed_deb -eq 1 ]]; then
    dpkg -r tarnwell >/dev/null || true
  fi
  rm -rf "$work"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "package.sh: $*" >&2
  exit 1
}

echo "== the icon is what packaging/make_icon.py draws"
/usr/bin/python3 packaging/make_icon.py --check packaging/tarnwell.ico

echo "== Linux packages"
cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWELL_TESTS=OFF >/dev/null
cmake --build "$linux_build" -j2 --target tarnwell tarnwell_package_files
rm -rf "$linux_build/packages"
cpack --config "$linux_build/CPackConfig.cmake" >/dev/null

echo "== Windows package"
# The Windows build's message packer runs under Wine while the program is built (see scripts/windows.sh).
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p
"$wine" wineboot --init >/dev/null 2>&1
cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  >/dev/null
cmake --build "$windows_build" -j2 --target tarnwell
rm -rf "$windows_build/packages"
cpack --config "$windows_build/CPackConfig.cmake" >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
deb=$linux_build/packages/tarnwell_${version}_$(dpkg --print-architecture).deb
tarball=$linux_build/packages/tarnwell-$version-linux-$(uname -m).tar.gz
zip=$windows_build/packages/tarnwell-$version-win64.zip
for package in "$deb" "$tarball" "$zip"; do
  [[ -f "$package" ]] || fail "not made: $package"
done

echo "== the .deb"
expected_version="Quillmere AWD->WAV converter v$version"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Section) == sound ]] || fail ".deb: Section is $(field Section), not sound"
[[ $(field Depends) == *libc6* ]] || fail ".deb: Depends does not name libc6: $(field Depends)"
if [[ $(id -u) -ne 0 ]]; then
  echo "package.sh: not root: the .deb is not installed to be tried" >&2
elif [[ $(dpkg-query -W -f='${Status}' tarnwell 2>/dev/null || true) == *"ok installed"* ]]; then
  echo "package.sh: a tarnwell package is installed already: the .deb is not tried over it" >&2
else
  installed_deb=1
  dpkg -i "$deb" >/dev/null
  [[ $(/usr/bin/tarnwell --version) == "$expected_version" ]] || fail ".deb: /usr/bin/tarnwell --version is wrong"
  [[ $(readelf -S /usr/bin/tarnwell) != *.symtab* ]] || fail ".deb: /usr/bin/tarnwell is not stripped"
  manual=$(man -w tarnwell)
  [[ $manual == /usr/share/man/man1/tarnwell.1.gz ]] || fail ".deb: man -w tarnwell gives $manual"
  dpkg -r tarnwell >/dev/null
  installed_deb=0
  [[ ! -e /usr/bin/tarnwell ]] || fail ".deb: /usr/bin/tarnwell is still there after dpkg -r"
  echo "installed: /usr/bin/tarnwell --version gives '$expected_version', man -w gives $manual; removed"
fi

echo "== the .zip's program"
unzip -q "$zip" -d "$work/zip"
exe=$work/zip/tarnwell-$version-win64/tarnwell.exe
[[ -f "$exe" ]] || fail ".zip: no tarnwell-$version-win64/tarnwell.exe"
[[ $(x86_64-w64-mingw32-objdump -h "$exe") != *.debug* ]] || fail ".zip: tarnwell.exe is not stripped"
resources=$(wrestool -l "$exe")
for kind in group_icon version; do
  grep -q "type=$kind" <<< "$resources" || fail ".zip: tarnwell.exe has no $kind resource"
done
grep -q -- '--type=24 --name=1 ' <<< "$resources" || fail ".zip: tarnwell.exe has no manifest"
manifest=$(wrestool -x --raw --type=24 --name=1 "$exe")
grep -q '<longPathAware[^>]*>true</longPathAware>' <<< "$manifest" || fail ".zip: the manifest is not long-path aware"
strings=$(x86_64-w64-mingw32-strings -el "$exe")
for value in FileVersion ProductVersion; do
  grep -A1 -x "$value" <<< "$strings" | tail -1 | grep -qx "$version" || fail ".zip: $value is not $version"
done
for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  file=$work/zip/tarnwell-$version-win64/$text
  [[ -f "$file" ]] || fail ".zip: no $text"
  [[ $(grep -c $'\r$' "$file") -eq $(wc -l < "$file") ]] || fail ".zip: $text has lines without CR LF"
done

echo "== the .tar.gz's and the .zip's programs on the example archives"
tar -xzf "$tarball" -C "$work"
[[ $(readelf -S "$work/tarnwell-$version-linux-$(uname -m)/bin/tarnwell") != *.symtab* ]] ||
  fail ".tar.gz: bin/tarnwell is not stripped"
mkdir "$work/linux" "$work/windows"
status=0
(cd "$work/linux" && "$work/tarnwell-$version-linux-$(uname -m)/bin/tarnwell" "$root/examples/*" > ../linux.txt) ||
  status=$?
[[ $status -eq 0 ]] || fail ".tar.gz: tarnwell ended with exit code $status"
pattern="Z:${root//\//\\}\\examples\\*"
(cd "$work/windows" && "$wine" "$exe" "$pattern" > ../windows.txt) || status=$?
[[ $status -eq 0 ]] || fail ".zip: tarnwell.exe ended with exit code $status"
wavs=$(find "$work/linux" -name '*.wav' | wc -l)
[[ $wavs -gt 0 ]] || fail "the examples gave no WAV file"
diff -r "$work/linux" "$work/windows" || fail "the two packages' programs wrote different files"
diff <(sed 's/\r$//' "$work/windows.txt" | tr '\\' '/') "$work/linux.txt" ||
  fail "the two packages' programs printed different text (beyond separators and line ends)"
echo "both wrote the same $wavs WAV files and printed the same $(wc -l < "$work/linux.txt") lines"

echo "== packages"
show() {
  echo "$(basename "$1")  $(stat -c %s "$1") bytes"
  "${@:2}" | sed 's/^/    /'
}
show "$deb" dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Architecture Section Depends | sed 's/^/    /'
show "$tarball" tar -tvzf "$tarball"
show "$zip" unzip -l "$zip"
echo "tarnwell.exe: $(stat -c %s "$exe") bytes; $(x86_64-w64-mingw32-objdump -p "$exe" | grep -c 'DLL Name') DLLs:" \
  "$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
