#!/bin/bash
# kelvane-cli.exe under Wine on COM ports of the Wine prefix ($WINEPREFIX/dosdevices/comN)
# linked to pseudo-terminals: monitor gives the Linux program's screens block for block for
# the same stream, save gives the Linux program's dump byte for byte, a save stopped by Ctrl+C
# ends as the Linux program does on SIGINT and leaves no file, and a flash of that dump into
# an empty chip is verified and leaves the chip's memory as it was.
#   cli_wine_test.sh KELVANE-CLI.EXE LINUX-BIN-DIR
set -euo pipefail

EXE="$1"
LINUX_BIN="$2"
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
: "${WINEPREFIX:?the Wine prefix to use}"
export WINEDEBUG=-all
WORK="$(mktemp -d)"
# Only the children still running: the number of one that ended and was waited for may be
# another program's by now.
cleanup() {
  local running
  running="$(jobs -p)"
  for pid in $running; do kill "$pid" 2>/dev/null || true; done
  for pid in $running; do wait "$pid" 2>/dev/null || true; done
  rm -f "$WINEPREFIX/dosdevices/com5" "$WINEPREFIX/dosdevices/com6"
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits (at most 10 s, enough for a loaded machine) for PATH to exist.
wait_for() {
  for _ in $(seq 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 did not appear"
}

# The box with its chip's memory in FILE, on a pseudo-terminal linked as COM5.
start_box() {
  "$LINUX_BIN/kelvane-boxsim" --link "$WORK/box" --flash-image "$1" >"$WORK/boxsim.out" 2>&1 </dev/null &
  BOX=$!
  wait_for "$WORK/box"
  ln -sfn "$WORK/box" "$WINEPREFIX/dosdevices/com5"
}

# Waits (at most 10 s, enough for a loaded machine) until FILE holds TEXT.
wait_for_text() {
  for _ in $(seq 100); do
    grep -qF "$2" "$1" && return 0
    sleep 0.1
  done
  fail "no \"$2\" in $1: $(cat "$1")"
}

# Ends the box, which writes its chip's memory back to its file.
stop_box() {
  kill -TERM "$BOX"
  wait "$BOX" || fail "kelvane-boxsim ended with $?"
}

# The questions are answered after the box's receiver has read the break's 0x00, which a
# pseudo-terminal does not carry (kelvane-boxsim --break-zero-ms).
ANSWERS=(--yes --answer-after 250)

echo "== monitor: one stream through COM6, the screens against the Linux decoder's"
BLOCKS=6
head -c $((BLOCKS * 280)) "$SOURCE_DIR/tests/regress/boxsim-seed7.nmea" >"$WORK/stream.nmea"
socat PTY,link="$WORK/line",raw,echo=0 PTY,link="$WORK/feed",raw,echo=0 </dev/null &
wait_for "$WORK/line"
wait_for "$WORK/feed"
ln -sfn "$WORK/line" "$WINEPREFIX/dosdevices/com6"
wine "$EXE" monitor --port COM6 --blocks "$BLOCKS" --json >"$WORK/windows.json" 2>"$WORK/monitor.err" </dev/null &
MONITOR=$!
# The stream goes once the line is open: the program sends $PQRVC,G when it opens it.
[ "$(timeout 30 head -c 8 <"$WORK/feed")" = '$PQRVC,G' ] || fail "kelvane-cli.exe did not open COM6"
cat "$WORK/stream.nmea" >"$WORK/feed"
wait "$MONITOR" || fail "monitor ended with $?: $(cat "$WORK/monitor.err")"
"$LINUX_BIN/kelvane-cli" decode "$WORK/stream.nmea" --json >"$WORK/linux.json"
[ "$(wc -l <"$WORK/windows.json")" -eq "$BLOCKS" ] || fail "monitor gave $(wc -l <"$WORK/windows.json") screens"
# Windows ends the lines of a console program's text with CR LF.
sed 's/\r$//' "$WORK/windows.json" | diff "$WORK/linux.json" - || fail "the screens differ"

echo "== save: the Windows dump against the Linux one"
head -c 65536 /dev/urandom >"$WORK/chip.bin"
start_box "$WORK/chip.bin"
wine "$EXE" save "$WORK/windows.hex" --port COM5 "${ANSWERS[@]}" >"$WORK/save.out" 2>&1 </dev/null ||
  fail "save ended with $?: $(cat "$WORK/save.out")"
grep -q "The dump matches the FLASH CRC (program memory of 64 KB)" "$WORK/save.out" || fail "$(cat "$WORK/save.out")"
"$LINUX_BIN/kelvane-cli" save "$WORK/linux.hex" --port "$WORK/box" "${ANSWERS[@]}" >/dev/null 2>&1 </dev/null ||
  fail "the Linux save ended with $?"
cmp "$WORK/linux.hex" "$WORK/windows.hex" || fail "the dumps differ"
stop_box

echo "== save stopped by Ctrl+C: SIGINT's exit status, at the next exchange, and no file"
start_box "$WORK/chip.bin"
mkdir "$WORK/stopped"
wine "$EXE" save "$WORK/stopped/dump.hex" --port COM5 "${ANSWERS[@]}" >"$WORK/stopped.out" 2>"$WORK/stopped.err" </dev/null &
SAVE=$!
wait_for_text "$WORK/stopped.err" "FLASH 1000"
# A console's Ctrl+C reaches a Wine process as the Unix SIGINT of its process (Wine's
# GenerateConsoleCtrlEvent(CTRL_C_EVENT) sends that too), which Wine turns into CTRL_C_EVENT
# for the program's handler.
kill -INT "$SAVE"
# A block's exchange and the leave each end within 100 ms + 1 ms a byte; 10 s leaves room for
# Wine on a loaded machine.
for _ in $(seq 100); do
  kill -0 "$SAVE" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$SAVE" 2>/dev/null && fail "save still runs 10 s after Ctrl+C"
status=0
wait "$SAVE" || status=$?
[ "$status" -eq 130 ] || fail "the stopped save ended with $status: $(cat "$WORK/stopped.out" "$WORK/stopped.err")"
[ "$(tail -n 1 "$WORK/stopped.out" | tr -d '\r')" = Stopped ] || fail "$(cat "$WORK/stopped.out")"
[ -z "$(ls -A "$WORK/stopped")" ] || fail "the stopped save left $(ls -A "$WORK/stopped")"
stop_box

echo "== flash: that dump into an empty chip, the port named by its device path"
start_box "$WORK/empty.bin"
wine "$EXE" flash "$WORK/windows.hex" --port '\\.\COM5' "${ANSWERS[@]}" >"$WORK/flash.out" 2>&1 </dev/null ||
  fail "flash ended with $?: $(cat "$WORK/flash.out")"
grep -q "Loaded Flash: bytes =65536" "$WORK/flash.out" || fail "$(cat "$WORK/flash.out")"
grep -q "The load is verified: the FLASH CRC matches the image (program memory of 64 KB)" "$WORK/flash.out" ||
  fail "$(cat "$WORK/flash.out")"
stop_box
cmp "$WORK/chip.bin" "$WORK/empty.bin" || fail "the chip's memory differs from the dump's"
echo "kelvane-cli.exe: monitor, save and flash as on Linux"
