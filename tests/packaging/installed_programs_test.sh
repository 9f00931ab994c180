#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and runs what was installed there: each
# program's --version and --help, its manual page, the image formats' page, kelvane-boxsim
# streaming on its line, the example images loaded into it by kelvane-cli, the
# window program offscreen until SIGTERM, and the desktop entry and metainfo through their
# validators.
# usage: installed_programs_test.sh BUILD-DIR VERSION PROGRAM...
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
bin="$stage/usr/bin"
share="$stage/usr/share"

echo "-- --version, --help and the manual page of each program"
for program in "${programs[@]}"; do
  [ -x "$bin/$program" ] || fail "$program is not installed in usr/bin"
  answer="$("$bin/$program" --version)" || fail "$program --version failed"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer', not '$program $version'"
  "$bin/$program" --help >"$work/help" || fail "$program --help failed"
  grep -q -- '--version' "$work/help" || fail "$program --help does not list --version"
  page="$share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "$program has no manual page"
  MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page-warnings" || fail "man cannot show $page"
  [ ! -s "$work/page-warnings" ] || fail "$page: $(cat "$work/page-warnings")"
  grep -q "Kelvane $version" "$work/page" || fail "$page does not carry version $version"
done

echo "-- the manual page of the image formats"
page="$share/man/man5/kelvane-images.5.gz"
[ -f "$page" ] || fail "no manual page kelvane-images(5)"
MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page-warnings" || fail "man cannot show $page"
[ ! -s "$work/page-warnings" ] || fail "$page: $(cat "$work/page-warnings")"
grep -q "Kelvane $version" "$work/page" || fail "$page does not carry version $version"

echo "-- kelvane-boxsim streams its sentences"
coproc BOX { exec "$bin/kelvane-boxsim"; }
box="$BOX_PID"
read -r -t 10 -u "${BOX[0]}" line || fail "kelvane-boxsim did not name its line"
[ -c "$line" ] || fail "kelvane-boxsim's line $line is no terminal"
stty -F "$line" raw -echo 9600
timeout 2 cat "$line" >"$work/received" || true
sentences=0
while IFS= read -r sentence; do
  sentence="${sentence%$'\r'}"
  [[ "$sentence" =~ ^\$([^*]+)\*([0-9A-F]{2})$ ]] || continue
  body="${BASH_REMATCH[1]}"
  sum=0
  for ((i = 0; i < ${#body}; i++)); do
    printf -v code '%d' "'${body:i:1}"
    sum=$((sum ^ code))
  done
  printf -v sum '%02X' "$sum"
  [ "$sum" = "${BASH_REMATCH[2]}" ] || fail "bad checksum in '$sentence'"
  sentences=$((sentences + 1))
done < <(tr -d '\0' <"$work/received" | tail -n +2)
[ "$sentences" -ge 5 ] || fail "only $sentences whole sentences in 2 s at 9600 baud"

echo "-- kelvane-cli shows three of the box's screens on the port the settings name"
mkdir -p "$work/config/Brasolt Marine"
printf '[Ports]\nCOM8=%s\n' "$line" >"$work/config/Brasolt Marine/Kelvane.conf"
XDG_CONFIG_HOME="$work/config" timeout 30 "$bin/kelvane-cli" monitor --blocks 3 >"$work/monitor" ||
  fail "kelvane-cli monitor --blocks 3 failed"
[ "$(grep -c '^block [123], page IIXDR0_8, status ' "$work/monitor")" -eq 3 ] ||
  fail "kelvane-cli monitor --blocks 3 did not print three screens: $(cat "$work/monitor")"
[ "$(grep -c '^|.\{11\}|$' "$work/monitor")" -eq 27 ] || fail "the screens do not have nine rows each"

echo "-- the example images pass the image check and load into the box"
examples=("$share"/doc/kelvane/examples/*)
[ "${#examples[@]}" -eq 2 ] || fail "not two example images: ${examples[*]}"
for example in "${examples[@]}"; do
  XDG_CONFIG_HOME="$work/config" timeout 30 "$bin/kelvane-cli" flash "$example" --port "$line" --yes \
    >"$work/flash" 2>&1 || fail "kelvane-cli flash $example failed: $(cat "$work/flash")"
  grep -q '^Loaded Flash: bytes =[1-9]' "$work/flash" || fail "$example loaded nothing: $(cat "$work/flash")"
done

kill "$box"
wait "$box" || fail "kelvane-boxsim did not end cleanly on SIGTERM"

echo "-- kelvane starts offscreen, shows its window and ends on SIGTERM"
mkdir -m 0700 "$work/runtime"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_LOGGING_RULES="kelvane.startup.debug=true" "$bin/kelvane" 2>"$work/kelvane.log" &
kelvane=$!
for _ in $(seq 300); do
  grep -q "first paint" "$work/kelvane.log" && break
  kill -0 "$kelvane" 2>/dev/null || break
  sleep 0.1
done
grep -q "first paint" "$work/kelvane.log" || fail "kelvane did not paint its window: $(cat "$work/kelvane.log")"
kill -TERM "$kelvane"
status=0
wait "$kelvane" || status=$?
[ "$status" -eq 0 ] || fail "kelvane ended with status $status on SIGTERM"

echo "-- the desktop entry and the metainfo"
desktop=("$share"/applications/*.desktop)
{ [ "${#desktop[@]}" -eq 1 ] && [ -f "${desktop[0]}" ]; } || fail "not one desktop entry: ${desktop[*]}"
desktop-file-validate "${desktop[0]}"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml
id="$(basename "${desktop[0]}" .desktop)"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "${desktop[0]}")"
[ -x "$bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which is not installed"
icon="$(sed -n 's/^Icon=//p' "${desktop[0]}")"
for size in 16 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x$size/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x$size icon $icon"
  [ "$(file -b "$png")" = "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced" ] ||
    fail "$png is $(file -b "$png")"
done
[ -f "$share/doc/kelvane/README.md" ] || fail "no README under share/doc/kelvane"
echo "PASS"
