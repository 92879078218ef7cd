#!/usr/bin/env bash
# check.sh: builds both programs twice from clean copies of the sources, never from a build
# folder a person made (it may hold other flags or older headers): once as root (or whoever runs
# this) with umask 0022, UTC and the C locale, once as an ordinary user with umask 0002, another
# time zone, ru_RU.UTF-8 and a folder of another name and depth. Each makes the four packages
# (the .deb and the RPM of the Linux program, each with its debug symbols' package beside it,
# the zip and the installer of the Windows one), which must be the same byte for byte. The
# packages take their dates from CHANGELOG.md. The first build's packages are then checked: what each
# holds, the distributions' linters, a software centre's catalogue, the program started from
# each, the installer under Wine.
#   OZM_PACKAGES="linux windows"   which programs' packages (both unless told)
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
parts=${OZM_PACKAGES:-linux windows}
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
wants() { [[ " $parts " == *" $1 "* ]]; }
xvfb() { "$top/scripts/xvfb-run" -a -s "-screen 0 1024x768x24" "$@"; }
app_id=org.example.Ozmirel
icon_sizes=(16 32 48 64 128 256)

# Every file each package installs, one a line; the RPM keeps the licence apart.
linux_files=(
  usr/bin/ozmirel
  usr/libexec/ozmirel/ozmirel-worker
  usr/share/applications/$app_id.desktop
  usr/share/metainfo/$app_id.metainfo.xml
  $(for size in "${icon_sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"; done)
  usr/share/icons/hicolor/scalable/apps/$app_id.svg
  usr/share/man/man1/ozmirel.1.gz
  usr/share/man/ru/man1/ozmirel.1.gz
  usr/share/doc/ozmirel/changelog.gz
)
deb_licence=usr/share/doc/ozmirel/copyright
rpm_licence=usr/share/licenses/ozmirel/copyright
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

# --- Two builds from clean copies
work=$top/build/package-check
rm -rf "$work" && mkdir -p "$work"
# The date the copies must take: their version's in CHANGELOG.md.
epoch=$(date -u -d "$(packaging/changelog.sh date CHANGELOG.md)" +%s) ||
  { echo "package: no date in CHANGELOG.md for the packages' dates" >&2; exit 1; }
# The working tree's files as git sees them (committed or not, ignored ones left out), with new
# times: what a fresh clone of this tree holds. A copy that is no git repository (newcomer.sh
# makes one) gives its files but the build folders.
sources() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path ./build -prune -o -path ./.git -prune -o -type f -print0
  fi | tar --null -T - --ignore-failed-read -cf -
}

# The second builder's language, built from the system's locale sources.
locales=$work/locale
mkdir -p "$locales" && chmod 755 "$work" "$locales"
localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" 2>/dev/null ||
  fail "could not build the ru_RU.UTF-8 locale (the locales package has its sources)"

# The second builder: an ordinary user where this runs as root, in a folder outside the tree.
second_root=$(mktemp -d /tmp/ozmirel-повтор.XXXXXX)
trap 'rm -rf "$second_root"' EXIT
as_second=()
if [ "$(id -u)" -eq 0 ]; then
  builder=ozmirel-builder
  # Another run beside this one may make it first.
  id "$builder" >/dev/null 2>&1 ||
    useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin "$builder" 2>/dev/null ||
    id "$builder" >/dev/null 2>&1 || fail "could not make the user $builder for the second build"
  chown "$builder:" "$second_root"
  as_second=(runuser -u "$builder" --)
else
  echo "package: not root: the second build runs as $(id -un) too, with the other umask, zone and language"
fi
chmod 755 "$second_root"

