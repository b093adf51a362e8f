#!/usr/bin/env bash
# Makes the README's pictures in docs/ with Quavolo's own programs: the
# instruction sheet drawn by quavolo-cli, and the editor holding the same tune,
# shown on a virtual screen (Xvfb, openbox) and caught with ImageMagick.
# Needs a build (scripts/build.sh); settings go to a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${QUAVOLO_BUILD_DIR:-$root/build}/bin
docs=$root/docs
tune=$docs/ode-to-joy.rtttl

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export QUAVOLO_REGISTRY=$work/registry.reg XDG_CONFIG_HOME=$work/config HOME=$work

"$bin/quavolo-cli" sheet "$tune" --phone nokia -o "$docs/sheet.png"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 900x560x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$bin/quavolo" --shell-open "$tune" >/dev/null 2>&1 &
pids+=($!)
sleep 6 # start-up, the splash screen and the import
import -window root -depth 8 -colors 64 "png8:$docs/editor.png"
echo "screenshots: $docs/editor.png $docs/sheet.png"
