# Installs the build into a fresh prefix elsewhere and builds C programs against each library
# there, by pkg-config alone (no path of the build tree), then runs them: the .pc files must
# name the place they were installed to. Run as
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DWORK=<scratch dir> -DCC=<compiler> -P InstallTest.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/somewhere/else)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --prefix ${prefix} failed: ${error}")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
set(ENV{MERAKO_DEVICE} sim)
foreach(pair "merako:api_c_test.c" "merakolib:merakolib_rig.c")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 module)
  list(GET pair 1 source)
  execute_process(COMMAND pkg-config --cflags --libs ${module} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs ${module}: ${error}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  foreach(flag ${flags})
    if(flag MATCHES "^-[IL]" AND NOT flag MATCHES "^-[IL]${prefix}/")
      message(FATAL_ERROR "${module}.pc names another place than ${prefix}: ${flag}")
    endif()
  endforeach()
  execute_process(COMMAND ${CC} -std=c99 -Wall -Wextra -pedantic -Werror
                          ${SOURCE}/tests/api/${source} ${flags} -o ${WORK}/${module}_rig
                  RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${source} against the installed ${module} does not build: ${error}")
  endif()
  execute_process(COMMAND ${WORK}/${module}_rig RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${module}_rig failed (${rc}): ${error}")
  endif()
  message(STATUS "${module}: built by pkg-config against ${prefix} and ran")
endforeach()
file(REMOVE_RECURSE ${WORK})
