# What `cmake --install` lays out; the same tree works under any prefix (/usr, /usr/local, a
# user's own), since every program finds its helpers from its own place (core/base/paths.h):
#   bin/                          vantu, vantu-cli
#   lib/vantu/                    the helpers: vantu-ocr, the lazily loaded modules (vantu-web.so,
#                                 vantu-pdf.so, vantu-net.so) and the model runner, llama-completion
#                                 and llama-server with any libraries and backends beside them
#   share/applications/           app.vantu.Vantu.desktop
#   share/metainfo/               app.vantu.Vantu.metainfo.xml
#   share/icons/hicolor/          the icon as SVG and as PNG from 16 to 512 pixels
#   share/man/man1/               vantu.1.gz, vantu-cli.1.gz
#   share/bash-completion/, share/zsh/, share/fish/   vantu-cli's completions
#   share/doc/vantu/              copyright (the licences of Vantu and of the runner it ships),
#                                 changelog.gz
# The runner is the one in ${VANTU_RUNNER_DIR}/dist (scripts/build-runner): this machine's own in
# a developer's build, the portable one in the package's build (CMakePresets.json, "package").
include(GNUInstallDirs)

set(helpers lib/vantu)
set(desktop_build ${PROJECT_BINARY_DIR}/desktop)
set(desktop_source ${PROJECT_SOURCE_DIR}/desktop)
set(VANTU_ZSH_COMPLETION_DIR share/zsh/site-functions CACHE STRING
    "Where zsh completions go under the prefix (Debian's zsh reads share/zsh/vendor-completions)")

install(TARGETS vantu vantu-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vantu-ocr RUNTIME DESTINATION ${helpers})
install(TARGETS vantu-web vantu-pdf vantu-net LIBRARY DESTINATION ${helpers})
install(PROGRAMS ${VANTU_RUNNER_DIR}/dist/llama-completion ${VANTU_RUNNER_DIR}/dist/llama-server
        DESTINATION ${helpers})
install(DIRECTORY ${VANTU_RUNNER_DIR}/dist/ DESTINATION ${helpers}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        FILES_MATCHING PATTERN "lib*.so*")

install(FILES ${desktop_source}/${VANTU_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_build}/${VANTU_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_source}/${VANTU_DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS VANTU_ICON_SIZES)
  install(FILES ${desktop_build}/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VANTU_DESKTOP_ID}.png)
endforeach()
install(FILES ${desktop_build}/man/vantu.1.gz ${desktop_build}/man/vantu-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${desktop_source}/completions/vantu-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vantu-cli)
install(FILES ${desktop_source}/completions/_vantu-cli DESTINATION ${VANTU_ZSH_COMPLETION_DIR})
install(FILES ${desktop_source}/completions/vantu-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${desktop_source}/copyright ${desktop_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
