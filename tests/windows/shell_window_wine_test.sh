#!/bin/bash
# The native shell's tests that need top-level windows, which Wine makes only on a display:
# under Wine, in a prefix and on an Xvfb display of their own.
#   shell_window_wine_test.sh TESTS.EXE
set -euo pipefail

TESTS="$1"
WORK="$(mktemp -d)"
export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
XVFB=""
cleanup() {
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  if [ -n "$XVFB" ]; then
    kill "$XVFB" 2>/dev/null || true
    wait "$XVFB" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.out" 2>&1 &
XVFB="$!"
# Xvfb names its display once it takes clients: well within 10 s on a loaded machine.
for _ in $(seq 100); do
  [ ! -s "$WORK/display" ] || break
  sleep 0.1
done
[ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$WORK/xvfb.out")" >&2; exit 1; }
export DISPLAY=":$(cat "$WORK/display")"

mkdir "$WINEPREFIX"
wineserver -p 2>"$WORK/wineserver.out"
# A new prefix is set up in about 5 s here; 120 s leave room for a loaded machine.
timeout 120 wineboot -i </dev/null >"$WORK/wineboot.out" 2>&1
wine "$TESTS" </dev/null
