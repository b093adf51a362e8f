#!/usr/bin/env bash
# Sets up the machine, builds Quavolo and starts the editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVOLO_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -x "$build/bin/quavolo" ]; then
  exec "$build/bin/quavolo" "$@"
fi
# Until the editor is built, show what the command-line companion can do.
exec "$build/bin/quavolo-cli" --help
