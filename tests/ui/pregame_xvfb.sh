#!/usr/bin/env bash
# The pre-game screens played by hand in the real SDL window under Xvfb: the demo data, the
# test server on ports of its own, the client, then real keys and clicks through xdotool and
# a screenshot of each step (ImageMagick's import) kept in the output folder: the login, the
# server list, the character screen, a character created in the empty slot, chosen and
# started; then play: the world drawn, a click-walk, a click on a monster (the attack) and a
# chat line, each seen at the server and in the picture.
#   pregame_xvfb.sh CLIENT DEMODATA TESTSERVER OUTPUT_DIR
# Each step waits for what it needs to see (a state of the screen, a request at the test
# server) with a time limit, so a slow build (the sanitizers) only takes longer.
set -euo pipefail

CLIENT="$(realpath "$1")"
DEMODATA="$(realpath "$2")"
SERVER="$(realpath "$3")"
OUT="$(mkdir -p "$4" && realpath "$4")"
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "pregame_xvfb: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ -z "${PREGAME_XVFB_INNER:-}" ]; then
  # A display of our own; the rest of the script runs inside it.
  export PREGAME_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

WORK="$(mktemp -d)"
SERVER_PID=""
CLIENT_PID=""
cleanup() {
  [ -n "$CLIENT_PID" ] && kill "$CLIENT_PID" 2>/dev/null || true
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
rm -f "$OUT"/*.png "$OUT"/*.log

fail() {
  echo "pregame_xvfb: FAILED: $*" >&2
  echo "--- test server" >&2
  cat "$WORK/server.log" >&2 || true
  echo "--- client" >&2
  cat "$WORK/client.log" >&2 || true
  cp "$WORK/server.log" "$WORK/client.log" "$OUT/" 2>/dev/null || true
  exit 1
}

# Three free ports on loopback: two login servers would do, the demo lists three.
read -r P1 P2 P3 PG < <(python3 - <<'EOF'
import socket
socks = []
for _ in range(4):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
print(" ".join(str(s.getsockname()[1]) for s in socks))
EOF
)

"$DEMODATA" "$WORK/demo" >/dev/null
cat > "$WORK/demo/IPData.ini" <<EOF
[LoginServer1]
ServerIP=127.0.0.1
ServerPort=$P1

[LoginServer2]
ServerIP=127.0.0.1
ServerPort=$P2

[LoginServer3]
ServerIP=127.0.0.1
ServerPort=$P3
EOF

# The world steps once a second (the demo's pace is twice that): the monsters rest longer
# between their walks, so that a click aimed at one from a screenshot still finds it.
"$SERVER" --demo --login-port "$P1" --login-port "$P2" --login-port "$P3" --game-port "$PG" \
  --step-ms 1000 >"$WORK/server.log" 2>&1 &
SERVER_PID=$!

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_client.sh"
client_start

# The colour of one pixel of the last screenshot of that name, as "r,g,b".
pixel() {
  convert "$OUT/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# The brightest channel value in a rectangle of a screenshot (text shows as bright pixels).
bright() { # name x y w h
  convert "$OUT/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -format "%[fx:int(255*maxima)]" info:
}
# How many pixels of a rectangle are bright (above 70 % grey): a glyph's strokes.
lit() { # name x y w h
  convert "$OUT/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 70% -format "%[fx:int(mean*w*h+0.5)]" info:
}
server_saw() { grep -q "$1" "$WORK/server.log"; }
click() { # x y in the client area
  xdo mousemove "$1" "$2"
  sleep 0.2
  xdo click 1
  sleep 0.7 # more than a double click's time before the next click
}

xdo mousemove 600 300

# 1. The logo (once it has faded in), then the login dialog.
logo_shown() { [ "$(bright logo 250 100 300 80)" -gt 60 ]; }
await_shot logo 60 logo_shown
# The dialog's fields are dark insets in a lighter panel. The boxes take text once the fade
# is over, and only then does the account field show its caret: the underscore's strokes at
# the bottom of the first cell with nothing above them (a rising mote would light both).
login_ready() { [ "$(bright login_dialog 280 370 240 40)" -gt 60 ] && [ "$(lit login_dialog 389 430 6 6)" -ge 3 ] && [ "$(lit login_dialog 389 420 6 8)" -eq 0 ]; }
await_shot login_dialog 120 login_ready

# 2. The account typed into the box with the caret; the password box by a click, its
#    characters shown as one '*' each. 3. RETURN logs in: the wait box, then the list of the
#    test server. The motes rising over the screen can light up any checked rectangle, and
#    a slow machine may still be fading the dialog in, so the road is checked at the server:
#    when no log-in arrives the box that says why is closed and the road is taken again (the
#    dialog clears its boxes when it opens).
account_typed() { [ "$(bright account_typed 389 422 42 14)" -gt 100 ] && [ "$(bright account_typed 430 422 12 14)" -gt 100 ]; }
password_masked() { [ "$(bright password_typed 389 454 42 14)" -gt 100 ]; }
list_shown() { server_saw "login client .*request 7, 34 bytes" && [ "$(bright server_list 322 403 100 12)" -gt 100 ]; }
logged_in=0
for attempt in 1 2 3; do
  sleep 2
  click 430 428
  keys "player1"
  shot account_typed
  click 430 460
  keys "hunter2"
  shot password_typed
  key Return
  end_wait=$((SECONDS + 45))
  while [ $SECONDS -lt $end_wait ]; do
    kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended at the log-in"
    server_saw "login client .*request 7, 34 bytes" && { logged_in=1; break; }
    sleep 0.5
  done
  [ "$logged_in" = 1 ] && break
  echo "pregame_xvfb: no log-in reached the server on attempt $attempt; closing the box" >&2
  cp "$OUT/password_typed.png" "$OUT/attempt${attempt}_password.png" 2>/dev/null || true
  key Return
done
[ "$logged_in" = 1 ] || fail "no log-in reached the server"
account_typed && password_masked || echo "pregame_xvfb: the typed fields were not seen in the last screenshots" >&2
await_shot server_list 90 list_shown
server_saw "refused" && fail "the login server refused a request"

# 4. The first row chosen by a click (drawn in the chosen colour), then connect.
click 360 408
row_chosen() { [ "$(pixel server_chosen 306 409)" != "$(pixel server_list 306 409)" ] || [ "$(bright server_chosen 303 405 10 10)" -gt 100 ]; }
await_shot server_chosen 30 row_chosen
click 430 514
# The game server is asked for the character list (state 20); once it has come the wait box
# goes (state 21): the box's frame no longer shows where it stood.
char_screen() { server_saw "game client .*request 33, 4 bytes" && [ "$(pixel character_screen 271 450)" != "$(pixel server_list 271 450)" ]; }
await_shot character_screen 90 char_screen
server_saw "refused" && fail "the game server refused a request"

# 5. Creation in the empty middle slot: its card, then start opens the creation screen.
click 400 248
click 514 424
# The creation panel's class labels stand where the select screen has its slot cards.
create_shown() { [ "$(pixel char_create_empty 250 279)" != "$(pixel character_screen 250 279)" ]; }
await_shot char_create_empty 30 create_shown
# 6. The second class option, the next head in its next colour, a point moved from the first
#    stat to the third, and a typed name: the class picture and the figure show.
click 250 279
click 360 288
click 331 264
click 506 225
click 584 258
keys "Hero"
create_chosen() { [ "$(pixel char_create 100 300)" != "$(pixel char_create_empty 100 300)" ] && [ "$(pixel char_create 331 300)" != "$(pixel char_create_empty 331 300)" ] && [ "$(bright char_create 327 403 30 14)" -gt 100 ]; }
await_shot char_create 30 create_chosen
# 7. RETURN creates: the request (97 bytes, which the strict server checks field by field),
#    the wait, and the list again with the new character standing on the middle card.
key Return
created() { server_saw "game client .*request 32, 97 bytes" && [ "$(grep -c "game client .*request 33, 4 bytes" "$WORK/server.log")" -ge 2 ] && [ "$(pixel char_created 401 238)" != "$(pixel character_screen 401 238)" ]; }
await_shot char_created 90 created
server_saw "refused" && fail "the game server refused the creation"
# 8. The new character chosen and started: the start request leaves at once and the client
#    goes on to the loading state.
click 400 248
click 514 424
started() { server_saw "game client .*request 31, 5 bytes"; }
await_shot char_started 30 started
server_saw "refused" && fail "the game server refused the start"

# 9. The loading screen, the world parts and the world complete, then play fades in: the
#    HUD's level line lit, the 3-D view drawn (terrain, not one flat colour), a slime of the
#    demo among the actors.
#    The loading screen passes in a moment on a quick machine: it is caught when it can be
#    (the map's picture with the dark frame of the bar at (306, 462) and nothing of the HUD),
#    the road goes on either way.
loading_seen() {
  [ "$(lit loading 500 493 110 14)" -eq 0 ] && [ "$(bright loading 292 466 6 8)" -lt 60 ] &&
    [ "$(pixel loading 295 470)" != "$(pixel char_started 295 470)" ]
}
end_wait=$((SECONDS + 20))
caught=0
while [ $SECONDS -lt $end_wait ]; do
  shot loading
  loading_seen && { caught=1; break; }
  server_saw "game client .*request 44, 4 bytes" && [ "$(lit loading 500 493 110 14)" -ge 40 ] && break
done
[ "$caught" = 1 ] || { echo "pregame_xvfb: the loading screen passed before a screenshot caught it" >&2; rm -f "$OUT/loading.png"; }
# Where the demo's slimes stand in a screenshot: one "x y colour" a line, the largest patch
# first.
# Their jelly is drawn unlit in three flat colours (yellow, green, blue); the minimap and the
# panels below the view are left out.
slimes() { # name
  python3 - "$OUT/$1.png" <<'PY'
import collections, subprocess, sys
ppm = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True).stdout
_, dims, _, px = ppm.split(b"\n", 3)
w, h = map(int, dims.split())
jelly = [(150, 135, 41), (52, 124, 52), (52, 83, 145)]
count, sums = collections.Counter(), {}
for y in range(0, min(h, 480), 3):
    for x in range(0, w, 3):
        if x > 620 and y < 170:
            continue
        i = 3 * (y * w + x)
        for k, c in enumerate(jelly):
            if abs(px[i] - c[0]) <= 6 and abs(px[i + 1] - c[1]) <= 6 and abs(px[i + 2] - c[2]) <= 6:
                key = (k, x // 24, y // 24)
                count[key] += 1
                sx, sy = sums.get(key, (0, 0))
                sums[key] = (sx + x, sy + y)
for key, n in count.most_common():
    if n < 6:
        break
    print(sums[key][0] // n, sums[key][1] // n, key[0])
PY
}
# How many pixels of a rectangle of a screenshot have about one colour.
colour_count() { # name x y w h r g b
  convert "$OUT/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 3% -fill white -opaque "rgb($6,$7,$8)" \
    -fill black +opaque white -colorspace gray -format "%[fx:int(mean*w*h+0.5)]" info:
}
varied() { # name: the 3-D view is more than one flat colour
  [ "$(convert "$OUT/$1.png" -crop 800x480+0+0 +repage -format "%[fx:standard_deviation > 0.05 ? 1 : 0]" info:)" = 1 ]
}
play_shown() {
  server_saw "game client .*request 44, 4 bytes" && [ "$(lit play 500 493 110 14)" -ge 40 ] &&
    varied play && [ -n "$(slimes play)" ]
}
xdo mousemove 700 590 # over the HUD: no name label, no highlighted cell
await_shot play 120 play_shown
server_saw "refused" && fail "the game server refused a request of the world"
# The other player ("Wanderer", in her red dress) walks the corners of the square round the
# own character: she shows in one of the next pictures.
wanderer() { [ "$(colour_count other_player 0 0 800 480 117 32 48)" -ge 30 ]; }
await_shot other_player 30 wanderer

# 10. A click on the open ground below the own character: the walk request (16 bytes, which
#     the server checks field by field), and the view follows the character there. A click
#     that lands on an actor passing by is no walk: then the next spot.
walks() { grep -c "game client .*request 50.101, 16 bytes" "$WORK/server.log" || true; }
walked=0
for spot in "400 440" "300 430" "520 430" "250 380" "560 380"; do
  before="$(walks)"
  shot before_walk
  # shellcheck disable=SC2086
  click $spot
  end_wait=$((SECONDS + 10))
  while [ $SECONDS -lt $end_wait ] && [ "$(walks)" = "$before" ]; do sleep 0.3; done
  [ "$(walks)" != "$before" ] && { walked=1; break; }
done
[ "$walked" = 1 ] || fail "no walk request reached the server"
xdo mousemove 700 590
# The ground under the view has moved: most of the picture differs from the one before.
moved() { [ "$(compare -metric AE -fuzz 10% -extract 800x470+0+0 "$OUT/before_walk.png" "$OUT/walked.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1)" -gt 20000 ]; }
sleep 2
await_shot walked 20 moved
server_saw "refused" && fail "the game server refused the walk"

# 11. A click on a slime: the attack request (12 bytes) at the server, and the blow shown: the
#     target's red health bar under it. The slimes wander; a click that finds the ground
#     instead walks, and the next picture is searched again.
attacks() { grep -c "game client .*request 50.102, 12 bytes" "$WORK/server.log" || true; }
attacked=0
sleep 2 # the end of the walk: a view still scrolling moves the slimes under the aim
for attempt in $(seq 1 20); do
  # A slime that stands still between two pictures: one walking would have gone on by the
  # time the click arrives.
  xdo mousemove 700 590
  shot find_monster_before
  sleep 0.4
  shot find_monster
  MX=""
  read -r MX MY < <(python3 - <(slimes find_monster_before) <(slimes find_monster) <<'PY'
import sys
before = [tuple(map(int, l.split())) for l in open(sys.argv[1])]
for l in open(sys.argv[2]):
    x, y, k = map(int, l.split())
    if any(k == k0 and abs(x - x0) <= 3 and abs(y - y0) <= 3 for x0, y0, k0 in before):
        print(x, y)
        break
PY
  ) || true
  [ -n "$MX" ] || continue
  xdo mousemove "$MX" "$MY"
  sleep 0.2
  xdo click 1
  end_wait=$((SECONDS + 3))
  while [ $SECONDS -lt $end_wait ] && [ "$(attacks)" = 0 ]; do sleep 0.2; done
  [ "$(attacks)" != 0 ] && { attacked=1; break; }
  echo "pregame_xvfb: the click at $MX $MY found no slime on attempt $attempt" >&2
  sleep 3 # it walked there: the view follows and settles
done
[ "$attacked" = 1 ] || fail "no attack request reached the server"
hp_bar() { [ "$(colour_count attack $((MX - 60)) $((MY - 10)) 120 80 208 56 56)" -ge 20 ]; }
await_shot attack 15 hp_bar
server_saw "refused" && fail "the game server refused the attack"

# 12. A chat line typed after RETURN and sent with RETURN: the chat request (12 bytes and the
#     text) at the server, and its echo as the speech balloon over the own character, whom
#     the camera keeps in the middle of the view.
LINE="hello from the road"
xdo mousemove 700 590
key Return
sleep 0.5
keys "$LINE"
shot chat_typed
key Return
# The balloon is one line wide enough for "Hero:" and the text, 6 pixels a byte and a border
# of 5 each side, centred over the character: a row of its light background about that long
# there, and none just beyond its ends. Rising numbers and other balloons may cross it, so
# most of the row is enough. (The other player's balloons stand over her.)
balloon_over_own() { # name bytes
  python3 - "$OUT/$1.png" "$2" <<'PY'
import subprocess, sys
ppm = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True).stdout
_, dims, _, px = ppm.split(b"\n", 3)
w, h = map(int, dims.split())
half = (6 * int(sys.argv[2]) + 10) // 2
for y in range(40, 260):
    row = [0]
    for x in range(w):
        i = 3 * (y * w + x)
        on = abs(px[i] - 234) <= 8 and abs(px[i + 1] - 231) <= 8 and abs(px[i + 2] - 220) <= 8
        row.append(row[-1] + on)
    def part(a, b):
        a, b = max(0, a), min(w, b)
        return (row[b] - row[a]) / max(1, b - a)
    for c in range(388, 413, 2):
        if part(c - half + 3, c + half - 3) >= 0.6 and part(c - half - 12, c - half - 3) <= 0.2 \
                and part(c + half + 3, c + half + 12) <= 0.2:
            sys.exit(0)
sys.exit(1)
PY
}
said() { server_saw "game client .*request 50.100, $((12 + ${#LINE})) bytes" && balloon_over_own chat $((5 + ${#LINE})); }
await_shot chat 40 said
server_saw "refused" && fail "the game server refused the chat line"

# 13. CONTROL+I opens the inventory window at its place (510, 184; 259 x 172) and CONTROL+I
#     again closes it: about half of that rectangle in the windows' dark blue (59 % when open,
#     0 over the village), then hardly any.
blue_share() { # name: the share of the inventory's rectangle in blue-dominated pixels, in %
  convert "$OUT/$1.png" -crop 259x172+510+184 +repage -fx "(b - r > 0.1 && b - g > 0.06) ? 1 : 0" \
    -colorspace gray -format "%[fx:int(100*mean)]" info:
}
item_open() { [ "$(blue_share item_open)" -ge 45 ]; }
item_closed() { [ "$(blue_share item_closed)" -le 25 ]; }
xdo mousemove 400 300
key ctrl+i
await_shot item_open 15 item_open
key ctrl+i
await_shot item_closed 15 item_closed

kill -0 "$CLIENT_PID" 2>/dev/null || fail "the client ended in play"
cp "$WORK/server.log" "$OUT/server.log"
grep -q "request 7, 34 bytes" "$OUT/server.log"
# Nothing of the password reached a file: the logs, the settings store, the data folder.
grep -rl "hunter2" "$OUT" "$WORK/client.log" "$WORK/config" "$WORK/demo" 2>/dev/null && fail "the password was written out"

echo "pregame_xvfb: the login dialog, the typed account and password, the server list, the chosen server, the character screen, a character created and started, the loading screen, play, a walk, an attack on a slime, a chat line and a window opened and closed by its key; screenshots in $OUT"
ls "$OUT"
