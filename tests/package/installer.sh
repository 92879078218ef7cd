#!/usr/bin/env bash
# installer.sh SETUP.EXE FILE...: the Windows installer under Wine (run it under xvfb-run), in a
# fresh prefix of its own, once per user, once for all users and once per user into a folder
# given with /D= (with spaces and Cyrillic letters in its path). Each time: a silent install puts
# exactly FILE... and the uninstaller in the folder, a Start menu link and an entry in the list of
# installed programs (version, publisher, icon); the installed program passes the smoke run;
# the silent uninstall leaves the prefix's drive and that entry as they were before.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
setup=$(realpath "$1")
shift
want=$(printf '%s\n' "$@" uninstall.exe | sort)
version=$(basename "$setup" | sed -E 's/^ozmirel-(.*)-win32-setup\.exe$/\1/')
status=0
fail() { echo "installer: $*" >&2; status=1; }

export OZMIREL_WINEPREFIX=$(dirname "$setup")/wineprefix
export WINEPREFIX=$OZMIREL_WINEPREFIX
# No menu entries on the host for the Start menu links.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
rm -rf "$WINEPREFIX"
wine() { "$top/scripts/wine-run.sh" "$@"; }
trap 'wineserver -k 2>/dev/null' EXIT
wine cmd /c exit >/dev/null 2>&1  # makes the prefix
drive=$WINEPREFIX/drive_c
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
snapshot() { (cd "$drive" && find . -path '*/[Tt]emp' -prune -o -print | sort); }
value() {  # value KEY NAME: the data of one registry value, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n {sub(/^ *[^ ]+ +[^ ]+ +/, ""); print}'
}

#        mode         folder                                   Start menu                                     registry  /D=
for mode in "CurrentUser users/$user/AppData/Local/Programs/Ozmirel users/$user/AppData/Roaming/Microsoft/Windows/Start?Menu/Programs HKCU" \
            "AllUsers Program?Files/Ozmirel ProgramData/Microsoft/Windows/Start?Menu/Programs HKLM" \
            "CurrentUser Мои?программы/Озмирел?1 users/$user/AppData/Roaming/Microsoft/Windows/Start?Menu/Programs HKCU /D="; do
  read -r name folder menu root given <<<"$mode"
  folder=${folder//\?/ }
  command="$(winepath -w "$setup" 2>/dev/null) /S /$name"
  # /D= comes last and unquoted, as NSIS reads it: given through cmd, which passes the command
  # line as typed (Wine would quote an argument with spaces).
  if [ -n "$given" ]; then
    command+=" /D=C:\\${folder//\//\\}"
    name="$name /D=C:\\${folder//\//\\}"
  fi
  folder=$drive/$folder
  # A folder the person has already, in which the installer makes its own.
  [ -n "$given" ] && mkdir -p "$(dirname "$folder")"
  link=$drive/${menu//\?/ }/Ozmirel.lnk
  key="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ozmirel"
  before=$(snapshot)

  wine cmd /c "$command" >/dev/null 2>&1 || fail "$name: the silent install failed"
  got=$(ls -A "$folder" 2>/dev/null | sort)
  [ "$got" = "$want" ] || fail "$name: the folder holds: $(echo $got)"
  [ -f "$link" ] || fail "$name: no Start menu link $link"
  [ "$(value "$key" DisplayName)" = Ozmirel ] || fail "$name: no entry $key"
  [ "$(value "$key" DisplayVersion)" = "$version" ] || fail "$name: DisplayVersion is not $version"
  [ "$(value "$key" Publisher)" = "Ozmirel project" ] || fail "$name: no publisher"
  [[ "$(value "$key" DisplayIcon)" == *'\ozmirel.exe,0' ]] || fail "$name: no icon"
  uninstall=$(value "$key" QuietUninstallString)
  [[ "$uninstall" == *'\uninstall.exe" /S' ]] || fail "$name: QuietUninstallString is '$uninstall'"

  "$here/smoke.sh" "$top/scripts/wine-run.sh" "$folder/ozmirel.exe" ||
    fail "$name: the installed program failed its smoke run"

  # The uninstaller copies itself away and returns at once; the copy is done when Wine is.
  # It is started from the folder: reg prints the entry's Cyrillic letters as question marks.
  wine "$folder/uninstall.exe" /S >/dev/null 2>&1 || fail "$name: the uninstaller failed"
  timeout 60 wineserver -w
  left=$(diff <(echo "$before") <(snapshot) | grep '^[<>]')
  [ -z "$left" ] || fail "$name: the uninstall left the drive changed: $left"
  wine reg query "$key" >/dev/null 2>&1 && fail "$name: the uninstall left $key"
  [ $status -eq 0 ] && echo "installer: $name: install, link, entry, start and uninstall as expected"
done
exit $status
