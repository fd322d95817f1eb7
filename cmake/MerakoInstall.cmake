# What other programs need to build against MERAKOLIB once it is installed: its C header, a
# pkg-config file and a CMake package file.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/merakolib/include/merakolib.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libmerako-dev)

set(MERAKOLIB_FILE_NAME ${CMAKE_SHARED_LIBRARY_PREFIX}MERAKOLIB${CMAKE_SHARED_LIBRARY_SUFFIX})
merako_pc_prefix(pc_prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/merakolib.pc.in
               ${PROJECT_BINARY_DIR}/package/merakolib.pc @ONLY)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/MERAKOLIBConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/MERAKOLIBConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/MERAKOLIB)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/MERAKOLIBConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)

install(FILES ${PROJECT_BINARY_DIR}/package/merakolib.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libmerako-dev)
install(FILES ${PROJECT_BINARY_DIR}/package/MERAKOLIBConfig.cmake
              ${PROJECT_BINARY_DIR}/package/MERAKOLIBConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/MERAKOLIB COMPONENT libmerako-dev)
