#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and both sanitizers into build-fuzz/ and
# runs each for a while, its corpus in build-fuzz/tests/fuzz/corpus/<target>/ (seeded from
# the tests' fixture writers on the first run). Needs clang (Debian's "clang" package); CI
# does not run this: the sanitizer build of scripts/test.sh runs every target's seeds, their
# mutations and its corpus as a test instead.
#   scripts/fuzz.sh [target...]     ORVANE_FUZZ_SECONDS (default 60) per target
# A fault stops the target with the sanitizer's report; the input is kept as
# build-fuzz/crash-* for `build-fuzz/tests/fuzz/<target> build-fuzz/crash-...`.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (apt-get install clang)" >&2
  exit 1
fi
CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_LIBFUZZER=ON -DORVANE_BENCH=OFF
export ORVANE_VIDEO=headless
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets that touch the settings store use a directory of their own, never the user's.
export XDG_CONFIG_HOME="$PWD/build-fuzz/config"
mkdir -p "$XDG_CONFIG_HOME"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/tests/fuzz/*_fuzz; do targets+=("$(basename "$t")"); done
fi
for t in "${targets[@]}"; do
  echo "== $t"
  mkdir -p "build-fuzz/tests/fuzz/corpus/$t"
  (cd build-fuzz && "tests/fuzz/$t" -max_total_time="${ORVANE_FUZZ_SECONDS:-60}" \
    -rss_limit_mb=4096 -print_final_stats=1 "tests/fuzz/corpus/$t")
done
