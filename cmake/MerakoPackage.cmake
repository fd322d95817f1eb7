# The Debian package: everything a bench engineer installs, with its dependencies computed from
# the binaries (dpkg-shlibdeps), not written by hand.
set(merako_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/merako)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
                   COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/package/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
add_custom_target(merako_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${merako_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merako)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The MERAKO control panel developers")
set(CPACK_PACKAGE_CONTACT "MERAKO control panel developers <merako@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel and tools for the MERAKO bench I/O adapter")
# The synopsis line comes from the summary; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The MERAKO adapter is a USB bench I/O device with a memory buffer, a PLL,
 I2C, SPI and MDIO masters, an SPI flash emulator and sixteen multiplexed
 pins. This package holds merako-app, the control panel that drives it by
hand; merako, the same operations from the command line for scripts and
test rigs; merako-sim, a simulated adapter served over TCP or a
pseudo-terminal; and MERAKOLIB, the device library, with its header,
pkg-config and CMake package files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The library's cache is renewed by dpkg's trigger, not by maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/dist)
include(CPack)