# build_copy DIR UMASK TZ LANG [RUNNER...]: the sources copied into DIR and both programs built
# there in out/PRESET with only their own packages' parts, in a clean environment (no CXXFLAGS,
# no SOURCE_DATE_EPOCH). cpack must say where the packages' dates came from.
build_copy() {
  local dir=$1 mask=$2 zone=$3 lang=$4
  shift 4
  sources | "$@" env -i PATH="$PATH" HOME="$dir" TZ="$zone" LANG="$lang" LC_ALL="$lang" \
    LOCPATH="$locales" PARTS="$parts" JOBS="${OZM_JOBS:-$(nproc)}" bash -c '
    set -eo pipefail
    umask "$1"
    mkdir -p "$2" && cd "$2" && tar -xmf -
    for preset in $PARTS; do
      cmake --preset "$preset" -B "out/$preset" -DBUILD_TESTING=OFF -DOZM_BENCH=OFF >/dev/null
      cmake --build "out/$preset" -j "$JOBS" >/dev/null
      if [ "$preset" = linux ]; then generators="DEB;RPM"; else generators="ZIP;NSIS"; fi
      said=$(cd "out/$preset" && cpack -G "$generators" 2>&1) || { printf "%s\n" "$said" | tail -n 20 >&2; exit 1; }
      grep -q "^-- Ozmirel: the packages.* dates are .* CHANGELOG.md" <<<"$said" ||
        { echo "cpack did not say where the dates of the packages came from" >&2; exit 1; }
    done' build "$mask" "$dir"
}
first=$work/first/src
second=$second_root/глубже/src
begin
build_copy "$first" 0022 UTC C || fail "the first build (umask 0022, UTC, C) failed in $first"
build_copy "$second" 0002 Asia/Vladivostok ru_RU.UTF-8 "${as_second[@]}" ||
  fail "the second build (${builder:-$(id -un)}, umask 0002, Asia/Vladivostok, ru_RU.UTF-8) failed in $second"
for preset in $parts; do
  made=$(ls "$first/out/$preset/package/"ozmirel* 2>/dev/null)
  [ -n "$made" ] || fail "the first build made no $preset packages"
  for one in $made; do
    two=$second/out/$preset/package/$(basename "$one")
    if cmp -s "$one" "$two"; then
      echo "package: $(basename "$one") is the same byte for byte from both builds"
    else
      fail "$(basename "$one") differs between the two builds ($(cmp "$one" "$two" 2>&1))"
    fi
  done
done
done_with "the two builds"
package=$work/packages
mkdir -p "$package" && cp "$first"/out/*/package/ozmirel* "$package/" 2>/dev/null
# The title the build gave the program, which the smoke runs look for.
export OZM_VERSION_H=$(ls "$first"/out/*/generated/ui/version.h 2>/dev/null | head -n 1)

# check_linux_root ROOT NAME LICENCE: what an unpacked Linux package holds, and the program
# started from it.
check_linux_root() {
  local root=$1 name=$2 licence=$3 size got
  got=$(files_under "$root")
  [ "$got" = "$(sorted "${linux_files[@]}" "$licence")" ] ||
    fail "$name holds other files than expected: $(diff <(sorted "${linux_files[@]}" "$licence") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
  desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "$name: desktop entry"
  appstreamcli validate --strict --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "$name: the metainfo does not validate (appstreamcli validate --strict --no-net)"
  for size in "${icon_sizes[@]}"; do
    got=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
    [ "$got" = "${size}x$size" ] || fail "$name: the ${size}px icon is $got"
  done
  grep -q 'License: MIT' "$root/$licence" || fail "$name: no MIT licence text in $licence"
  # Word for word from the copyright files of the toolchain packages that built it.
  tests/docs/notices.sh linux "$root/$licence" "$first/out/linux" || fail "$name: the copyright file"
  # The clean-out worker where the installed program looks for it, and working from there.
  answer=$("$root/usr/libexec/ozmirel/ozmirel-worker" 16777216 --verify </dev/null)
  [ "$answer" = "+" ] || fail "$name: the installed clean-out worker answered '$answer' for 16 MiB"
  xvfb tests/package/smoke.sh "$root/usr/bin/ozmirel" || fail "$name: the installed Linux program failed its smoke run"
  # With no display: one line, status 1.
  tests/ui/qt/no_display.sh "$root/usr/bin/ozmirel" >/dev/null || fail "$name: the installed program with no display"
}

