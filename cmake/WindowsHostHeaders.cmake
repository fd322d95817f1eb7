# The header-only libraries of a cross build come from their Debian packages, through a folder
# that holds just them: pointing the cross compiler at /usr/include would mix the Linux system
# headers into a Windows build.
set(MERAKO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${MERAKO_HOST_HEADERS})
foreach(entry asio asio.hpp CLI CLI11.hpp nlohmann)
  if(EXISTS /usr/include/${entry} AND NOT EXISTS ${MERAKO_HOST_HEADERS}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${MERAKO_HOST_HEADERS}/${entry} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${MERAKO_HOST_HEADERS}/asio.hpp)
  message(FATAL_ERROR "Asio is missing: scripts/setup installs libasio-dev")
endif()
include_directories(SYSTEM ${MERAKO_HOST_HEADERS})

# GoogleTest from Debian's sources, built with the cross compiler (it names its targets GTest::).
if(MERAKO_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Its copies of failures and skips for a debugger, made only with one attached (the file
    # says why).
    target_sources(gtest PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/win32/DebuggerOnlyOutput.cpp)
  endif()
endif()
