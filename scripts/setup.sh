#!/usr/bin/env bash
# Installs the Debian packages the client needs when they are missing, then configures and
# builds it. Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake pkg-config make
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev zlib1g-dev libfreetype-dev libfontconfig-dev fontconfig
  fonts-arphic-uming libmpg123-dev
  xvfb xauth imagemagick xdotool python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD="${1:-build}"
shift || true
cmake -S . -B "$BUILD" "$@" >/dev/null
cmake --build "$BUILD" -j"${ORVANE_JOBS:-$(nproc)}"