# check_debug ROOT DEBUG NAME: the debug files unpacked into DEBUG are the programs' in ROOT,
# named by their build ids, and give gdb the programs' symbols and lines, which the stripped
# programs alone do not.
check_debug() {
  local root=$1 debug=$2 name=$3 program source id got
  got=$( (cd "$debug" && find . -type f) | sed 's|^\./||' | sort)
  for pair in usr/bin/ozmirel:ui/qt/main.cpp usr/libexec/ozmirel/ozmirel-worker:worker/main.cpp; do
    program=$root/${pair%%:*} source=${pair#*:}
    id=$(LC_ALL=C readelf -n "$program" | sed -n 's/.*Build ID: //p')
    grep -qx "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$got" ||
      fail "$name holds no debug file for ${pair%%:*} (build id $id): $(echo $got)"
    gdb -batch -nx -ex 'info line main' "$program" 2>&1 | grep -q "\"\./$source\"" &&
      fail "${pair%%:*} in the package still carries its line table"
    gdb -batch -nx -iex "set debug-file-directory $debug/usr/lib/debug" -ex 'info line main' "$program" 2>&1 |
      grep -q "^Line [0-9]* of \"\./$source\"" || fail "gdb finds no lines for ${pair%%:*}'s main() in $name"
  done
  [ "$(echo "$got" | grep -c '\.debug$')" -eq 2 ] || fail "$name holds other files: $(echo $got)"
}

# --- The Linux packages
if wants linux; then
deb=$(ls "$package"/ozmirel_*.deb 2>/dev/null | head -n 1)
begin
if [ -n "$deb" ]; then
  version=$(dpkg-deb -f "$deb" Version)
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libqt6widgets6 libc6 qt6-qpa-plugins; do
    grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Suggests)" = qt6-wayland ] || fail "the .deb does not suggest qt6-wayland"
  # With --no-install-recommends the icon folders would have no owner and no index.theme.
  dpkg-deb -f "$deb" Recommends | grep -qw hicolor-icon-theme || fail "the .deb does not recommend hicolor-icon-theme"
  # Every member's time is the changelog's date.
  times=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{print $4 "T" $5}' | sort -u)
  [ "$times" = "$(date -u -d @"$epoch" +%FT%T)" ] || fail "the .deb's files carry the times $(echo $times)"
  # Every tag fails, down to pedantic ones, but for this one, which is only information:
  #   hardening-no-fortify-functions on the worker: it is compiled with _FORTIFY_SOURCE like the
  #   program, but in none of its own calls can the compiler see the buffer's size, so none
  #   becomes a checked one; and libstdc++ and libgcc, linked in (to start faster), bring
  #   unchecked calls of memcpy, read and the like of their own.
  # The copyright file quotes GCC's terms word for word, and they name the GPL's versionless
  # link beside GPL-3 (copyright-refers-to-symlink-license, a pedantic note).
  report=$(lintian --pedantic --display-info --display-experimental "$deb" 2>&1 | grep -v 'root privileges' |
           grep -vxF 'I: ozmirel: hardening-no-fortify-functions [usr/libexec/ozmirel/ozmirel-worker]' |
           grep -vxF 'P: ozmirel: copyright-refers-to-symlink-license usr/share/common-licenses/GPL')
  [ -z "$report" ] || fail "lintian --pedantic finds fault with $(basename "$deb"): $report"
  # Each ar member as dpkg-deb writes it, whatever the builder's umask.
  modes=$(ar tv "$deb" | awk '{print $1}' | sort -u)
  [ "$modes" = rw-r--r-- ] || fail "the .deb's ar members have modes $modes"
  root=$work/deb-root
  rm -rf "$root" && dpkg -x "$deb" "$root" || fail "dpkg -x failed"
  zcat "$root/usr/share/doc/ozmirel/changelog.gz" | head -n 1 | grep -qF "ozmirel ($version)" ||
    fail "the changelog's last entry is not version $version"
  metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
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
  # A software centre's catalogue (GNOME Software, KDE Discover read these): the component, with
  # an icon of 64 px or more, which they need to list it.
  catalog=$work/catalog
  appstreamcli compose --no-net --origin=ozmirel --result-root="$catalog" "$root" >/dev/null 2>&1 ||
    fail "appstreamcli compose failed on the .deb's files"
  zcat "$catalog"/usr/share/swcatalog/xml/ozmirel.xml.gz 2>/dev/null | grep -q "<id>$app_id</id>" ||
    fail "appstreamcli compose made no component $app_id"
  ls "$catalog"/usr/share/swcatalog/icons/ozmirel/{64x64,128x128}/"$app_id.png" >/dev/null 2>&1 ||
    fail "appstreamcli compose cached no icon of 64 px or more"
  # The manual pages' markup. mandoc counts a Cyrillic letter as the 8 bytes of its \[u0430]
  # escape and so finds every Russian line "longer than 80 bytes", a style note; the Russian
  # page is held to warnings and errors.
  mandoc -Tlint "$root/usr/share/man/man1/ozmirel.1.gz" || fail "mandoc -Tlint finds fault with ozmirel.1"
  mandoc -Tlint -W warning "$root/usr/share/man/ru/man1/ozmirel.1.gz" ||
    fail "mandoc -Tlint finds fault with the Russian ozmirel.1"
  # The window and its launcher are tied: the window's class is the desktop id.
  [ "$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$app_id.desktop")" = $app_id ] ||
    fail "the desktop entry names no StartupWMClass=$app_id"
  class=$(xvfb bash -c '"$1" >/dev/null 2>&1 & pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Ozmirel " | head -n 1)
    [ -n "$window" ] && xprop -id "$window" WM_CLASS; kill $pid' class "$root/usr/bin/ozmirel")
  [[ "$class" == *"\"$app_id\""* ]] || fail "the window's WM_CLASS is not $app_id: $class"
  check_linux_root "$root" "$(basename "$deb")" "$deb_licence"
  done_with "$(basename "$deb")"
  # The debug symbols' package, as a distribution's -dbgsym package is made.
  dbgsym=$package/ozmirel-dbgsym_${version}_amd64.deb
  begin
  if [ -f "$dbgsym" ]; then
    [ "$(dpkg-deb -f "$dbgsym" Depends)" = "ozmirel (= $version)" ] || fail "the dbgsym package does not depend on ozmirel (= $version)"
    ids=$(for f in usr/bin/ozmirel usr/libexec/ozmirel/ozmirel-worker; do
            LC_ALL=C readelf -n "$root/$f" | sed -n 's/.*Build ID: //p'; done | sort | tr '\n' ' ')
    [ "$(dpkg-deb -f "$dbgsym" Build-Ids) " = "$ids" ] || fail "the dbgsym package's Build-Ids are not the programs' ($ids)"
    [ "$(ar tv "$dbgsym" | awk '{print $1}' | sort -u)" = rw-r--r-- ] || fail "the dbgsym package's ar members' modes"
    report=$(lintian --pedantic "$dbgsym" 2>&1 | grep -v 'root privileges')
    [ -z "$report" ] || fail "lintian --pedantic finds fault with $(basename "$dbgsym"): $report"
    rm -rf "$work/dbgsym-root" && dpkg -x "$dbgsym" "$work/dbgsym-root" || fail "dpkg -x failed on the dbgsym package"
    [ "$(readlink "$work/dbgsym-root/usr/share/doc/ozmirel-dbgsym")" = ozmirel ] || fail "the dbgsym package's doc folder is not ozmirel's"
    rm "$work/dbgsym-root/usr/share/doc/ozmirel-dbgsym"
    check_debug "$root" "$work/dbgsym-root" "$(basename "$dbgsym")"
  else
    fail "no $(basename "$dbgsym") beside the .deb"
  fi
  done_with "$(basename "$dbgsym")"
else
  fail "no Debian package was made"
fi

rpm=$(ls "$package"/ozmirel-[0-9]*.rpm 2>/dev/null | head -n 1)
begin
if [ -n "$rpm" ]; then
  [ "$(rpm -qp --qf '%{LICENSE}' "$rpm")" = MIT ] || fail "the RPM's licence is not MIT"
  [ "$(rpm -qp --qf '%{PACKAGER}' "$rpm")" = "Ozmirel project <ozmirel@example.org>" ] || fail "the RPM names no Packager"
  [ "$(rpm -qp --qf '%{BUILDTIME}' "$rpm")" = "$epoch" ] || fail "the RPM's build time is not the changelog's date"
  rpm -qp --changelog "$rpm" | head -n 1 | grep -q -- "- $(rpm -qp --qf '%{VERSION}-%{RELEASE}' "$rpm")\$" ||
    fail "the RPM's %changelog does not begin with its own version"
  # Its list: the same files as the .deb's, and no folder the system owns.
  got=$(rpm -qpl "$rpm" | sed 's|^/||' | sort)
  [ "$got" = "$(sorted "${linux_files[@]}" $rpm_licence $(own_dirs "${linux_files[@]}" $rpm_licence))" ] ||
    fail "the RPM lists: $(echo $got)"
  rpm -qpL "$rpm" | grep -qx "/$rpm_licence" || fail "the RPM marks no licence file $rpm_licence"
  requires=$(rpm -qpR "$rpm")
  for lib in 'libQt6Widgets.so.6()(64bit)' 'libQt6Gui.so.6()(64bit)' 'libc.so.6()(64bit)' hicolor-icon-theme; do
    grep -qxF "$lib" <<<"$requires" || fail "the RPM does not require $lib: $(echo $requires)"
  done
  # With the project's settings where the default's do not fit (packaging/linux/rpmlint.toml).
  report=$(rpmlint -c packaging/linux/rpmlint.toml "$rpm" 2>&1)
  if grep -qE ': [EW]: ' <<<"$report" || ! grep -q ' 0 errors, 0 warnings' <<<"$report"; then
    fail "rpmlint finds fault with $(basename "$rpm"): $(grep -E ': [EW]: ' <<<"$report")"
  fi
  root=$work/rpm-root
  rm -rf "$root" && mkdir -p "$root" &&
    (cd "$root" && rpm2cpio "$rpm" | cpio -idm --quiet) || fail "rpm2cpio failed"
  check_linux_root "$root" "$(basename "$rpm")" "$rpm_licence"
  # The programs are the .deb's, byte for byte: one set of debug files serves both.
  for f in usr/bin/ozmirel usr/libexec/ozmirel/ozmirel-worker; do
    cmp -s "$root/$f" "$work/deb-root/$f" || fail "the RPM's /$f differs from the .deb's"
  done
  done_with "$(basename "$rpm")"
  debuginfo=$package/ozmirel-debuginfo-$(rpm -qp --qf '%{VERSION}-%{RELEASE}.%{ARCH}' "$rpm").rpm
  begin
  if [ -f "$debuginfo" ]; then
    rpm -qpR "$debuginfo" | grep -qx "ozmirel = $(rpm -qp --qf '%{VERSION}-%{RELEASE}' "$rpm")" ||
      fail "the debuginfo package does not require this ozmirel"
    [ "$(rpm -qp --qf '%{BUILDTIME}' "$debuginfo")" = "$epoch" ] || fail "the debuginfo package's build time"
    rm -rf "$work/debuginfo-root" && mkdir -p "$work/debuginfo-root" &&
      (cd "$work/debuginfo-root" && rpm2cpio "$debuginfo" | cpio -idm --quiet) || fail "rpm2cpio failed on the debuginfo package"
    check_debug "$root" "$work/debuginfo-root" "$(basename "$debuginfo")"
  else
    fail "no $(basename "$debuginfo") beside the RPM"
  fi
  done_with "$(basename "$debuginfo")"
else
  fail "no RPM was made"
fi
fi

# --- The Windows packages
if wants windows; then
zip=$(ls "$package"/ozmirel-*-win32.zip 2>/dev/null | head -n 1)
begin
if [ -n "$zip" ]; then
  # In name order, as the reproducible archive has them, and with no owners' ids.
  listing=$(unzip -Z1 "$zip")
  [ "$listing" = "$(sorted "${windows_files[@]}")" ] || fail "the zip holds, in this order: $(echo $listing)"
  unzip -Zv "$zip" | grep -q 'length of extra field: *[1-9]' && fail "the zip's entries carry extra fields (owners, times)"
  root=$work/zip-root
  rm -rf "$root" && mkdir -p "$root" && unzip -q "$zip" -d "$root" || fail "unzip failed"
  dlls=$(i686-w64-mingw32-objdump -p "$root/ozmirel.exe" | awk '/DLL Name/ {print tolower($3)}' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|msvcrt.dll|advapi32.dll|shell32.dll|ole32.dll|\
      oleaut32.dll|oleacc.dll|uxtheme.dll|msimg32.dll|winmm.dll|uuid.dll) ;;
      *) fail "ozmirel.exe needs $dll, which Windows does not ship" ;;
    esac
  done
  # The version resource (type 16) is filed under Russian (0x419), as its strings are.
  language=$(i686-w64-mingw32-objdump -p "$root/ozmirel.exe" |
             awk '/Entry: ID: 0x000010,/ {v = 1; next} v && /Entry: ID:/ && ++n == 2 {print $(NF - 2); exit}')
  [ "$language" = "0x000419," ] || fail "ozmirel.exe's version resource is filed under language ${language%,}"
  # Windows' line ends and a UTF-8 byte-order mark in the texts, for Notepad before Windows 10.
  for text in LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt; do
    grep -qv $'\r$' "$root/$text" && fail "the zip's $text has lines without CRLF"
    [ "$(head -c 3 "$root/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the zip's $text has no byte-order mark"
    iconv -f UTF-8 -t UTF-8 "$root/$text" >/dev/null 2>&1 || fail "the zip's $text is not UTF-8"
  done
  head -n 1 "$root/LICENSE.txt" | grep -q $'^\xEF\xBB\xBFMIT License' || fail "the zip's LICENSE.txt is not the MIT licence"
  for part in mingw-w64 winpthreads libstdc++ 'GCC RUNTIME LIBRARY EXCEPTION'; do
    grep -q "$part" "$root/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt does not name $part"
  done
  tests/docs/notices.sh windows "$root/THIRD-PARTY-NOTICES.txt" "$first/out/windows" ||
    fail "the zip's THIRD-PARTY-NOTICES.txt"
  # In a Wine prefix of its own, as a new user's, apart from the one the test suites share.
  OZMIREL_WINEPREFIX=$work/wineprefix xvfb tests/package/smoke.sh scripts/wine-run.sh "$root/ozmirel.exe" ||
    fail "the unzipped Windows program failed its smoke run"
  done_with "$(basename "$zip")"
else
  fail "no Windows zip was made"
fi

setup=$(ls "$package"/ozmirel-*-win32-setup.exe 2>/dev/null | head -n 1)
begin
if [ -n "$setup" ]; then
  xvfb tests/package/installer.sh "$setup" "${windows_files[@]}" || fail "the installer failed its checks"
  done_with "$(basename "$setup")"
else
  fail "no Windows installer was made"
fi
fi

echo "package: $passed passed, $failures failures"
[ $failures -eq 0 ]
