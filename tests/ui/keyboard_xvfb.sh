#!/usr/bin/env bash
# The keys of every state played by hand in the real SDL window under Xvfb: the demo data and
# the client, then real key presses through xdotool, each step checked from a screenshot of
# the window (ImageMagick's import) or from the files the client writes, kept in the output
# folder.
#   keyboard_xvfb.sh CLIENT DEMODATA OUTPUT_DIR [quit]
# On the login screen: F11 writes "Cap\Cap1.pcx", which ImageMagick reads as an 800 x 600
# picture of the screen; F11 held down through the keyboard's auto-repeat writes one more
# picture, not one a repeat; typing, BACK and TAB edit the login boxes. With "quit" last, F12
# then ends the client in order: exit status 0, the closing line in the error log.
set -euo pipefail

CLIENT="$(realpath "$1")"
DEMODATA="$(realpath "$2")"
OUT="$(mkdir -p "$3" && realpath "$3")"
QUIT="${4:-}"
for tool in xvfb-run xdotool import convert identify; do
  command -v "$tool" >/dev/null || { echo "keyboard_xvfb: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ -z "${KEYBOARD_XVFB_INNER:-}" ]; then
  # A display of our own; the rest of the script runs inside it.
  export KEYBOARD_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

WORK="$(mktemp -d)"
CLIENT_PID=""
cleanup() {
  [ -n "$CLIENT_PID" ] && kill "$CLIENT_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
rm -f "$OUT"/*.png "$OUT"/*.log "$OUT"/*.pcx

fail() {
  echo "keyboard_xvfb: FAILED: $*" >&2
  echo "--- client" >&2
  cat "$WORK/client.log" >&2 || true
  cp "$WORK/client.log" "$OUT/" 2>/dev/null || true
  exit 1
}

"$DEMODATA" "$WORK/demo" >/dev/null
# No login happens here: the login servers are a port nobody listens on.
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
printf '[LoginServer1]\nServerIP=127.0.0.1\nServerPort=%s\n' "$PORT" >"$WORK/demo/IPData.ini"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_client.sh"
client_start

# The brightest channel value in a rectangle of a picture (text shows as bright pixels).
bright() { # file x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -format "%[fx:int(255*maxima)]" info:
}
# Waits until a file exists.
await_file() { # path seconds
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    [ -s "$1" ] && return 0
    kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended while $1 was awaited"
    sleep 0.2
  done
  fail "no file $1"
}

xdo mousemove 600 300

# The login dialog once it has faded in: the caret in the empty account field, and nothing of
# the picture behind showing through the rest of the field.
dialog_shown() { # picture
  [ "$(bright "$1" 389 430 8 8)" -gt 100 ] && [ "$(bright "$1" 420 418 70 18)" -lt 60 ]
}
# 1. The login dialog.
login_ready() { dialog_shown "$OUT/login_dialog.png"; }
await_shot login_dialog 180 login_ready

# 2. F11: the first screenshot, a picture of the screen that ImageMagick reads.
CAP="$WORK/demo/Cap"
key F11
await_file "$CAP/Cap1.pcx" 30
sleep 0.5 # the file is written in one go; let it be closed
[ "$(identify -format '%m %w %h' "$CAP/Cap1.pcx")" = "PCX 800 600" ] || fail "Cap1.pcx is not an 800 x 600 PCX: $(identify "$CAP/Cap1.pcx" 2>&1)"
convert "$CAP/Cap1.pcx" "$OUT/screenshot_login.png" || fail "ImageMagick does not read Cap1.pcx"
cp "$CAP/Cap1.pcx" "$OUT/"
# The picture is the screen: the dialog's title and labels and the caret in its account field
# (brightness checks only: a rising mote may cross any part of the picture).
[ "$(bright "$OUT/screenshot_login.png" 370 366 60 12)" -gt 100 ] || fail "the screenshot does not show the dialog's title"
[ "$(bright "$OUT/screenshot_login.png" 389 430 8 8)" -gt 100 ] || fail "the screenshot does not show the caret"

# 3. F11 held: the key repeats while it is down, but a screenshot is taken once per press.
timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
timeout 10 xdotool keydown F11
sleep 1.5
timeout 10 xdotool keyup F11
await_file "$CAP/Cap2.pcx" 30
sleep 1
SHOTS="$(find "$CAP" -name 'Cap*.pcx' | wc -l)"
[ "$SHOTS" -eq 2 ] || fail "F11 held down wrote $SHOTS screenshots in all, not 2"

# 4. Typing and BACK in the account box, TAB to the password box (cells of 6 pixels).
keys "abc"
typed() { [ "$(bright "$OUT/account_typed.png" 401 420 6 12)" -gt 100 ]; } # the "c"
await_shot account_typed 30 typed
key BackSpace
# "ab" and then the caret where the "c" stood, the cell after it empty.
backspaced() { [ "$(bright "$OUT/account_back.png" 389 422 12 10)" -gt 100 ] && [ "$(bright "$OUT/account_back.png" 401 420 6 8)" -lt 60 ] && [ "$(bright "$OUT/account_back.png" 407 420 6 16)" -lt 60 ]; }
await_shot account_back 30 backspaced
key Tab
# The caret leaves the account box ("ab" stays) for the password box.
caret_moved() { [ "$(bright "$OUT/password_box.png" 389 454 10 14)" -gt 100 ] && [ "$(bright "$OUT/password_box.png" 401 428 6 8)" -lt 60 ]; }
await_shot password_box 30 caret_moved
kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended"

# 5. F12: the quit request, whose next tick closes the window; the program ends in order.
if [ "$QUIT" = quit ]; then
  key F12
  end=$((SECONDS + 60))
  while kill -0 "$CLIENT_PID" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  kill -0 "$CLIENT_PID" 2>/dev/null && fail "the client still runs 60 s after F12"
  STATUS=0
  wait "$CLIENT_PID" || STATUS=$?
  CLIENT_PID=""
  [ "$STATUS" -eq 0 ] || fail "the client ended with status $STATUS after F12"
  # The shutdown's last step that logs: message line 2 closes the error log.
  CLOSING="$(sed -n 2p "$WORK/demo/Data/Message.txt" | tr -d '\r')"
  LAST="$(tail -n1 "$WORK/demo/Error.Log" | tr -d '\r')"
  case "$LAST" in *"$CLOSING") ;; *) fail "the error log does not end with \"$CLOSING\": $LAST" ;; esac
  echo "keyboard_xvfb: F12 ended the client with status 0 and the closing line"
fi

echo "keyboard_xvfb: F11 wrote Cap1.pcx (read by ImageMagick) and once more when held; BACK and TAB edit the login boxes; pictures in $OUT"
ls "$OUT"
