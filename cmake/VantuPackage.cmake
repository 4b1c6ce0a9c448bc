# The Debian package, made by `cpack` from a build's install tree (scripts/package does it from the
# "package" preset, with the portable runner). Its dependencies are Debian 12's package names of
# the libraries every installed program and module links, found by dpkg-shlibdeps, plus what is
# loaded by name at run time and so cannot be found that way.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantu)
set(CPACK_PACKAGE_VENDOR Vantu)
set(CPACK_PACKAGE_CONTACT "Vantu <support@vantu.app>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://vantu.app)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy text from anything on the screen")
# The summary above becomes the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Press a global shortcut, drag a rectangle, and the text of that area lands on\n"
    "the clipboard with its structure kept (headings, paragraphs, lists, tables,\n"
    "code) as plain text, rich text, Markdown or a monospace layout. Text\n"
    "recognition and a local language model both run on this machine; every\n"
    "capture is kept in a searchable local timeline. Includes vantu-cli, the same\n"
    "logic on the command line, and the model runner (llama.cpp).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The runner's own libraries sit beside it (lib/vantu, RUNPATH $ORIGIN) and come with the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VANTU_RUNNER_DIR}/dist)
# Loaded by name, not linked: the libraries the programs open when first needed
# (core/base/lazy_library.h: the digest, archive and SQLite libraries), the SQLite driver of Qt's
# SQL module, the web engine's helper process, and the recognition engine's English data.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, libzip4, libsqlite3-0, libqt6sql6-sqlite, libqt6webenginecore6-bin, tesseract-ocr, tesseract-ocr-eng")
include(CPack)
