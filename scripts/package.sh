#!/usr/bin/env bash
# Builds the Debian package of Quavolo with CPack: a release build installed
# under /usr, in build-package/ (or $QUAVOLO_PACKAGE_BUILD_DIR), then checks
# that the package holds what an installation needs and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUAVOLO_PACKAGE_BUILD_DIR:-$root/build-package}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUAVOLO_BUILD_TESTS=OFF -DQUAVOLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/quavolo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quavolo_*.deb)

listing=$(dpkg-deb -c "$deb")
missing=0
for path in \
  usr/bin/quavolo usr/bin/quavolo-cli \
  usr/lib/quavolo/libsonette.so usr/lib/quavolo/libclavora.so \
  usr/share/applications/quavolo.desktop usr/share/mime/packages/quavolo-mime.xml \
  usr/share/icons/hicolor/scalable/apps/quavolo.svg usr/share/icons/hicolor/48x48/apps/quavolo.png \
  usr/share/metainfo/io.github.quavolo.Quavolo.metainfo.xml \
  usr/share/man/man1/quavolo.1.gz usr/share/man/man1/quavolo-cli.1.gz \
  usr/share/bash-completion/completions/quavolo-cli; do
  if ! grep -q " \./$path\$" <<<"$listing"; then
    echo "package: $path is missing from $deb" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1
dpkg-deb -f "$deb" Package Version Depends
echo "package: $deb"
