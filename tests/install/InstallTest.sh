#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what an
# installation must hold and do: the layout, the desktop entry, AppStream data,
# MIME type, man pages and bash completion, and the installed quavolo-cli
# running from the prefix with the libraries installed beside it.
# Usage: InstallTest.sh BUILD_DIR SOURCE_DIR CMAKE
set -euo pipefail
build=$1 source=$2 cmake=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quavolo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# --- The layout ---------------------------------------------------------------
metainfo=share/metainfo/io.github.quavolo.Quavolo.metainfo.xml
for path in bin/quavolo bin/quavolo-cli \
  lib/quavolo/libsonette.so lib/quavolo/libclavora.so lib/quavolo/libquavolo_midi.so \
  lib/quavolo/libquavolo_registry.so \
  share/applications/quavolo.desktop share/mime/packages/quavolo-mime.xml "$metainfo" \
  share/icons/hicolor/scalable/apps/quavolo.svg \
  share/man/man1/quavolo.1.gz share/man/man1/quavolo-cli.1.gz \
  share/bash-completion/completions/quavolo-cli; do
  [ -f "$prefix/$path" ] || fail "$path is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/quavolo.png
  [ "$(identify -format '%m %wx%h' "$png" 2>&1)" = "PNG ${size}x${size}" ] || fail "$png is no ${size}x${size} PNG"
done

# --- What the desktop reads -------------------------------------------------------
desktop-file-validate "$prefix/share/applications/quavolo.desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "appstreamcli validate-tree"
}
xmllint --noout "$prefix/share/mime/packages/quavolo-mime.xml" || fail "the MIME type is no XML"
grep -q '<glob pattern="\*\.qvo"/>' "$prefix/share/mime/packages/quavolo-mime.xml" || fail "no *.qvo in the MIME type"
grep -q '^MimeType=application/x-quavolo-document;$' "$prefix/share/applications/quavolo.desktop" ||
  fail "the desktop entry does not open the MIME type"

# --- Man pages: no groff warning, every subcommand described ------------------------
for page in quavolo quavolo-cli; do
  warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  grep -q '@PROJECT_VERSION@' <<<"$(zcat "$prefix/share/man/man1/$page.1.gz")" && fail "$page.1 has no version"
done
cli=$prefix/bin/quavolo-cli
export QUAVOLO_REGISTRY=$work/registry.reg XDG_CONFIG_HOME=$work/config
commands=$("$cli" --help | sed -n 's/^  \([a-z][a-z]*\)\( .*\)\{0,1\}$/\1/p')
[ "$(wc -w <<<"$commands")" -ge 15 ] || fail "--help lists too few commands: $commands"
# Read whole before grep -q looks at it: with pipefail, a reader that stops at
# the first match would fail the writer it leaves behind.
cli_page=$(zcat "$prefix/share/man/man1/quavolo-cli.1.gz")
for command in $commands; do
  grep -q "^\.SS $command\b" <<<"$cli_page" || fail "quavolo-cli.1 does not describe $command"
done

# --- The installed programs run from the prefix -------------------------------------
for program in quavolo quavolo-cli; do
  grep -q "libquavolo_midi.so => $prefix/bin/../lib/quavolo/" <<<"$(ldd "$prefix/bin/$program")" ||
    fail "$program does not use the libraries installed beside it"
done
grep -q '^  render ' <<<"$("$cli" --help)" || fail "quavolo-cli --help"
printf 'song:d=4,o=5,b=120:p,a,c6,8e6,8p,e6\n' >"$work/song.rtttl"
"$cli" render "$work/song.rtttl" --voice buzzer -o "$work/song.ogg" || fail "quavolo-cli render"
[ "$(head -c 4 "$work/song.ogg" 2>/dev/null)" = OggS ] || fail "render wrote no Ogg file"
out=$("$cli" regsvr libclavora.so) || fail "quavolo-cli regsvr"
[ "$out" = "DllRegisterServer in $prefix/lib/quavolo/libclavora.so succeeded." ] || fail "regsvr said: $out"
grep -qF "\"$prefix/lib/quavolo/libclavora.so\"" "$QUAVOLO_REGISTRY" || fail "regsvr registered no installed library"
"$cli" regsvr -u libclavora.so >/dev/null || fail "quavolo-cli regsvr -u"
grep -qF "libclavora.so" "$QUAVOLO_REGISTRY" && fail "regsvr -u left the registration"

# --- Bash completion, as the installed script offers it -------------------------------
complete_line() { # words of the command line; the last is being completed
  PATH="$prefix/bin:$PATH" bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _quavolo_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/quavolo-cli" "$@" |
    sort | paste -sd ' '
}
[ "$(complete_line quavolo-cli '')" = "$(printf '%s\n' $commands --help | sort | paste -sd ' ')" ] ||
  fail "completion of the commands: $(complete_line quavolo-cli '')"
[ "$(complete_line quavolo-cli render song -)" = "--channel --chord --index --mono --speed --track --voice -o" ] ||
  fail "completion of render's options: $(complete_line quavolo-cli render song -)"
[ "$(complete_line quavolo-cli dump song.mid --chord '')" = "highest latest lowest" ] ||
  fail "completion of chord rules: $(complete_line quavolo-cli dump song.mid --chord '')"
[ "$(complete_line quavolo-cli keys song --phone no)" = "nokia" ] || fail "completion of phones"
# The voices the program names when it refuses one.
voices=$({ "$cli" render - --voice '?' -o "$work/x.ogg" 2>&1 || true; } | sed -n 's/.* or \(.*\), not .*/\1/p' |
  tr -d ',' | tr ' ' '\n' | sort | paste -sd ' ')
[ -n "$voices" ] && [ "$(complete_line quavolo-cli play song --voice '')" = "$voices" ] ||
  fail "completion of voices: $(complete_line quavolo-cli play song --voice '') for $voices"

# --- Installed under /usr, the libraries go where the programs look -------------------
"$cmake" -S "$source" -B "$work/usr" -DCMAKE_INSTALL_PREFIX=/usr -DQUAVOLO_BUILD_TESTS=OFF \
  -DQUAVOLO_BUILD_BENCH=OFF >/dev/null
grep -q 'DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/quavolo" TYPE MODULE' "$work/usr/clavora/cmake_install.cmake" ||
  fail "with the prefix /usr the components go to $(grep -o 'DESTINATION "[^"]*"' "$work/usr/clavora/cmake_install.cmake")"

[ "$failures" -eq 0 ] || exit 1
echo "install test: all checks passed"
