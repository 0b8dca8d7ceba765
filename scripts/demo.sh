#!/usr/bin/env bash
# Installs what is missing, builds the client, writes the demo data directory, starts the test
# server (login on 127.0.0.1 ports 29001 to 29003, the game on 29100, as the demo's
# "IPData.ini" lists them) and runs the client in the data directory with "/debugmode". A real
# window opens when a display is there (or set ORVANE_XVFB=1 to run under Xvfb); otherwise it
# runs headless until it is closed (Ctrl+C). The server stops with the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
DEMO="${DEMO_DIR:-$PWD/demo}"
build/tools/demodata "$DEMO"
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
if [ -x build/tools/testserver/testserver ]; then
  build/tools/testserver/testserver --demo &
  SERVER_PID=$!
  # A server that cannot listen (another one holds the ports) ends at once: say so rather
  # than leave the client at a login that no one answers.
  sleep 0.5
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then
    SERVER_PID=""
    echo "demo: the test server did not start (are ports 29001-29003 and 29100 free?)" >&2
    exit 1
  fi
fi
cd "$DEMO"
if [ "${ORVANE_XVFB:-0}" = 1 ]; then
  xvfb-run -a "$OLDPWD/build/orvane" /debugmode
else
  "$OLDPWD/build/orvane" /debugmode
fi
