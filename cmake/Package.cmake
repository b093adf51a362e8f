# The Debian package that scripts/package.sh builds with CPack: everything
# `cmake --install` lays out, under /usr. Its dependencies are the packages of
# the libraries the programs link (found by dpkg-shlibdeps, our own libraries
# in lib/quavolo left out) and those named here, which the programs need at
# run time without linking them. The components are registered by the editor
# on its first start, per user, as without the package: no maintainer scripts.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quavolo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quavolo maintainers <maintainers@users.noreply.c-seed-c0efacd9.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ring-tone melody editor")
set(CPACK_PACKAGE_DESCRIPTION
  "Quavolo writes mobile-phone ring tones in numbered notation, plays them in six
voices and turns them into audio ring tones (WAV, FLAC, Ogg Vorbis, Opus, MP3),
the key presses of twenty phone models' built-in composers, RTTTL text or MIDI
files. quavolo-cli does every conversion without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${QUAVOLO_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  # the General MIDI soundfont the built-in synthesiser plays
  "timgm6mb-soundfont"
  # the faces the drawing code maps the sheet's fonts onto
  "fonts-dejavu-core"
  "fonts-liberation2"
  # Qt's platform plugins: without them the editor opens no window
  "qt6-qpa-plugins"
  # the release of libsndfile that writes MP3 and Opus (its symbols alone ask for less)
  "libsndfile1 (>= 1.1.0)")
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_STRIP_FILES ON)
include(CPack)
