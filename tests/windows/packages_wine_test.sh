#!/bin/bash
# The Windows packages under Wine: the zip holds exactly the programs and README.txt; the
# installer, run silently, puts the same programs into Program Files, a
# Start-menu entry for the window program and an uninstaller registered where Windows lists
# installed programs; the installed kelvane-cli.exe gives the project's version; the
# uninstaller, run silently as Windows runs it, leaves nothing of them.
#   packages_wine_test.sh SETUP.EXE ZIP VERSION README.md PROGRAM.exe...  (the window program first)
set -euo pipefail

SETUP="$1"
ZIP="$2"
VERSION="$3"
README="$4"
shift 4
PROGRAMS=("$@")
: "${WINEPREFIX:?the Wine prefix to use}"
export WINEDEBUG=-all
# No desktop entries in the user's home for the Start menu's shortcut.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
WORK="$(mktemp -d)"
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane'
SHORTCUT="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvane.lnk"
TARGET="$WINEPREFIX/drive_c/Program Files/Kelvane"
# What a failed run leaves, so that the prefix can take the next run.
cleanup() {
  rm -rf "$WORK" "$TARGET" "$SHORTCUT"
  wine reg delete "$KEY" /f </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The registry value NAME of the uninstall key (empty when the key or value is missing).
uninstall_value() {
  wine reg query "$KEY" /v "$1" </dev/null 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

echo "== the zip"
TOP="kelvane-$VERSION"
expected="$(printf '%s\n' "$TOP/" "$TOP/README.txt" "${PROGRAMS[@]/#/$TOP/}" | sort)"
[ "$(unzip -Z1 "$ZIP" | sort)" = "$expected" ] || fail "the zip holds $(unzip -Z1 "$ZIP" | tr '\n' ' ')"
unzip -q "$ZIP" -d "$WORK/zip"
# README.txt is the README with a Windows text file's line ends.
sed 's/$/\r/' "$README" | cmp - "$WORK/zip/$TOP/README.txt" || fail "README.txt is not the README"

echo "== a silent install"
[ -z "$(uninstall_value DisplayName)" ] && [ ! -e "$TARGET" ] || fail "Kelvane is installed already in this prefix"
# Into its own folder of Program Files. (A folder on drive Z:, Wine's view of the Linux root,
# costs the installer 10 s: Wine cannot read that volume's label and serial.)
wine "$SETUP" /S </dev/null || fail "the installer ended with $?"
for program in "${PROGRAMS[@]}"; do
  cmp "$WORK/zip/$TOP/$program" "$TARGET/$program" || fail "$program differs from the zip's"
done
cmp "$WORK/zip/$TOP/README.txt" "$TARGET/README.txt" || fail "the installed README.txt differs from the zip's"
[ "$(wine "$TARGET/kelvane-cli.exe" --version </dev/null | tr -d '\r')" = "kelvane-cli $VERSION" ] ||
  fail "the installed kelvane-cli.exe gives another version"

echo "== the Start menu's entry and the uninstaller Windows lists"
[ -f "$SHORTCUT" ] || fail "no Start-menu entry"
# A shortcut names its target's folders and file in UTF-16 ID-list items.
strings -el "$SHORTCUT" | grep -qx "${PROGRAMS[0]}" || fail "the Start-menu entry does not start ${PROGRAMS[0]}"
[ "$(uninstall_value DisplayName)" = Kelvane ] || fail "no uninstall entry"
[ "$(uninstall_value DisplayVersion)" = "$VERSION" ] || fail "the uninstall entry gives $(uninstall_value DisplayVersion)"
uninstaller="$(uninstall_value UninstallString | tr -d '"')"
[ "$(realpath "$(winepath -u "$uninstaller")")" = "$(realpath "$TARGET/Uninstall.exe")" ] || fail "the uninstall entry names $uninstaller"
[ -f "$TARGET/Uninstall.exe" ] || fail "no uninstaller"

echo "== a silent uninstall"
wine "$uninstaller" /S </dev/null || fail "the uninstaller ended with $?"
# The uninstaller runs on from a copy of itself in the temporary folder, so that it can
# remove its own file: the install folder goes when it ends. 30 s is ample for a loaded
# machine (it takes a fraction of a second).
for _ in $(seq 300); do
  [ -e "$TARGET" ] || break
  sleep 0.1
done
[ ! -e "$TARGET" ] || fail "left in the install folder: $(ls "$TARGET")"
[ ! -e "$SHORTCUT" ] || fail "the Start-menu entry is left"
[ -z "$(uninstall_value DisplayName)" ] || fail "the uninstall entry is left"
echo "kelvane-$VERSION-setup.exe: installed, run and removed; the zip holds the same programs"
