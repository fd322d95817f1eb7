# Manual pages, compressed as Debian installs them, and bash completion for merako.
set(VERSION ${PROJECT_VERSION})
set(merako_man_pages)
foreach(page merako merako-sim merako-app)
  if(page STREQUAL "merako-app" AND NOT MERAKO_QT)
    continue()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
                     COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/man/${page}.1
                     DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND merako_man_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(merako_man_pages ALL DEPENDS ${merako_man_pages})
install(FILES ${merako_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/cli/merako.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME merako)
