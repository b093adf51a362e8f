#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) into build-fuzz/ and runs each for SECONDS (default 20).
# A crash fails the run and leaves its input in build-fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${QUAVOLO_FUZZ_BUILD_DIR:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQUAVOLO_BUILD_FUZZ=ON \
  -DQUAVOLO_BUILD_TESTS=OFF -DQUAVOLO_BUILD_BENCH=OFF -DQUAVOLO_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quavolo_fuzz_targets

mkdir -p "$build/crashes"
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/crashes/$name-" -print_final_stats=0 \
    "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>"$build/$name.log" \
    || { tail -n 40 "$build/$name.log"; echo "fuzz: $name failed"; exit 1; }
done
echo "fuzz: every target ran clean"
