#!/usr/bin/env bash
# check.sh: builds the Debian package and the Windows zip from build/linux and build/windows,
# checks what they hold, unpacks each into a scratch root and starts the program from there.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
status=0
fail() { echo "package: $*" >&2; status=1; }
xvfb() { xvfb-run -a -s "-screen 0 1024x768x24" "$@"; }

# --- Debian package
rm -rf build/linux/package
(cd build/linux && cpack -G DEB >/dev/null) || fail "cpack DEB failed"
deb=$(ls build/linux/package/ozmirel_*.deb 2>/dev/null | head -n 1)
if [ -n "$deb" ]; then
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in ./usr/bin/ozmirel ./usr/libexec/ozmirel/ozmirel-worker \
              ./usr/share/applications/org.example.Ozmirel.desktop \
              ./usr/share/metainfo/org.example.Ozmirel.metainfo.xml \
              ./usr/share/icons/hicolor/16x16/apps/org.example.Ozmirel.png \
              ./usr/share/icons/hicolor/32x32/apps/org.example.Ozmirel.png \
              ./usr/share/icons/hicolor/48x48/apps/org.example.Ozmirel.png; do
    grep -qxF "$path" <<<"$contents" || fail "$deb lacks $path"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libqt6widgets6 libc6 qt6-qpa-plugins; do
    grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  root=build/linux/package/root
  rm -rf "$root" && dpkg -x "$deb" "$root" || fail "dpkg -x failed"
  desktop-file-validate "$root/usr/share/applications/org.example.Ozmirel.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Ozmirel.metainfo.xml" >/dev/null ||
    fail "metainfo does not validate"
  for size in 16 32 48; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/org.example.Ozmirel.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
  done
  # The clean-out worker where the installed program looks for it, and working from there.
  answer=$("$root/usr/libexec/ozmirel/ozmirel-worker" 16777216 --verify </dev/null)
  [ "$answer" = "+" ] || fail "the installed clean-out worker answered '$answer' for 16 MiB"
  xvfb tests/package/smoke.sh "$root/usr/bin/ozmirel" || fail "the installed Linux program failed its smoke run"
  echo "package: $(basename "$deb") checked"
else
  fail "no Debian package was made"
fi

# --- Windows zip
rm -rf build/windows/package
(cd build/windows && cpack -G ZIP >/dev/null) || fail "cpack ZIP failed"
zip=build/windows/package/ozmirel-1.3beta-win32.zip
if [ -f "$zip" ]; then
  listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [ "$listing" = "README.txt ozmirel.exe " ] || fail "the zip holds: $listing"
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
  xvfb tests/package/smoke.sh scripts/wine-run.sh "$root/ozmirel.exe" ||
    fail "the unzipped Windows program failed its smoke run"
  echo "package: $(basename "$zip") checked"
else
  fail "no Windows zip was made"
fi

[ $status -eq 0 ] && echo "package: 2 passed, 0 failed" || echo "package: checks failed"
exit $status
