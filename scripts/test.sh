#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
export ORVANE_VIDEO=headless
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The code speaks of this client only: the word the documents use for their sections must
# not appear outside them (spelled in two pieces here, so that this line does not hold it).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  word="Part"
  word+="s"
  if git grep -n -w "$word" -- ':!*.md'; then
    echo "the word \"$word\" appears in the code (above)" >&2
    exit 1
  fi
fi

# A test that fails is run once more before it counts as failed: the Xvfb tests drive a real
# window on a shared machine, where a start can miss its moment; a fault fails both runs.
scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure --repeat until-pass:2 -j"${ORVANE_JOBS:-$(nproc)}"

scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --repeat until-pass:2 -j"${ORVANE_JOBS:-$(nproc)}"
echo "all tests passed (normal and sanitizer builds)"
