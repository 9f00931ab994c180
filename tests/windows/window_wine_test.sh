#!/bin/bash
# kelvane.exe under Wine, in a prefix and on an X display of its own with a small window
# manager, driven as a user drives it (xdotool: the menus through the keyboard) and seen only
# through screenshots that kelvane-gridshot reads. The Linux window on the same display and
# the same stream gives the grids expected. A still kelvane-boxsim (--still) sends the same
# sentences in every cycle, and the pages compared here (IIXDR0_8 and VLW_VHW) fill each row
# from one sentence only, so that a screen whose rows have all come no longer changes.
#   window_wine_test.sh KELVANE.EXE LINUX-BIN-DIR
set -euo pipefail

EXE="$1"
LINUX_BIN="$2"
WORK="$(mktemp -d)"
# A Wine prefix of its own: kelvane.exe allows one instance per user, and tests beside this
# one play a first instance in the prefix they share.
export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
KEY='HKCU\Software\Brasolt Marine\Kelvane'
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

SHOT=""
READ=""
# Tells what went wrong and keeps the last screenshot, as PNG, outside the work folder.
fail() {
  local kept=""
  if [ -n "$SHOT" ] && [ -s "$SHOT" ]; then
    kept="$(mktemp "${TMPDIR:-/tmp}/kelvane-window-XXXXXX.png")"
    pnmtopng "$SHOT" >"$kept" 2>/dev/null || kept=""
  fi
  echo "FAIL: $*" >&2
  [ -z "$READ" ] || printf 'kelvane-gridshot read:\n%s\n' "$READ" >&2
  [ -z "$kept" ] || echo "the screenshot: $kept" >&2
  exit 1
}

# within SECONDS WHAT COMMAND...: runs COMMAND every 0.2 s until it succeeds; fails with WHAT
# after SECONDS. A window, a menu or a message box shows within a fraction of a second here;
# the 10 s given to them leave room for a loaded machine.
within() {
  local limit="$1" what="$2"
  shift 2
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (waited $limit s)"
    sleep 0.2
  done
}

# The whole display as PPM in $SHOT, and what kelvane-gridshot reads in it in $READ (empty
# when it finds no gauge screen).
shoot() {
  SHOT="$WORK/$1.ppm"
  xwd -root -silent | xwdtopnm >"$SHOT" 2>/dev/null
  READ="$("$LINUX_BIN/kelvane-gridshot" "$SHOT" 2>/dev/null)" || READ=""
}
grid() { tail -n 9 <<<"$READ"; }
theme() { cut -d' ' -f1 <<<"${READ%%$'\n'*}"; }

