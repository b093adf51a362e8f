#!/usr/bin/env bash
# Installs every Debian package Quavolo needs to build, test and run.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  # compiler tools
  build-essential cmake ninja-build pkg-config git
  # user interface
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  # sound, and audio files (WAV, FLAC, Ogg Vorbis, Opus, MP3)
  libfluidsynth-dev timgm6mb-soundfont libasound2-dev libsndfile1-dev
  # fonts the drawing code maps its faces onto
  fonts-dejavu-core fonts-liberation2
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libfuzzer-14-dev libclang-rt-14-dev
  # running the editor without a desktop (screenshots, manual checks)
  xvfb xauth openbox imagemagick librsvg2-bin libxml2-utils
  # looking at printed pages (PDF to PNG)
  poppler-utils
  # checking what an installation lays out: desktop entry, AppStream data, man pages
  desktop-file-utils appstream groff-base
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
