# The Debian packages, split as Debian splits a library and its users: a runtime package per
# shared library, named after its soname (libmerakolib1: libMERAKOLIB.so.1, libmerako1:
# libmerako.so.1), libmerako-dev (headers, .so links, pkg-config and CMake files), merako (the
# programs, manual pages, completion, desktop entry) and python3-merako. Every install() rule
# names its component; a rule that names none belongs to merako. Dependencies on the system's
# libraries are computed from the binaries (dpkg-shlibdeps); those between our own packages are
# written here, to the exact version, since they are built together.
set(merako_components libmerakolib1 libmerako1 libmerako-dev merako python3-merako)

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
                   COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/package/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
add_custom_target(merako_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
# Debian wants the copyright and the changelog in every package's own documentation folder.
foreach(component ${merako_components})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merako)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The MERAKO control panel developers")
set(CPACK_PACKAGE_CONTACT "MERAKO control panel developers <merako@example.org>")
# Each package's description starts with its own synopsis line; CPack formats the lines.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${merako_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/dist)
# Our own libraries are found in the build tree while packaging; the dependencies on the
# packages that carry them are the ones written below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

set(adapter_text
    "The MERAKO adapter is a USB bench I/O device with a memory buffer, a PLL,\nI2C, SPI and MDIO masters, an SPI flash emulator and sixteen multiplexed\npins.")
set(exact "(= ${PROJECT_VERSION})")

# The libraries: their shlibs files, and the loader's cache renewed by dpkg's trigger.
foreach(component libmerakolib1 libmerako1)
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${component})
  set(CPACK_DEBIAN_${C}_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_${C}_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
endforeach()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBMERAKOLIB1_DESCRIPTION "MERAKO adapter device library: nine C functions
${adapter_text}

This package holds libMERAKOLIB.so.1, the library the control panel drives the
adapter through: open, close, a command, the memory buffer and the I/O voltage.")
set(CPACK_DEBIAN_LIBMERAKO1_DESCRIPTION "MERAKO adapter scripting library: a C function per operation
${adapter_text}

This package holds libmerako.so.1: a handle per adapter (in-process
simulator, TCP or serial line), one function for each operation of the merako
tool, and a status with the cause in words for every failure.")

set(CPACK_DEBIAN_LIBMERAKO-DEV_PACKAGE_NAME libmerako-dev)
set(CPACK_DEBIAN_LIBMERAKO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBMERAKO-DEV_PACKAGE_DEPENDS "libmerakolib1 ${exact}, libmerako1 ${exact}")
set(CPACK_DEBIAN_LIBMERAKO-DEV_DESCRIPTION "MERAKO adapter libraries: development files
${adapter_text}

This package holds what a C or C++ program needs to build against
libmerako and libMERAKOLIB: the headers merako.h and merakolib.h, the .so
links, the pkg-config files merako.pc and merakolib.pc, and the CMake
packages merako and MERAKOLIB.")

set(CPACK_DEBIAN_MERAKO_PACKAGE_NAME merako)
set(CPACK_DEBIAN_MERAKO_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_MERAKO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MERAKO_PACKAGE_DEPENDS "libmerakolib1 ${exact}, libmerako1 ${exact}")
set(CPACK_DEBIAN_MERAKO_DESCRIPTION "control panel and tools for the MERAKO bench I/O adapter
${adapter_text}

This package holds merako-app, the control panel that drives it by hand;
merako, the same operations from the command line for scripts and test
rigs; and merako-sim, a simulated adapter served over TCP or a
pseudo-terminal; with their manual pages, bash completion and desktop entry.")

set(CPACK_DEBIAN_PYTHON3-MERAKO_PACKAGE_NAME python3-merako)
set(CPACK_DEBIAN_PYTHON3-MERAKO_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-MERAKO_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON3-MERAKO_PACKAGE_DEPENDS "python3:any, libmerako1 (>= ${PROJECT_VERSION})")
# Byte-compiled at install and cleaned at removal, as Debian's Python packages are, so that no
# __pycache__ is left behind.
set(CPACK_DEBIAN_PYTHON3-MERAKO_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/python3-merako/postinst
    ${PROJECT_SOURCE_DIR}/packaging/python3-merako/prerm)
set(CPACK_DEBIAN_PYTHON3-MERAKO_DESCRIPTION "Python 3 package for the MERAKO bench I/O adapter
${adapter_text}

This package holds the merako module: pure Python over libmerako through
ctypes, for scripts and test rigs that keep one connection per adapter, with
an exception for every failure that names its cause.")
include(CPack)
