# Shared by the Xvfb scripts (sourced, not run): starts the client in its SDL window, waits
# for the window, takes its pictures and sends it keys and clicks through xdotool. The caller
# has set CLIENT, WORK (the demo data in WORK/demo), OUT and fail, and runs inside a display.

# Starts the client in the demo folder and waits until its window has settled (WINDOW).
client_start() {
  # The client's settings stay in the scratch folder; it never opens a browser here.
  export XDG_CONFIG_HOME="$WORK/config"
  export ORVANE_VIDEO=sdl
  export ORVANE_OPENER=true
  # SDL's software renderer: a GL one may make the window anew under another id.
  export SDL_RENDER_DRIVER=software
  # Without a session bus, the system's D-Bus library keeps an allocation of its failed
  # connection attempt (SDL's input-method and screen-saver support ask for the bus) past the
  # end: not ours, so a sanitizer build lets it be.
  printf 'leak:libdbus-1.so\n' >"$WORK/lsan.supp"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$WORK/lsan.supp"
  (cd "$WORK/demo" && exec "$CLIENT" /debugmode) >"$WORK/client.log" 2>&1 &
  CLIENT_PID=$!

  # The window SDL shows first may be replaced while the device starts: wait until the same
  # window has been seen for a second.
  local stable=0 last="" _
  for _ in $(seq 1 600); do
    if find_window && [ "$WINDOW" = "$last" ]; then
      stable=$((stable + 1))
      [ "$stable" -ge 10 ] && break
    else
      stable=0
    fi
    last="$WINDOW"
    kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended before its window showed"
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "no client window"
  timeout 10 xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}

WINDOW=""
find_window() {
  WINDOW="$(timeout 10 xdotool search --onlyvisible --pid "$CLIENT_PID" 2>/dev/null | tail -n1 || true)"
  [ -n "$WINDOW" ]
}
shot() { # name: the window's picture (the window is looked up again: its id may change)
  local try
  for try in 1 2 3; do
    find_window && timeout 20 import -window "$WINDOW" "$OUT/$1.png" && return 0
    sleep 0.5
  done
  fail "no screenshot $1"
}
# Waits until the named check passes, taking a screenshot each try.
await_shot() { # name seconds check...
  local name="$1" seconds="$2"
  shift 2
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended at step $name"
    shot "$name"
    if "$@"; then return 0; fi
    sleep 0.3
  done
  fail "step $name: what it waited for did not show"
}
# One xdotool command on the client's window, looked up again and retried when the window
# went away under it (an X error for a window id that is no longer there).
xdo() { # command args...
  local try
  for try in 1 2 3 4 5; do
    find_window && timeout 30 xdotool "$1" --window "$WINDOW" "${@:2}" 2>/dev/null && return 0
    sleep 0.3
  done
  fail "xdotool $1 failed"
}
key() { xdo key "$1"; }
keys() { xdo type --delay 80 "$1"; }