# The program's visible top-level windows: its main window, then its menus or message boxes.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
has_window() { [ -n "$(windows_of "$1")" ]; }
shows_windows() { [ "$(windows_of "$1" | wc -l)" -eq "$2" ]; }
shows_or_ended() { has_window "$1" || ! kill -0 "$1" 2>/dev/null; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Starts PROGRAM... as the app under test, in $APP, with its main window in $WINDOW, active.
# A first start under Wine may take half a minute on a loaded machine (the prefix's services
# and fonts), so the window gets 60 s.
start_app() {
  "$@" >"$WORK/app.out" 2>&1 </dev/null &
  APP=$!
  PIDS+=("$APP")
  within 60 "no window of $1 came" shows_or_ended "$APP"
  kill -0 "$APP" 2>/dev/null || fail "$1 ended before it showed a window, saying: $(cat "$WORK/app.out")"
  WINDOW="$(windows_of "$APP" | head -n 1)"
  xdotool windowactivate "$WINDOW" 2>/dev/null || true
  within 10 "the window of $1 did not become active" is_active "$WINDOW"
}

# keys COUNT KEY...: types the keys into what has the focus, then waits until the program
# shows its main window and COUNT other windows (menus, message boxes). Both toolkits take
# the keys in order, a menu's keys after the key that opened it.
keys() {
  local count="$1"
  shift
  xdotool key --delay 50 "$@"
  within 10 "after the keys $*, the program does not show $count windows besides its own" \
    shows_windows "$APP" $((count + 1))
}

# Alt+F opens File, Right goes on to Settings, whose first item is COM.
MENU_FILE=(alt+f)
CONNECT=("${MENU_FILE[@]}" Return)
EXIT=("${MENU_FILE[@]}" x)
SETTINGS=("${MENU_FILE[@]}" Right)
COM8=("${SETTINGS[@]}" Right Down Down Down Down Down Down Down Return) # the eighth of COM 1 to COM 8
PAGE_VLW_VHW=("${SETTINGS[@]}" p Down Down Down Return)         # the fourth page
NIGHT=("${SETTINGS[@]}" Down Down Down Down Right Down Return) # Display, then its second item

# The grid once every row has come, which no later block changes: each row of these pages
# comes from one sentence, whose text a still box never changes. A screen still showing
# dashes (no data yet) or only blanks (a page not filled yet) is not taken, and the grid must
# stay the same over 4 s, more than two cycles of the box's sentences (1.7 s at 4800 baud).
steady_grid() {
  local what="$1" last="" since=$SECONDS end=$((SECONDS + 60))
  while :; do
    shoot "$what"
    local now
    now="$(grid)"
    if [ -z "$READ" ] || grep -qx -- '-----------' <<<"$now" || ! grep -qv -x '___________' <<<"$now"; then
      since=$SECONDS
    elif [ "$now" != "$last" ]; then
      since=$SECONDS
      last="$now"
    elif [ $((SECONDS - since)) -ge 4 ]; then
      STEADY="$now"
      return 0
    fi
    # A sentence that block ends keep cutting comes whole within a few cycles.
    [ "$SECONDS" -lt "$end" ] || fail "$what: the screen did not settle in 60 s"
    sleep 0.5
  done
}

# A still box on a pseudo-terminal at LINK.
start_box() {
  "$LINUX_BIN/kelvane-boxsim" --still --link "$1" >"$WORK/boxsim.out" 2>&1 </dev/null &
  PIDS+=("$!")
  within 10 "kelvane-boxsim made no line" test -e "$1"
}

end_app() {
  kill "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
}

echo "== a display with a window manager"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.out" 2>&1 &
PIDS+=("$!")
within 10 "Xvfb did not start: $(cat "$WORK/xvfb.out")" test -s "$WORK/display"
DISPLAY=":$(cat "$WORK/display")"
export DISPLAY
openbox >"$WORK/openbox.out" 2>&1 &
PIDS+=("$!")
manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 10 "openbox did not take the display" manages

echo "== the Linux window: the grids expected"
start_box "$WORK/linux-box"
mkdir -p "$WORK/linux-config/Brasolt Marine"
printf '[General]\nBaudRate=4800\nComPort=7\n\n[Ports]\nCOM8=%s\n' "$WORK/linux-box" \
  >"$WORK/linux-config/Brasolt Marine/Kelvane.conf"
# A runtime folder of its own too: one Kelvane per user, and a Kelvane running elsewhere on
# this machine would take the start and bring its own window forward.
mkdir -m 700 "$WORK/linux-runtime"
# On this display, whatever platform the suite around it has chosen for Qt.
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$WORK/linux-config" XDG_RUNTIME_DIR="$WORK/linux-runtime" \
  start_app "$LINUX_BIN/kelvane"
keys 0 "${CONNECT[@]}"
steady_grid linux-page1
PAGE1="$STEADY"
keys 0 "${PAGE_VLW_VHW[@]}"
steady_grid linux-page4
PAGE4="$STEADY"
[ "$PAGE1" != "$PAGE4" ] || fail "the Linux window shows the same grid on both pages"
grep -qx 'UT083005.00' <<<"$PAGE4" || fail "the Linux window's VLW_VHW page lacks the still box's clock"
end_app
printf 'IIXDR0_8:\n%s\nVLW_VHW:\n%s\n' "$PAGE1" "$PAGE4"

echo "== kelvane.exe: a port with nothing behind it, then the box"
mkdir "$WINEPREFIX"
# A server that stays makes each wine start cheap; it takes the COM port's pseudo-terminal as
# its controlling terminal and prints its objects when the box ends the line: to its log.
wineserver -p 2>"$WORK/wineserver.out"
# A new prefix is set up in about 5 s here; 120 s leave room for a loaded machine.
timeout 120 wineboot -i </dev/null >"$WORK/wineboot.out" 2>&1 || fail "wineboot ended with $?"
start_box "$WORK/wine-box"
ln -sfn "$WORK/wine-box" "$WINEPREFIX/dosdevices/com8"
ln -sfn "$WORK/nothing" "$WINEPREFIX/dosdevices/com7"
wine reg add "$KEY" /v BaudRate /t REG_DWORD /d 4800 /f >/dev/null 2>&1 </dev/null
wine reg add "$KEY" /v ComPort /t REG_DWORD /d 6 /f >/dev/null 2>&1 </dev/null
wine reg add "$KEY" /v DisplayType /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
wine reg delete "$KEY" /v CaptureInterval /f >/dev/null 2>&1 </dev/null || true
start_app wine "$EXE"
# COM7 leads nowhere: CONNECT tells why in a message box, then that the port is not set up.
error_box() { xdotool search --all --onlyvisible --pid "$APP" --name '^Error$' 2>/dev/null | head -n 1; }
has_error_box() { [ -n "$(error_box)" ]; }
no_error_box() { [ -z "$(error_box)" ]; }
xdotool key --delay 50 "${CONNECT[@]}"
for box in 1 2; do
  within 15 "CONNECT on a port with nothing behind it showed no message box $box" has_error_box
  shoot "message-box-$box"
  xdotool windowactivate "$(error_box)" 2>/dev/null || true
  within 10 "message box $box did not become active" is_active "$(error_box)"
  xdotool key Return
  within 10 "message box $box stayed after Return" no_error_box
done
xdotool windowactivate "$WINDOW" 2>/dev/null || true
within 10 "the window did not become active again after the message boxes" is_active "$WINDOW"

# shows THEME GRID NAME: the screenshot NAME shows the gauge screen in THEME with GRID.
shows() {
  shoot "$3"
  [ -n "$READ" ] && [ "$(theme)" = "$1" ] && [ "$(grid)" = "$2" ]
}
keys 0 "${COM8[@]}"
keys 0 "${CONNECT[@]}"
# The box's first blocks come within a cycle of its sentences (2 s); Wine's reader and a
# loaded machine may take several times that.
within 30 "kelvane.exe on COM8 does not show the Linux window's IIXDR0_8 grid" shows Day "$PAGE1" wine-page1
keys 0 "${PAGE_VLW_VHW[@]}"
within 30 "kelvane.exe does not show the Linux window's VLW_VHW grid" shows Day "$PAGE4" wine-page4
keys 0 "${NIGHT[@]}"
within 10 "kelvane.exe does not show the VLW_VHW grid in the Night theme" shows Night "$PAGE4" wine-night
echo "kelvane.exe: the Linux window's grids on both pages, then Night"

echo "== Exit writes the settings"
xdotool key --delay 50 "${EXIT[@]}"
ended() { ! kill -0 "$APP" 2>/dev/null; }
within 20 "kelvane.exe did not end after File, Exit" ended
wait "$APP" || fail "kelvane.exe ended with $?: $(cat "$WORK/app.out")"
SHOT=""
READ=""
wine reg query "$KEY" >"$WORK/reg.txt" 2>&1 </dev/null || fail "no settings key: $(cat "$WORK/reg.txt")"
# The Windows console's lines end in CR LF.
sed 's/\r$//' "$WORK/reg.txt" >"$WORK/settings.txt"
# Written at Exit: the port chosen in the menu, the Night theme, and the capture interval
# that the key did not hold before.
for value in "BaudRate 0x12c0" "ComPort 0x7" "CaptureInterval 0x1" "DisplayType 0x1"; do
  grep -Eq "^ *${value% *} +REG_DWORD +${value#* }$" "$WORK/settings.txt" ||
    fail "the settings after Exit lack $value: $(cat "$WORK/settings.txt")"
done
echo "kelvane.exe: CONNECT, a page, Night, message boxes and Exit as the Linux window"
