#!/usr/bin/env bash
# Installs what is missing, builds the client, writes the demo data directory and runs the
# client in it with "/debugmode". A real window opens when a display is there (or set
# ORVANE_XVFB=1 to run under Xvfb); otherwise it runs headless until it is closed (Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
DEMO="${DEMO_DIR:-$PWD/demo}"
build/tools/demodata "$DEMO"
SERVER_PID=""
if [ -x build/tools/testserver/testserver ]; then
  build/tools/testserver/testserver --demo &
  SERVER_PID=$!
fi
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true' EXIT
cd "$DEMO"
if [ "${ORVANE_XVFB:-0}" = 1 ]; then
  xvfb-run -a "$OLDPWD/build/orvane" /debugmode
else
  "$OLDPWD/build/orvane" /debugmode
fi
