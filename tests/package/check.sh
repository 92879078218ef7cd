#!/usr/bin/env bash
# check.sh: makes the four packages from build/linux and build/windows (the Debian package and
# the RPM of the Linux program, the zip and the installer of the Windows one), checks what each
# holds, starts the program from each, then builds both programs again from a copy of the
# sources in another folder and compares the .deb and the zip byte for byte.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
failures=0
passed=0
fail() { echo "package: $*" >&2; failures=$((failures + 1)); }
# Each artefact's checks: begin, then done_with NAME, which counts it passed if nothing failed.
begin() { failures_before=$failures; }
done_with() {
  if [ $failures -eq $failures_before ]; then
    echo "package: $1 passed"; passed=$((passed + 1))
  else
    echo "package: $1 failed"
  fi
}
xvfb() { xvfb-run -a -s "-screen 0 1024x768x24" "$@"; }

# Every file each package installs, one a line.
linux_files=(
  usr/bin/ozmirel
  usr/libexec/ozmirel/ozmirel-worker
  usr/share/applications/org.example.Ozmirel.desktop
  usr/share/metainfo/org.example.Ozmirel.metainfo.xml
  usr/share/icons/hicolor/16x16/apps/org.example.Ozmirel.png
  usr/share/icons/hicolor/32x32/apps/org.example.Ozmirel.png
  usr/share/icons/hicolor/48x48/apps/org.example.Ozmirel.png
  usr/share/man/man1/ozmirel.1.gz
  usr/share/man/ru/man1/ozmirel.1.gz
  usr/share/doc/ozmirel/copyright
  usr/share/doc/ozmirel/changelog.gz
)
windows_files=(
  LICENSE.txt
  README.txt
  THIRD-PARTY-NOTICES.txt
  ozmirel.exe
)
sorted() { printf '%s\n' "$@" | sort; }
files_under() { (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | sort; }
# The folders a Linux package owns: those named after the program (usr/share/doc/ozmirel, ...).
own_dirs() { printf '%s\n' "$@" | xargs -n1 dirname | grep -E '(^|/)ozmirel$' | sort -u; }

# check_linux_root ROOT NAME: what an unpacked Linux package holds, and the program started from it.
check_linux_root() {
  local root=$1 name=$2 size got
  got=$(files_under "$root")
  [ "$got" = "$(sorted "${linux_files[@]}")" ] ||
    fail "$name holds other files than expected: $(diff <(sorted "${linux_files[@]}") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
  desktop-file-validate "$root/usr/share/applications/org.example.Ozmirel.desktop" || fail "$name: desktop entry"
  appstreamcli validate --strict --no-net "$root/usr/share/metainfo/org.example.Ozmirel.metainfo.xml" >/dev/null ||
    fail "$name: the metainfo does not validate (appstreamcli validate --strict --no-net)"
  for size in 16 32 48; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.example.Ozmirel.png")
    [ "$got" = "${size}x${size}" ] || fail "$name: the ${size}px icon is $got"
  done
  grep -q 'License: MIT' "$root/usr/share/doc/ozmirel/copyright" || fail "$name: no MIT licence text"
  # The one tests/docs/check.sh compares with the toolchain's copyright files.
  cmp -s "$root/usr/share/doc/ozmirel/copyright" build/linux/doc/copyright ||
    fail "$name: the copyright file is not build/linux/doc/copyright"
  # The clean-out worker where the installed program looks for it, and working from there.
  answer=$("$root/usr/libexec/ozmirel/ozmirel-worker" 16777216 --verify </dev/null)
  [ "$answer" = "+" ] || fail "$name: the installed clean-out worker answered '$answer' for 16 MiB"
  xvfb tests/package/smoke.sh "$root/usr/bin/ozmirel" || fail "$name: the installed Linux program failed its smoke run"
}

# --- The Linux packages
rm -rf build/linux/package
(cd build/linux && cpack -G "DEB;RPM" >/dev/null) || fail "cpack DEB and RPM failed"
deb=$(ls build/linux/package/ozmirel_*.deb 2>/dev/null | head -n 1)
begin
if [ -n "$deb" ]; then
  version=$(dpkg-deb -f "$deb" Version)
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libqt6widgets6 libc6 qt6-qpa-plugins; do
    grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  # Errors and warnings fail (the manual pages' groff messages among them); notes do not.
  report=$(lintian --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds fault with $(basename "$deb"): $(grep -v 'root privileges' <<<"$report")"
  root=build/linux/package/deb-root
  rm -rf "$root" && dpkg -x "$deb" "$root" || fail "dpkg -x failed"
  zcat "$root/usr/share/doc/ozmirel/changelog.gz" | head -n 1 | grep -qF "ozmirel ($version)" ||
    fail "the changelog's last entry is not version $version"
  metainfo=$root/usr/share/metainfo/org.example.Ozmirel.metainfo.xml
  grep -q "<release version=\"$version\" date=" "$metainfo" || fail "the metainfo has no release $version"
  # Each screenshot the metainfo names is one of docs/, at the size it gives.
  shots=0
  while read -r width height url; do
    shots=$((shots + 1))
    shot=docs/$(basename "$url")
    [ "$(identify -format '%w %h' "$shot" 2>/dev/null)" = "$width $height" ] ||
      fail "the metainfo's screenshot $url is not $shot at ${width}x$height"
  done < <(sed -nE 's|.*<image type="source" width="([0-9]+)" height="([0-9]+)">([^<]+)</image>.*|\1 \2 \3|p' "$metainfo")
  [ $shots -gt 0 ] || fail "the metainfo shows no screenshot"
  check_linux_root "$root" "$(basename "$deb")"
  done_with "$(basename "$deb")"
else
  fail "no Debian package was made"
fi

rpm=$(ls build/linux/package/ozmirel-*.rpm 2>/dev/null | head -n 1)
begin
if [ -n "$rpm" ]; then
  [ "$(rpm -qp --qf '%{LICENSE}' "$rpm")" = MIT ] || fail "the RPM's licence is not MIT"
  # Its list: the same files as the .deb's, and no folder the system owns.
  got=$(rpm -qpl "$rpm" | sed 's|^/||' | sort)
  [ "$got" = "$(sorted "${linux_files[@]}" $(own_dirs "${linux_files[@]}"))" ] ||
    fail "the RPM lists: $(echo $got)"
  rpm -qpL "$rpm" | grep -qx /usr/share/doc/ozmirel/copyright || fail "the RPM marks no licence file"
  requires=$(rpm -qpR "$rpm")
  for lib in 'libQt6Widgets.so.6()(64bit)' 'libQt6Gui.so.6()(64bit)' 'libc.so.6()(64bit)'; do
    grep -qxF "$lib" <<<"$requires" || fail "the RPM does not require $lib: $(echo $requires)"
  done
  root=build/linux/package/rpm-root
  rm -rf "$root" && mkdir -p "$root" &&
    (cd "$root" && rpm2cpio "$top/$rpm" | cpio -idm --quiet) || fail "rpm2cpio failed"
  check_linux_root "$root" "$(basename "$rpm")"
  done_with "$(basename "$rpm")"
else
  fail "no RPM was made"
fi

# The README's install and remove commands as a user pastes them, on a scratch system.
begin
tests/docs/install.sh build/linux/package/readme-root || fail "the README's install commands failed"
done_with "the README's install commands"

# --- The Windows packages
rm -rf build/windows/package
(cd build/windows && cpack -G "ZIP;NSIS" >/dev/null) || fail "cpack ZIP and NSIS failed"
zip=$(ls build/windows/package/ozmirel-*-win32.zip 2>/dev/null | head -n 1)
begin
if [ -n "$zip" ]; then
  # In name order, as the reproducible archive has them.
  listing=$(unzip -Z1 "$zip")
  [ "$listing" = "$(sorted "${windows_files[@]}")" ] || fail "the zip holds, in this order: $(echo $listing)"
  root=build/windows/package/root
  rm -rf "$root" && mkdir -p "$root" && unzip -q "$zip" -d "$root" || fail "unzip failed"
  dlls=$(i686-w64-mingw32-objdump -p "$root/ozmirel.exe" | awk '/DLL Name/ {print tolower($3)}' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|msvcrt.dll|advapi32.dll|shell32.dll|ole32.dll|\
      oleaut32.dll|oleacc.dll|uxtheme.dll|msimg32.dll|winmm.dll|uuid.dll) ;;
      *) fail "ozmirel.exe needs $dll, which Windows does not ship" ;;
    esac
  done
  grep -q '^MIT License' "$root/LICENSE.txt" || fail "the zip's LICENSE.txt is not the MIT licence"
  for part in mingw-w64 winpthreads libstdc++ 'GCC RUNTIME LIBRARY EXCEPTION'; do
    grep -q "$part" "$root/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt does not name $part"
  done
  cmp -s "$root/THIRD-PARTY-NOTICES.txt" build/windows/doc/THIRD-PARTY-NOTICES.txt ||
    fail "the zip's THIRD-PARTY-NOTICES.txt is not build/windows/doc/THIRD-PARTY-NOTICES.txt"
  xvfb tests/package/smoke.sh scripts/wine-run.sh "$root/ozmirel.exe" ||
    fail "the unzipped Windows program failed its smoke run"
  done_with "$(basename "$zip")"
else
  fail "no Windows zip was made"
fi

setup=$(ls build/windows/package/ozmirel-*-win32-setup.exe 2>/dev/null | head -n 1)
begin
if [ -n "$setup" ]; then
  xvfb tests/package/installer.sh "$setup" "${windows_files[@]}" || fail "the installer failed its checks"
  done_with "$(basename "$setup")"
else
  fail "no Windows installer was made"
fi

# --- Reproducible: the same sources, copied elsewhere with new file times and built again a
# little later in folders of other names and depths, give the same .deb and zip.
again=build/repro
rm -rf "$again" && mkdir -p "$again/src" || fail "no folder for the second build"
git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf - | tar -xmf - -C "$again/src"
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)  # the copy is no git repository
for preset in linux windows; do
  begin
  dir=$again/src/out/again/$preset
  if (cd "$again/src" && cmake --preset "$preset" -B "out/again/$preset" >/dev/null &&
      cmake --build "out/again/$preset" -j "$(nproc)" >/dev/null); then
    first=$(ls build/$preset/package/*.deb build/$preset/package/*.zip 2>/dev/null)
    generator=$([ $preset = linux ] && echo DEB || echo ZIP)
    (cd "$dir" && cpack -G $generator >/dev/null) || fail "cpack $generator failed in $dir"
    for one in $first; do
      two=$dir/package/$(basename "$one")
      if cmp -s "$one" "$two"; then
        echo "package: $(basename "$one") is the same byte for byte when built again in $dir"
      else
        fail "$(basename "$one") differs when built again in $dir ($(cmp "$one" "$two" 2>&1))"
      fi
    done
  else
    fail "the second build of $preset failed"
  fi
  done_with "the second build of $preset"
done

echo "package: $passed passed, $failures failures"
[ $failures -eq 0 ]
