#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the unit and
# window tests through CTest, then a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVOLO_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
"$root/scripts/fuzz.sh" "${QUAVOLO_FUZZ_SECONDS:-20}"
